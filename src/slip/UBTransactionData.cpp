/*
 * Copies the transaction number and the raw date-time parts, then builds DateTimeText last, so a
 * failing conversion throws after the raw parts are already stored.
 */
#include "slip/UBTransactionData.h"

#include "net/BaseStringList.h"
#include "slip/ReceiptDateTime.h"

void TUBTransactionData::ReadTransaction(const TBaseStringList& reply) {
    TransNum = reply.Value(QStringLiteral("TRANSNUM"));
    TReceiptDateTime parts;
    parts.Read(reply);
    DateDay = parts.Day;
    DateMonth = parts.Month;
    DateYear = parts.Year;
    DateHour = parts.Hour;
    DateMin = parts.Min;
    DateSec = parts.Sec;
    DateTimeText = parts.Text();
}
