/*
 * Holds the six date-time parts of a reply as raw strings and turns them into one display line.
 * Read only copies the text. Text converts each part to a number and builds the moment from them,
 * so any conversion failure surfaces only when Text is called, never when Read is.
 */
#include "slip/ReceiptDateTime.h"

#include "net/BaseStringList.h"
#include "platform/Convert.h"
#include "platform/DateTimeText.h"
#include "settings/AppTextStrings.h"

void TReceiptDateTime::Read(const TBaseStringList& reply) {
    Day = reply.Value(QStringLiteral("DATEDAY"));
    Month = reply.Value(QStringLiteral("DATEMONTH"));
    Year = reply.Value(QStringLiteral("DATEYEAR"));
    Hour = reply.Value(QStringLiteral("DATEHOUR"));
    Min = reply.Value(QStringLiteral("DATEMIN"));
    Sec = reply.Value(QStringLiteral("DATESEC"));
}

QString TReceiptDateTime::Text() const {
    const int year = StrToInt(Year);
    const int month = StrToInt(Month);
    const int day = StrToInt(Day);
    const int hour = StrToInt(Hour);
    const int minute = StrToInt(Min);
    const int second = StrToInt(Sec);
    const QDateTime at = EncodeDateTime(year, month, day, hour, minute, second);
    // The customer reads the receipt in the counter's language, whatever the computer's own is.
    return CounterDateText(at.date()) + u' ' + at.time().toString(QStringLiteral("hh:mm:ss"));
}
