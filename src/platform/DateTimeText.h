#pragma once

#include <QDateTime>
#include <QString>

// Date-times as the desktop shows them and as the server's day counts carry them.

// A day count from 30 December 1899 with the time of day as the fraction.
QDateTime OleDateToDateTime(double days);
// The same day count read as a moment in UTC (the server's kick-offs), to the nearest second. Adding
// the fraction to a local midnight instead would be an hour out on the days the clocks change.
QDateTime UtcOleDateToDateTime(double days);

// The date in the user's short date format.
QString ShortDateText(const QDate& date);
// Date and time in the user's short date and long time formats.
QString DateTimeText(const QDateTime& dateTime);

// Builds a date-time from its parts; an impossible date or time raises EConvertError, as the
// desktop's date encoding does.
QDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second);
