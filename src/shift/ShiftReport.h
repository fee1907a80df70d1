#pragma once

#include <QList>
#include <QString>

class TBaseStringList;
class TReceiptPrinter;

// The shift report as SHIFTCLOSE answers it, and its printout on the receipt printer.
struct TShiftReport {
    struct TKindRow {
        int Kind = 0; // 1 stakes .. 7 cash out; its caption is display text 540 + Kind
        QString Count;
        QString Sum;
    };

    QString OpenedAt;
    QString ClosedAt;
    QString Float;
    QList<TKindRow> Rows;
    QString Expected;
    QString Counted;
    QString Difference;
    QString Comment;

    static TShiftReport Read(const TBaseStringList& reply);
};

void PrintShiftReport(TReceiptPrinter& printer, const TShiftReport& report);
// Prints on the terminal's receipt printer; a printer that fails is reported, the closed shift stands.
void PrintOnReceiptPrinter(const TShiftReport& report);
