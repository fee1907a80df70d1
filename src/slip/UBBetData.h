#pragma once

#include "net/DFValueClass.h"
#include "slip/UBTransactionData.h"

#include <QString>

class TBaseStringList;

// The figures of a placed bet as its receipt prints them.
class TUBBetData : public TUBTransactionData {
public:
    // Reads every figure of an accepted bet's reply. A missing or unreadable date-time part raises
    // EConvertError; figures read before it keep their new values.
    void ReadReceiptData(const TBaseStringList& reply);
    // Reads the stake, tax, bonus and win amounts alone, and works out the gross and net win from them.
    void ReadFigures(const TBaseStringList& reply);

    int BetId = 0;
    QString WinTaxDescription;
    QString WinBonusDescription;
    QString WinBeforeTaxCaption;
    QString WinAfterTaxCaption;
    TDFValueClass NetStake{0.0, 3, 2};
    // Taxes are held negated, as the receipt subtracts them.
    TDFValueClass StakeTax{0.0, 3, 2};
    TDFValueClass GrossStake{0.0, 3, 2};
    TDFValueClass WinTax{0.0, 3, 2};
    TDFValueClass WinBonus{0.0, 3, 2};
    TDFValueClass MaxWin{0.0, 3, 2};
    TDFValueClass NetWin{0.0, 3, 2};
    TDFValueClass GrossWin{0.0, 3, 2};
    QString MaxBetText;
    QString PreBetCode;
    bool Xbdo = false;

private:
    void ReadCaptions(const TBaseStringList& reply);
};
