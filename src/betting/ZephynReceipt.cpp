/*
 * Prints a placed generated coupon through TReceiptPrinter. Print picks the sheet or the till-roll
 * layout from the printer's kind. Both layouts write the header, the coupon's date and receipt
 * number, the item count, the matches, the figure rows of the bet data and the receipt barcode.
 * The figures come from TReceiptFigures::Rows, so both layouts list the same captions and amounts.
 * PrintZephynReceipt owns the printer for one document and ends it only after a layout has printed
 * without raising.
 */
#include "betting/ZephynReceipt.h"

#include "betting/ZephynCoupon.h"
#include "net/AgentBaseData.h"
#include "net/DFValueClass.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "platform/ProgramFolder.h"
#include "receipts/ReceiptFigures.h"
#include "receipts/ReceiptPrinter.h"
#include "settings/AppTextStrings.h"
#include "slip/UBBetData.h"

namespace {

using TWidths = TReceiptPrinter::TColumnWidths;

// Each width is how far its column starts after the one before; the first column starts at the margin.
const TWidths HeadWidths{0, -26, -20, 20, 20, 20, 20};
const TWidths FigureWidths{0, -30, -6, -10};
const TWidths MatchWidths{0, -5, -30, -20, -35, 10, -20, -20};

// Reads the application text with this number.
QString T(int n) {
    return Texts().Text(n);
}

QString DataFolder() {
    // With no URL list, the folder is the program folder alone; the data name is trimmed before it
    // is appended.
    const QString name = HasUrlList() ? UrlList().Value(QStringLiteral("XDataName")).trimmed() : QString();
    return ProgramFolder() + name;
}

QString Amount(double value) {
    return TDFValueClass(value, 3, 2).Format(10, 2);
}

} // namespace

// The receipt number is stored as Session().ShopReceiptNumber returns it, and both layouts print
// it and encode it in the barcode. The coupon and bet data are held by reference, so they must
// outlive the receipt.
TZephynReceipt::TZephynReceipt(TReceiptPrinter& printer, const TZephynCoupon& coupon,
                               const QString& receiptText, const TUBBetData& bet)
    : FPrinter(printer), FCoupon(coupon), FReceiptText(Session().ShopReceiptNumber(receiptText)), FBet(bet),
      FCurrency(Session().Currency) {}

void TZephynReceipt::Print() {
    if (FPrinter.IsTillRoll())
        PrintTillRoll();
    else
        PrintSheet();
}

QString TZephynReceipt::Money(double value) const {
    return FCurrency + Amount(value);
}

// LogoAtTop and LogoAtBottom each print only when the printer's logo position matches, so a layout
// that calls both prints the logo at most once.
void TZephynReceipt::LogoAtTop(int kind) {
    if (FPrinter.LogoPosition() == TReceiptPrinter::LogoTop)
        FPrinter.Logo(kind, DataFolder());
}

void TZephynReceipt::LogoAtBottom(int kind) {
    if (FPrinter.LogoPosition() == TReceiptPrinter::LogoBottom)
        FPrinter.Logo(kind, DataFolder());
}

void TZephynReceipt::PrintSheet() {
    LogoAtTop(TReceiptPrinter::SheetLogo);
    FPrinter.SetFontSize(8);
    FPrinter.HeaderLine(Session().ReceiptHeader, TReceiptPrinter::AlignLeft);
    FPrinter.ColumnRow({T(187), FCoupon.DateTimeText}, HeadWidths);
    FPrinter.ColumnRow({T(38), FReceiptText}, HeadWidths);
    FPrinter.ColumnRow({T(23), QString::number(FCoupon.ItemCount)}, HeadWidths);
    SheetFigures();
    FPrinter.ColumnRow({T(16), T(27), T(71), T(18), T(21)}, MatchWidths);
    for (int i = 0; i < FCoupon.ItemCount; ++i) {
        const TZephynItem& item = FCoupon.Item(i);
        // The league is cut to 35 characters and the match to 40 before printing.
        FPrinter.ColumnRow({QString::number(i + 1), item.League.left(35), item.KickoffDisplay(),
                            item.Event.left(40), item.Team},
                           MatchWidths);
    }
    ReceiptBarcode();
    LogoAtBottom(TReceiptPrinter::SheetLogo);
}

// Writes one three-column row per figure: caption, currency, amount. The till roll prints the same
// rows as a label and a currency-prefixed amount.
void TZephynReceipt::SheetFigures() {
    for (const TReceiptFigures::TRow& row : TReceiptFigures::Rows(FBet))
        FPrinter.ColumnRow({row.Caption, FCurrency, Amount(row.Amount)}, FigureWidths);
}

void TZephynReceipt::PrintTillRoll() {
    LogoAtTop(TReceiptPrinter::TillRollLogo);
    FPrinter.RuleLine(u'-');
    FPrinter.HeaderLine(Session().ReceiptHeader, TReceiptPrinter::AlignCentre);
    FPrinter.RuleLine(u'-');
    FPrinter.Line(QStringLiteral(" "));
    FPrinter.ProportionalRow({T(187), FCoupon.DateTimeText}, {0.0, -1.0});
    FPrinter.ProportionalRow({T(38), FReceiptText}, {0.0, -1.0});
    FPrinter.RuleLine(u'-');
    FPrinter.Line(QStringLiteral(" "));
    for (int i = 0; i < FCoupon.ItemCount; ++i) {
        const TZephynItem& item = FCoupon.Item(i);
        // The number, the league cut to 26 characters and the kick-off share one row; the match
        // and the picked team follow on a second row.
        FPrinter.ProportionalRow(
            {QStringLiteral("%1 %2, %3")
                 .arg(QString::number(i + 1), item.League.left(26), item.KickoffDisplay())},
            {0.0});
        FPrinter.ProportionalRow({item.Event.left(40), item.Team}, {0.05, -1.0});
    }
    FPrinter.RuleLine(u'.');
    FPrinter.Line(QStringLiteral(" "));
    FPrinter.ProportionalRow({T(23), QString::number(FCoupon.ItemCount)}, {0.0, -1.0});
    TillRollFigures();
    FPrinter.RuleLine(u'.');
    ReceiptBarcode();
    LogoAtBottom(TReceiptPrinter::TillRollLogo);
    FPrinter.RuleLine(u'.');
}

// The label is written at position 0 before the value line, which is aligned right.
void TZephynReceipt::LabelWithValue(const QString& label, const QString& value) {
    FPrinter.TextAt(label, 0);
    FPrinter.Line(value, TReceiptPrinter::AlignRight);
}

void TZephynReceipt::TillRollFigures() {
    for (const TReceiptFigures::TRow& row : TReceiptFigures::Rows(FBet))
        LabelWithValue(row.Caption, Money(row.Amount));
}

// The same barcode as every bet receipt: scanned at the payout it finds this bet.
void TZephynReceipt::ReceiptBarcode() {
    FPrinter.Line(QStringLiteral(" "));
    FPrinter.Barcode(FReceiptText, TReceiptPrinter::AlignCentre);
}

// Errors of the platform's Exception type are shown to the operator and not passed on. A failure
// inside Print skips EndDocument.
void PrintZephynReceipt(const TZephynCoupon& coupon, const QString& receiptText, const TUBBetData& bet) {
    try {
        TReceiptPrinter printer(ApplicationName());
        TZephynReceipt(printer, coupon, receiptText, bet).Print();
        printer.EndDocument();
    } catch (const Exception& e) {
        Dialogs::ShowMessage(QStringLiteral("The receipt could not be printed: ") + e.Message());
    }
}
