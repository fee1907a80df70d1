#pragma once

#include <QString>

class TBaseStringList;

// The transaction number and time that every receipt shows, as the server's reply sends them.
class TUBTransactionData {
public:
    virtual ~TUBTransactionData() = default;

    QString TransNum;
    QString DateTimeText;
    QString DateDay;
    QString DateMonth;
    QString DateYear;
    QString DateHour;
    QString DateMin;
    QString DateSec;

protected:
    // Reads TRANSNUM and the six date-time parts; a missing or impossible part raises EConvertError,
    // because a receipt must never show a made-up time.
    void ReadTransaction(const TBaseStringList& reply);
};
