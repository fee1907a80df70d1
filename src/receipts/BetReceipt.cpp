/*
 * Lays out a bet receipt on a TReceiptPrinter, choosing the till-roll or sheet path once in Print.
 * Both paths print the logo by its position, the header, the date and receipt number, the slip's
 * selections, the money rows from TReceiptFigures, and a footer ending in the receipt-number
 * barcode. They share the printer's running Y, so each step draws below the last. The till-roll
 * path ends the document itself, and PrintBetReceipt ends it again, which EndDocument ignores once
 * printing has stopped.
 */
#include "receipts/BetReceipt.h"

#include "net/AgentBaseData.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "platform/ProgramFolder.h"
#include "receipts/ReceiptFigures.h"
#include "receipts/ReceiptPrinter.h"
#include "settings/AppTextStrings.h"
#include "slip/BetSlip400.h"
#include "slip/UBBetData.h"

namespace {

using TWidths = TReceiptPrinter::TColumnWidths;

// With these widths the label starts at column 1 and the value at column 27: the cursor moves 0,
// then 26, and each text sits one past it.
const TWidths SheetHeadWidths{0, -26, -20, 20, 20, 20, 20};
const TWidths SheetFigureWidths{0, -30, -6, -10, 20, 20, 20};
const TWidths OneColumnWidths{0, -40, -20, -10, -20, -20};
const TWidths TwoColumnWidths{0, -60, -20, -10, -20, -20};
const QString Dashes40(40, u'-');
const QString Dashes20(20, u'-');
const QString Indent = QStringLiteral("   ");

QString T(int n) {
    return Texts().Text(n);
}

QString Joined(const QString& first, const QString& second) {
    return second.isEmpty() ? first : first + QStringLiteral(", ") + second;
}

// Joins the program folder with the trimmed XDataName from the URL list, or gives the program
// folder alone when there is no list. Logo adds the separating slash.
QString DataFolder() {
    const QString name = HasUrlList() ? UrlList().Value(QStringLiteral("XDataName")).trimmed() : QString();
    return ProgramFolder() + name;
}

} // namespace

TBetReceipt::TBetReceipt(TReceiptPrinter& printer, const TBetSlip400& slip, quint32 receiptNumber,
                         const TUBBetData& bet)
    : FPrinter(printer), FSlip(slip), FReceiptNumber(receiptNumber), FBet(bet), FCurrency(Session().Currency),
      FDataFolder(DataFolder()) {}

void TBetReceipt::Print() {
    if (FPrinter.IsTillRoll())
        PrintTillRoll();
    else
        PrintSheet();
}

// Checks 5, 12 and 7 give -5-12-7-. With markers, nine selections give -c0-…-c7-\-c8-, because the
// marker follows the check number at index 7.
QString TBetReceipt::CheckLine(const TBetSlip400& slip, bool withMarkers) {
    QString line = QStringLiteral("-");
    for (int i = 0; i < slip.Count(); ++i) {
        line += QString::number(slip.Item(i).CheckNumber);
        if (withMarkers && i > 0 && i % TillRollChecksPerPart == 0)
            line += QStringLiteral("-\\");
        line += u'-';
    }
    return line;
}

QString TBetReceipt::Money(double value) const {
    return FCurrency + TDFValueClass(value, 3, 2).Format(10, 2);
}

QString TBetReceipt::ReceiptNumberText() const {
    return Session().ShopReceiptNumber(QString::number(FReceiptNumber));
}

void TBetReceipt::LogoAtTop(int kind) {
    if (FPrinter.LogoPosition() == TReceiptPrinter::LogoTop)
        FPrinter.Logo(kind, FDataFolder);
}

// Only the bottom position draws here, after a rule that separates it from the barcode above.
void TBetReceipt::LogoAtBottom(int kind) {
    if (FPrinter.LogoPosition() != TReceiptPrinter::LogoBottom)
        return;
    FPrinter.RuleLine(u'-');
    FPrinter.Logo(kind, FDataFolder);
}

