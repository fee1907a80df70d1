#pragma once

#include <QList>
#include <QString>

class TBaseStringList;
class TReceiptPrinter;

// A bet receipt printed again, as REPRINT answers it: the same bet, number and barcode as the original,
// marked as a duplicate with its reprint number and time so it never passes for a second original.
struct TDuplicateReceipt {
    struct TSelectionLine {
        QString EventCode;
        QString Title;
        QString Selection;
        QString Odds;
    };

    QString ReceiptNumber; // "<terminal id>.<receipt number>", as the barcode carries it
    QString PlacedAt;
    QString ReprintNo;
    QString ReprintAt;
    QString Stake;
    QString MaxWin;
    QList<TSelectionLine> Selections;

    static TDuplicateReceipt Read(const TBaseStringList& reply);
};

void PrintDuplicateReceipt(TReceiptPrinter& printer, const TDuplicateReceipt& receipt);
void PrintOnReceiptPrinter(const TDuplicateReceipt& receipt);
