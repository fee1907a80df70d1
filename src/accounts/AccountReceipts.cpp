/*
 * Lays out the deposit, new-account and account report receipts on a TReceiptPrinter. Each receipt
 * has a sheet layout and a till-roll layout, chosen by IsTillRoll. PrintOnReceiptPrinter opens a
 * printer under the application's name, runs the chosen layout and ends the document. It turns any
 * Exception into a message, so a failed print never reaches the caller. Logos go at the top or the
 * bottom, as the printer's LogoPosition says, and are loaded from the receipt data folder.
 * Captions are numbered texts fetched through T.
 */
#include "accounts/AccountReceipts.h"

#include "accounts/AccountControls.h"
#include "net/AgentBaseData.h"
#include "net/DFValueClass.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "receipts/ReceiptPrinter.h"

using AccountForms::T;

namespace {

using TWidths = TReceiptPrinter::TColumnWidths;

const TWidths ReceiptWidths{-20, 20, 20, 20, 20, 20};
const TWidths ReportHeadWidths{20, 20, 20, 20, 20};
const TWidths ReportFigureWidths{-20, 20, 20, 20, 20};
// The width of the new-account till roll's rule. Its caption pairs fill 15 + 25 = 40 columns, and
// its date line fills 17 + 1 + 21 = 39.
constexpr int TillRollWidth = 40;

// Money text at the given width: 6 on the deposit sheet, 8 on the deposit till roll.
QString Money(double value, int width) {
    return TDFValueClass(value, 3, 2).Format(width, 2);
}

// Prints only when the configured position matches place. Calling this once for the top and once
// for the bottom therefore prints at most one logo.
void LogoAt(TReceiptPrinter& printer, int place, int kind) {
    if (printer.LogoPosition() == place)
        printer.Logo(kind, AccountForms::ReceiptDataFolder());
}

// Like printf's "%-Ns" and "%Ns": padded to the width, never cut.
QString Left(const QString& text, int width) {
    return text.leftJustified(width, u' ', false);
}
QString Right(const QString& text, int width) {
    return text.rightJustified(width, u' ', false);
}

void DepositSheet(TReceiptPrinter& printer, const TDepositReceipt& r) {
    LogoAt(printer, TReceiptPrinter::LogoTop, TReceiptPrinter::SheetLogo);
    printer.SetFontSize(8);
    printer.HeaderLine(Session().ReceiptHeader, TReceiptPrinter::AlignLeft);
    printer.ColumnRow({T(187), r.DateTimeText}, ReceiptWidths);
    printer.ColumnRow({r.AccountCaption, r.Account}, ReceiptWidths);
    printer.ColumnRow({T(38), QString::number(r.ReceiptNo)}, ReceiptWidths);
    printer.ColumnRow({T(224), Money(r.Amount, 6)}, ReceiptWidths);
    // A bottom logo on the deposit sheet gets a dashed rule above it, which is why this case does
    // not go through LogoAt.
    if (printer.LogoPosition() == TReceiptPrinter::LogoBottom) {
        printer.RuleLine(u'-');
        printer.Logo(TReceiptPrinter::SheetLogo, AccountForms::ReceiptDataFolder());
    }
}

void DepositTillRoll(TReceiptPrinter& printer, const TDepositReceipt& r) {
    LogoAt(printer, TReceiptPrinter::LogoTop, TReceiptPrinter::TillRollLogo);
    printer.RuleLine(u'-');
    printer.Line(Session().ReceiptHeader, TReceiptPrinter::AlignCentre);
    printer.Line(QStringLiteral(" "));
    printer.Line(T(225), TReceiptPrinter::AlignCentre);
    printer.RuleLine(u'-');
    printer.Line(QStringLiteral(" "));
    printer.ProportionalRow({T(187), r.DateTimeText}, {0.0, 0.5});
    printer.ProportionalRow({T(38), QString::number(r.ReceiptNo)}, {0.0, 0.5});
    printer.Line(QStringLiteral(" "));
    printer.ProportionalRow({r.AccountCaption, r.Account}, {0.0, 0.5});
    // The amount carries the session currency in front of it.
    printer.ProportionalRow({T(175), Session().Currency + QStringLiteral(" ") + Money(r.Amount, 8)},
                            {0.0, 0.5});
    printer.RuleLine(u'.');
    LogoAt(printer, TReceiptPrinter::LogoBottom, TReceiptPrinter::TillRollLogo);
    printer.RuleLine(u'.');
}

void NewAccountSheet(TReceiptPrinter& printer, const TNewAccountReceipt& r) {
    LogoAt(printer, TReceiptPrinter::LogoTop, TReceiptPrinter::SheetLogo);
    printer.SetFontSize(8);
    printer.HeaderLine(T(248), TReceiptPrinter::AlignLeft);
    printer.ColumnRow({T(187), r.DateTimeText}, ReceiptWidths);
    printer.ColumnRow({T(227), r.Phone}, ReceiptWidths);
    printer.ColumnRow({T(47), r.UserName}, ReceiptWidths);
    printer.ColumnRow({T(228), r.Email}, ReceiptWidths);
    LogoAt(printer, TReceiptPrinter::LogoBottom, TReceiptPrinter::SheetLogo);
}

void NewAccountTillRoll(TReceiptPrinter& printer, const TNewAccountReceipt& r) {
    LogoAt(printer, TReceiptPrinter::LogoTop, TReceiptPrinter::TillRollLogo);
    printer.SetFontSize(8);
    printer.SetFontName(QStringLiteral("Fixedsys"));
    const QString rule(TillRollWidth, u'-');
    const auto pair = [](const QString& caption, const QString& value) {
        return Left(caption, 15) + Right(value, 25);
    };
    // All lines go out in one call, in this order. The date line is built by hand because its
    // widths differ from those of pair.
    printer.Lines({rule, Session().ReceiptHeader, rule, QStringLiteral(" "), T(248),
                   Left(T(187), 17) + u' ' + Right(r.DateTimeText, 21), QStringLiteral(" "),
                   pair(T(227), r.Phone), pair(T(47), r.UserName), pair(T(228), r.Email)});
    LogoAt(printer, TReceiptPrinter::LogoBottom, TReceiptPrinter::TillRollLogo);
}

// The report sheet prints no logo. Its second and third rows are the From/To captions and then the
// two dates.
void ReportSheet(TReceiptPrinter& printer, const TReportPrintout& r) {
    printer.SetFontSize(8);
    printer.HeaderLine(r.Title, TReceiptPrinter::AlignLeft);
    const QString blank = QStringLiteral(" ");
    printer.ColumnRow({T(187), r.DateTimeText}, ReportHeadWidths);
    printer.ColumnRow({blank, T(183), T(184)}, ReportHeadWidths);
    printer.ColumnRow({T(220), r.FromDate, r.ToDate}, ReportHeadWidths);
    const auto row = [&printer](const QString& caption, const QString& count, const QString& amount) {
        printer.ColumnRow({caption, count, amount}, ReportFigureWidths);
    };
    row(blank, r.Header.Count, r.Header.Amount);
    row(r.Bets.Caption, r.Bets.Count, r.Bets.Amount);
    // The tax row is printed only when it has an amount, and its count column is blank.
    if (!r.Tax.Amount.isEmpty())
        row(r.Tax.Caption, blank, r.Tax.Amount);
    // The cancellations, wins, deposits and withdrawals follow in this fixed order, each with
    // caption, count and amount.
    for (const TReportRow* f : {&r.Cancelled, &r.Wins, &r.Deposits, &r.Withdrawals})
        row(f->Caption, f->Count, f->Amount);
    row(r.Total.Caption, blank, r.Total.Amount);
    row(r.Balance.Caption, blank, r.Balance.Amount);
}

void ReportTillRoll(TReceiptPrinter& printer, const TReportPrintout& r) {
    const QString blank = QStringLiteral(" ");
    printer.RuleLine(u'-');
    printer.Line(r.Title);
    printer.RuleLine(u'-');
    printer.Line(blank);
    printer.ProportionalRow({T(187), r.DateTimeText}, {0.0, -1.0});
    printer.Line(blank);
    printer.ProportionalRow({T(220), r.FromDate + QStringLiteral(" - ") + r.ToDate}, {0.0, -1.0});
    printer.RuleLine(u'-');
    printer.Line(blank);
    // The header row has no caption column, so the count caption starts at 0.5, over the counts.
    printer.ProportionalRow({r.Header.Count, r.Header.Amount}, {0.5, -1.0});
    const auto row = [&printer](const TReportRow& f) {
        printer.ProportionalRow({f.Caption, f.Count, f.Amount}, {0.0, 0.5, -1.0});
    };
    row(r.Bets);
    // On the till roll, the tax row has only a caption and an amount, unlike the three-column
    // figure rows.
    if (!r.Tax.Amount.isEmpty())
        printer.ProportionalRow({r.Tax.Caption, r.Tax.Amount}, {0.0, -1.0});
    for (const TReportRow* f : {&r.Cancelled, &r.Wins, &r.Deposits, &r.Withdrawals})
        row(*f);
    printer.ProportionalRow({r.Total.Caption, r.Total.Amount}, {0.0, -1.0});
    printer.Line(blank);
    printer.Line(blank);
    printer.RuleLine(u'-');
    printer.ProportionalRow({r.Balance.Caption, r.Balance.Amount}, {0.0, -1.0});
    printer.Line(QStringLiteral("- "));
    printer.Line(QStringLiteral("- "));
}

// The printer is built inside the try, so a failure in its construction, in the layout or in
// EndDocument is reported. If the layout throws, EndDocument is skipped. Only Exception is caught.
template <class R> void PrintOn(const R& receipt, void (*layout)(TReceiptPrinter&, const R&)) {
    try {
        TReceiptPrinter printer(ApplicationName());
        layout(printer, receipt);
        printer.EndDocument();
    } catch (const Exception& e) {
        Dialogs::ShowMessage(QStringLiteral("The receipt could not be printed: ") + e.Message());
    }
}

} // namespace

// Each Print function picks the layout from IsTillRoll and writes onto a printer the caller
// already holds.
void PrintDepositReceipt(TReceiptPrinter& printer, const TDepositReceipt& receipt) {
    if (printer.IsTillRoll())
        DepositTillRoll(printer, receipt);
    else
        DepositSheet(printer, receipt);
}

void PrintNewAccountReceipt(TReceiptPrinter& printer, const TNewAccountReceipt& receipt) {
    if (printer.IsTillRoll())
        NewAccountTillRoll(printer, receipt);
    else
        NewAccountSheet(printer, receipt);
}

void PrintReport(TReceiptPrinter& printer, const TReportPrintout& report) {
    if (printer.IsTillRoll())
        ReportTillRoll(printer, report);
    else
        ReportSheet(printer, report);
}

// Each overload runs its receipt's dispatcher through PrintOn.
void PrintOnReceiptPrinter(const TDepositReceipt& receipt) {
    PrintOn(receipt, &PrintDepositReceipt);
}

void PrintOnReceiptPrinter(const TNewAccountReceipt& receipt) {
    PrintOn(receipt, &PrintNewAccountReceipt);
}

void PrintOnReceiptPrinter(const TReportPrintout& report) {
    PrintOn(report, &PrintReport);
}
