#pragma once

#include "net/DFValueClass.h"

#include <QString>

// What the terminal knows about itself and the logged-on shop for the whole run. One instance,
// reached through Session(); the logon fills it and every session request reads its identity numbers.
class TAgentBaseData {
public:
    // Texts empty, numbers 0, flags false; the installed program version stays.
    void Clear();
    QString AppVersionText() const { return AppVersion.AsText(); }
    // Each counter numbers its receipts from 1, so a shop with two counters has two receipts 7: the
    // counter's number and a dot in front ("2.7") make the number the customer holds unique in the
    // shop, and the payout reads it back in that form. Before a logon there is no counter to name.
    QString ShopReceiptNumber(const QString& receiptNumber) const;

    QString ReceiptHeader;
    QString Currency;
    QString ShopName;
    QString LastLogin;
    int REGIONID = 0;
    int TerminalID = 0;
    int LoginID = 0;
    int SessionID = 0;
    int StringVersion = 0;
    bool EUMEMBER = false;
    bool ForceLogin = false;
    TDFValueClass AppVersion{0.0, 3, 2};
};

TAgentBaseData& Session();
