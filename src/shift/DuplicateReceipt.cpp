/*
 * Turns a REPRINT reply into a TDuplicateReceipt and lays it out on the receipt printer. Read
 * copies the reply's values by key and builds the receipt number and placing time from several
 * keys. It reads the selections at indexes 1 through ITEM_COUNT. PrintDuplicateReceipt prints the
 * duplicate mark above and below the bet and ends with a barcode of the receipt number.
 * PrintOnReceiptPrinter opens the printer, prints and ends the document, and turns a printer
 * Exception into a message.
 */
#include "shift/DuplicateReceipt.h"

#include "net/AgentBaseData.h"
#include "net/BaseStringList.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "receipts/ReceiptPrinter.h"
#include "settings/AppTextStrings.h"

namespace {

QString T(int n) {
    return Texts().Text(n);
}

QString Value(const TBaseStringList& reply, const char* key, int i = 0) {
    return reply.Value(QLatin1String(key), i);
}

} // namespace

TDuplicateReceipt TDuplicateReceipt::Read(const TBaseStringList& reply) {
    TDuplicateReceipt r;
    // For example, terminal "12" and receipt "345" give "12.345", the same text the barcode at the
    // end carries.
    r.ReceiptNumber = Value(reply, "TERMINALID") + u'.' + Value(reply, "RECEIPT");
    // The parts are joined exactly as the server sends them, with no padding added, so a month
    // sent as "7" stays one digit here.
    r.PlacedAt = Value(reply, "DATEYEAR") + u'-' + Value(reply, "DATEMONTH") + u'-' + Value(reply, "DATEDAY") +
                 u' ' + Value(reply, "DATEHOUR") + u':' + Value(reply, "DATEMIN") + u':' + Value(reply, "DATESEC");
    r.ReprintNo = Value(reply, "REPRINTNO");
    r.ReprintAt = Value(reply, "REPRINTAT");
    r.Stake = Value(reply, "GROSSTAKE");
    r.MaxWin = Value(reply, "MAXWIN");
    // Indexed values start at 1, so the loop runs from 1 to count inclusive; a count of 0 leaves
    // Selections empty.
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    for (int i = 1; i <= count; ++i)
        r.Selections.append({Value(reply, "EVENTCODE", i), Value(reply, "TITLE", i), Value(reply, "SELECTION", i),
                             Value(reply, "ODDS", i)});
    return r;
}

void PrintDuplicateReceipt(TReceiptPrinter& printer, const TDuplicateReceipt& r) {
    // The same mark is printed near the top and again just above the barcode, so either end of a
    // torn slip still shows it is a duplicate.
    const QString mark = QStringLiteral("*** ") + T(563) + QStringLiteral(" ***");
    printer.RuleLine(u'-');
    printer.Line(Session().ReceiptHeader, TReceiptPrinter::AlignCentre);
    printer.Line(mark, TReceiptPrinter::AlignCentre);
    printer.Line(T(564) + u' ' + r.ReprintNo + QStringLiteral("  ") + r.ReprintAt, TReceiptPrinter::AlignCentre);
    printer.RuleLine(u'-');
    printer.ProportionalRow({T(38), r.ReceiptNumber}, {0.0, -1.0});
    printer.ProportionalRow({T(565), r.PlacedAt}, {0.0, -1.0});
    printer.RuleLine(u'-');
    for (const TDuplicateReceipt::TSelectionLine& s : r.Selections) {
        printer.Line(s.EventCode + u' ' + s.Title);
        printer.ProportionalRow({s.Selection, s.Odds}, {0.05, -1.0});
    }
    printer.RuleLine(u'-');
    printer.ProportionalRow({T(567), r.Stake}, {0.0, -1.0});
    printer.ProportionalRow({T(568), r.MaxWin}, {0.0, -1.0});
    printer.Line(mark, TReceiptPrinter::AlignCentre);
    // The barcode carries the same receipt number as the original, so scanning the duplicate finds
    // the same bet.
    printer.Barcode(r.ReceiptNumber, TReceiptPrinter::AlignCentre);
}

void PrintOnReceiptPrinter(const TDuplicateReceipt& receipt) {
    // EndDocument is reached only if nothing before it threw. An Exception from building the
    // printer, from the layout or from EndDocument ends in the message, and nothing is rethrown.
    try {
        TReceiptPrinter printer(ApplicationName());
        PrintDuplicateReceipt(printer, receipt);
        printer.EndDocument();
    } catch (const Exception& e) {
        Dialogs::ShowMessage(QStringLiteral("The receipt could not be printed: ") + e.Message());
    }
}
