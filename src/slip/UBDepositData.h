#pragma once

#include "net/DFValueClass.h"
#include "slip/UBTransactionData.h"

#include <QString>

class TBaseStringList;

// The figures of an accepted deposit as its receipt prints them.
class TUBDepositData : public TUBTransactionData {
public:
    // Reads TRANSNUM and the transaction time; a bad date-time part raises EConvertError to the caller.
    void ReadReceiptData(const TBaseStringList& reply);

    TDFValueClass Amount{0.0, 3, 2};
};