void TBetReceipt::Footer() {
    FPrinter.Line(QStringLiteral(" "));
    FPrinter.RuleLine(u'-');
    // Only a bet sold from a customer's pre-bet code has one; the code is what the customer brought.
    if (!FBet.PreBetCode.isEmpty())
        FPrinter.Line(T(414) + QStringLiteral(": ") + FBet.PreBetCode, TReceiptPrinter::AlignCentre);
    FPrinter.Line(QStringLiteral(" "));
    FPrinter.Barcode(ReceiptNumberText(), TReceiptPrinter::AlignCentre);
}

void TBetReceipt::PrintSheet() {
    LogoAtTop(TReceiptPrinter::SheetLogo);
    FPrinter.SetFontSize(8);
    FPrinter.HeaderLine(Session().ReceiptHeader, TReceiptPrinter::AlignLeft);
    FPrinter.ColumnRow({T(187), FBet.DateTimeText}, SheetHeadWidths);
    FPrinter.ColumnRow({T(38), ReceiptNumberText()}, SheetHeadWidths);
    FPrinter.Line(Dashes40);
    // Up to OneColumnMaxSelections selections print one block under another; eleven or more
    // alternate between the left and right halves.
    if (FSlip.Count() <= OneColumnMaxSelections)
        SheetSelectionsOneColumn();
    else
        SheetSelectionsTwoColumns();
    SheetFigures();
    Footer();
    LogoAtBottom(TReceiptPrinter::SheetLogo);
}

void TBetReceipt::SheetSelectionsOneColumn() {
    FPrinter.ColumnRow({T(18), T(21), T(22)}, OneColumnWidths);
    for (int i = 0; i < FSlip.Count(); ++i) {
        TBetEvent400& s = FSlip.Item(i);
        // An outright prints only its indented title. Other bets add the kickoff to the title and
        // a line with the bet type name.
        if (s.BetType == BetTypes::Outright) {
            FPrinter.ColumnRow({Indent + s.Title}, OneColumnWidths);
        } else {
            FPrinter.ColumnRow({Joined(s.Title, s.KickoffDisplay())}, OneColumnWidths);
            FPrinter.ColumnRow({Indent + s.BetTypeName}, OneColumnWidths);
        }
        FPrinter.ColumnRow({s.EventCode + u' ' + s.SubTitle, s.SelText, s.Odds.GetText()}, OneColumnWidths);
        FPrinter.ColumnRow({Indent}, OneColumnWidths);
        FPrinter.ColumnRow({Dashes40}, OneColumnWidths);
    }
    FPrinter.Line(CheckLine(FSlip, false));
    FPrinter.Line(Dashes40);
}

void TBetReceipt::SheetSelectionsTwoColumns() {
    try {
        // The heading goes to both halves at the same height: Y is saved, the left copy is drawn,
        // Y is restored and the right copy is drawn.
        FPrinter.SaveY();
        FPrinter.ColumnRow({T(18)}, TwoColumnWidths, false);
        FPrinter.RestoreY();
        FPrinter.ColumnRow({T(18)}, TwoColumnWidths, true);
        for (int i = 0; i < FSlip.Count(); ++i) {
            TBetEvent400& s = FSlip.Item(i);
            // Even selections save Y and draw on the left; odd ones restore it and draw beside
            // their partner. Selections 0 and 1 share rows, and selection 2 starts below them.
            // Every block draws four rows, so both halves end level.
            const bool right = i % 2 == 1;
            if (right)
                FPrinter.RestoreY();
            else
                FPrinter.SaveY();
            const QString first =
                s.BetType == BetTypes::Outright ? Indent + s.Title : Joined(s.Title, s.BetTypeName);
            FPrinter.ColumnRow({first}, TwoColumnWidths, right);
            FPrinter.ColumnRow({Joined(s.EventCode + u' ' + s.SubTitle, s.KickoffDisplay())}, TwoColumnWidths,
                               right);
            FPrinter.ColumnRow(
                {T(423) + QStringLiteral(": ") + s.SelText + QStringLiteral("  ") + s.Odds.GetText()},
                TwoColumnWidths, right);
            FPrinter.ColumnRow({QStringLiteral(" ")}, TwoColumnWidths, right);
        }
    } catch (const Exception&) {
        // The selections are on the slip and in the check line below; a row that cannot be drawn must
        // not cost the customer the rest of the receipt.
    }
    // Drawn outside the try, so the check line prints even when a row above raised.
    FPrinter.Line(CheckLine(FSlip, false));
    FPrinter.Line(Dashes40);
}

