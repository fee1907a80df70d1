#pragma once

#include <QString>

class TBetSlip400;
class TReceiptPrinter;
class TUBBetData;

// The receipt of a placed bet: the till-roll layout or the sheet layout, chosen by the printer's kind,
// with the selections of the slip and the figures of the server's reply, and the receipt number in the
// shop's form (counter, dot, number) as a barcode that pays the bet out when scanned.
class TBetReceipt {
public:
    // A sheet lists this many selections one under another; more go side by side.
    static constexpr int OneColumnMaxSelections = 10;
    // On a till roll the check line is broken after every seventh check number.
    static constexpr int TillRollChecksPerPart = 7;

    TBetReceipt(TReceiptPrinter& printer, const TBetSlip400& slip, quint32 receiptNumber,
                const TUBBetData& bet);

    void Print();
    void PrintSheet();
    void PrintTillRoll();

    // "-" and each selection's check number followed by "-"; with markers a "-\" follows the check
    // number of every seventh selection after the first, where the till roll breaks the line.
    static QString CheckLine(const TBetSlip400& slip, bool withMarkers);

private:
    void LogoAtTop(int kind);
    void LogoAtBottom(int kind);
    void SheetSelectionsOneColumn();
    void SheetSelectionsTwoColumns();
    void SheetFigures();
    void TillRollSelections();
    void TillRollFigures();
    void LabelWithValue(const QString& label, const QString& value);
    void Footer();
    QString Money(double value) const;
    QString ReceiptNumberText() const;

    TReceiptPrinter& FPrinter;
    const TBetSlip400& FSlip;
    quint32 FReceiptNumber;
    const TUBBetData& FBet;
    QString FCurrency;
    QString FDataFolder;
};

// Prints the receipt of a placed bet on the terminal's receipt printer. A printer that fails is
// reported to the operator and the bet stays placed: the customer's bet exists whatever the paper does.
void PrintBetReceipt(const TBetSlip400& slip, quint32 receiptNumber, const TUBBetData& bet);
