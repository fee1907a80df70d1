#pragma once

#include <QString>

class TReceiptPrinter;
class TUBBetData;
class TZephynCoupon;

// The receipt of a placed computer generated bet: the sheet or till-roll layout, chosen by the
// printer's kind, with the generated matches, the figures of the server's reply and the receipt
// number as a barcode, like every bet receipt.
class TZephynReceipt {
public:
    TZephynReceipt(TReceiptPrinter& printer, const TZephynCoupon& coupon, const QString& receiptText,
                   const TUBBetData& bet);
    void Print();
    void PrintSheet();
    void PrintTillRoll();

private:
    void LogoAtTop(int kind);
    void LogoAtBottom(int kind);
    void SheetFigures();
    void TillRollFigures();
    void LabelWithValue(const QString& label, const QString& value);
    void ReceiptBarcode();
    QString Money(double value) const;

    TReceiptPrinter& FPrinter;
    const TZephynCoupon& FCoupon;
    QString FReceiptText;
    const TUBBetData& FBet;
    QString FCurrency;
};

// Prints the receipt on the terminal's receipt printer. A printer that fails is reported and the bet
// stays placed.
void PrintZephynReceipt(const TZephynCoupon& coupon, const QString& receiptText, const TUBBetData& bet);