void TBetReceipt::SheetFigures() {
    for (const TReceiptFigures::TRow& row : TReceiptFigures::Rows(FBet))
        FPrinter.ColumnRow({row.Caption, FCurrency, TDFValueClass(row.Amount, 3, 2).Format(10, 2)},
                           SheetFigureWidths);
}

void TBetReceipt::PrintTillRoll() {
    LogoAtTop(TReceiptPrinter::TillRollLogo);
    FPrinter.SetFontSize(8);
    // The header line switches to its own font and then returns to this 8-point Fixedsys body
    // font.
    FPrinter.SetFontName(QStringLiteral("Fixedsys"));
    FPrinter.RuleLine(u'-');
    FPrinter.HeaderLine(Session().ReceiptHeader, TReceiptPrinter::AlignCentre);
    FPrinter.RuleLine(u'-');
    FPrinter.Line(QStringLiteral(" "));
    LabelWithValue(T(187), FBet.DateTimeText);
    LabelWithValue(T(38), ReceiptNumberText());
    TillRollSelections();
    TillRollFigures();
    Footer();
    LogoAtBottom(TReceiptPrinter::TillRollLogo);
    FPrinter.RuleLine(u'-');
    FPrinter.EndDocument();
}

// The label is drawn at the left edge without moving Y. The right-aligned value on the same Y then
// advances past both.
void TBetReceipt::LabelWithValue(const QString& label, const QString& value) {
    FPrinter.TextAt(label, 0);
    FPrinter.Line(value, TReceiptPrinter::AlignRight);
}

void TBetReceipt::TillRollSelections() {
    // The heading of the selections gets a line of its own rather than hiding under the first rule.
    FPrinter.Line(T(23));
    for (int i = 0; i < FSlip.Count(); ++i) {
        TBetEvent400& s = FSlip.Item(i);
        FPrinter.Line(Dashes20);
        FPrinter.Line(Joined(s.Title, s.KickoffDisplay()));
        FPrinter.Line(QStringLiteral("  ") + s.EventCode + u' ' + s.SubTitle);
        FPrinter.Line(s.BetTypeName);
        FPrinter.Line(QStringLiteral("%1: %2 %3").arg(T(21), s.SelText, s.Odds.GetText().rightJustified(8)));
    }
    FPrinter.RuleLine(u'-');
    // Breaks the line at the first marker: the part before it goes on one centred line and the
    // part after the backslash on the next. Without a marker the line stays whole.
    const QString checks = CheckLine(FSlip, true);
    const qsizetype marker = checks.indexOf(u'\\');
    if (marker < 0) {
        FPrinter.Line(checks, TReceiptPrinter::AlignCentre);
    } else {
        FPrinter.Line(checks.left(marker), TReceiptPrinter::AlignCentre);
        FPrinter.Line(checks.mid(marker + 1), TReceiptPrinter::AlignCentre);
    }
    FPrinter.RuleLine(u'-');
}

void TBetReceipt::TillRollFigures() {
    // A blank line separates the figures only when the stake tax adds rows.
    if (FBet.StakeTax.Value != 0.0)
        FPrinter.Line(QStringLiteral(" "));
    for (const TReceiptFigures::TRow& row : TReceiptFigures::Rows(FBet))
        LabelWithValue(row.Caption, Money(row.Amount));
}

// A printer object is made per receipt. Its constructor, the drawing and the barcode can raise
// Exception, which becomes a message to the operator. Leaving the try destroys the printer, which
// selects the earlier printer again.
void PrintBetReceipt(const TBetSlip400& slip, quint32 receiptNumber, const TUBBetData& bet) {
    try {
        TReceiptPrinter printer(ApplicationName());
        TBetReceipt(printer, slip, receiptNumber, bet).Print();
        printer.EndDocument();
    } catch (const Exception& e) {
        Dialogs::ShowMessage(QStringLiteral("The receipt could not be printed: ") + e.Message());
    }
}
