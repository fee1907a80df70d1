/*
 * Converts the server's fractional day counts into QDateTime and formats dates and times in the
 * current locale. The local reader adds whole days to 30 December 1899 and then adds the fraction
 * as milliseconds. The UTC reader adds whole seconds to a UTC epoch instead.
 */
#include "platform/DateTimeText.h"

#include "platform/Exceptions.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>

QDateTime OleDateToDateTime(double days) {
    // Uses floor rather than truncation, so -0.25 gives day -1 plus 0.75 of a day, which is 18:00
    // on 29 December 1899.
    const double whole = std::floor(days);
    const qint64 msecs = std::llround((days - whole) * 86400000.0);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(msecs);
}

QDateTime UtcOleDateToDateTime(double days) {
    const qint64 seconds = std::llround(days * 86400.0);
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc()).addSecs(seconds);
}

QString ShortDateText(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString DateTimeText(const QDateTime& dateTime) {
    // Qt's long time format names the time zone; the receipt shows the clock time only.
    const QString time = QLocale().toString(dateTime.time(), QStringLiteral("hh:mm:ss"));
    return ShortDateText(dateTime.date()) + QLatin1Char(' ') + time;
}

QDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    const QDate date(year, month, day);
    // QDate takes years outside 1..9999, so the range is checked separately.
    if (!date.isValid() || year < 1 || year > 9999)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    const QTime time(hour, minute, second);
    if (!time.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return QDateTime(date, time);
}
