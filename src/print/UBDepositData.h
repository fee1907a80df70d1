#pragma once

#include "net/DFValueClass.h"

#include <QString>

class TBaseStringList;

// The figures of an accepted deposit as its receipt prints them.
class TUBDepositData {
public:
    virtual ~TUBDepositData() = default;

    // Reads TRANSNUM and the transaction time; a bad date-time part raises EConvertError to the caller.
    void ReadReceiptData(const TBaseStringList& reply);

    TDFValueClass Amount{0.0, 3, 2};
    QString TransNum;
    QString DateTimeText;
    QString DateDay;
    QString DateMonth;
    QString DateYear;
    QString DateHour;
    QString DateMin;
    QString DateSec;
};
