/*
 * Turns a SHIFTCLOSE reply into a TShiftReport and prints it. Read copies the report's values by
 * key and reads one row per kind at indexes 1 through ITEM_COUNT. PrintShiftReport prints the
 * header, the opening, closing and float lines, the kind rows, and then the expected, counted and
 * difference lines. It adds a comment only when there is one. PrintOnReceiptPrinter wraps the
 * layout in printer construction and EndDocument.
 */
#include "shift/ShiftReport.h"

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

} // namespace

TShiftReport TShiftReport::Read(const TBaseStringList& reply) {
    TShiftReport r;
    r.OpenedAt = reply.Value(QStringLiteral("OPENEDAT"));
    r.ClosedAt = reply.Value(QStringLiteral("CLOSEDAT"));
    r.Float = reply.Value(QStringLiteral("FLOAT"));
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    // Indexed values start at 1; a count of 0 gives a report without kind rows.
    for (int i = 1; i <= count; ++i)
        r.Rows.append({reply.IntValue(QStringLiteral("KIND"), i), reply.Value(QStringLiteral("COUNT"), i),
                       reply.Value(QStringLiteral("SUM"), i)});
    r.Expected = reply.Value(QStringLiteral("EXPECTED"));
    r.Counted = reply.Value(QStringLiteral("COUNTED"));
    r.Difference = reply.Value(QStringLiteral("DIFFERENCE"));
    r.Comment = reply.Value(QStringLiteral("COMMENT"));
    return r;
}

void PrintShiftReport(TReceiptPrinter& printer, const TShiftReport& r) {
    const QString blank = QStringLiteral(" ");
    printer.RuleLine(u'-');
    printer.Line(Session().ReceiptHeader, TReceiptPrinter::AlignCentre);
    printer.Line(T(548), TReceiptPrinter::AlignCentre);
    printer.RuleLine(u'-');
    printer.ProportionalRow({T(549), r.OpenedAt}, {0.0, -1.0});
    printer.ProportionalRow({T(550), r.ClosedAt}, {0.0, -1.0});
    printer.ProportionalRow({T(531), r.Float}, {0.0, -1.0});
    printer.RuleLine(u'-');
    for (const TShiftReport::TKindRow& row : r.Rows)
        printer.ProportionalRow({T(540 + row.Kind), row.Count, row.Sum}, {0.0, 0.6, -1.0});
    printer.RuleLine(u'-');
    printer.ProportionalRow({T(551), r.Expected}, {0.0, -1.0});
    printer.ProportionalRow({T(537), r.Counted}, {0.0, -1.0});
    printer.ProportionalRow({T(552), r.Difference}, {0.0, -1.0});
    // An empty comment prints nothing, not even the blank line before it.
    if (!r.Comment.isEmpty()) {
        printer.Line(blank);
        printer.Line(T(538) + blank + r.Comment);
    }
    printer.RuleLine(u'-');
}

void PrintOnReceiptPrinter(const TShiftReport& report) {
    // EndDocument runs only if the layout did not throw; an Exception anywhere in the try block
    // becomes a message and is not rethrown.
    try {
        TReceiptPrinter printer(ApplicationName());
        PrintShiftReport(printer, report);
        printer.EndDocument();
    } catch (const Exception& e) {
        Dialogs::ShowMessage(QStringLiteral("The shift report could not be printed: ") + e.Message());
    }
}
