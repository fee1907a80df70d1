/*
 * Holds the single session record and the receipt numbering that depends on its terminal number.
 */
#include "net/AgentBaseData.h"

void TAgentBaseData::Clear() {
    const TDFValueClass version = AppVersion;
    *this = TAgentBaseData();
    AppVersion = version;
}

QString TAgentBaseData::ShopReceiptNumber(const QString& receiptNumber) const {
    // Before a logon TerminalID is 0, so the number comes back bare.
    if (TerminalID <= 0 || receiptNumber.isEmpty())
        return receiptNumber;
    return QString::number(TerminalID) + u'.' + receiptNumber;
}

TAgentBaseData& Session() {
    static TAgentBaseData record;
    return record;
}
