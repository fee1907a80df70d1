/*
 * Shows an account's takings for a date range and prints them on the receipt printer. The two
 * pickers are kept in step, From snapped to midnight and To to the end of its day, and each limits
 * the other so the range cannot run backwards. OK posts the range to GETREPORT and keeps the reply
 * in FReply; a non-zero ERRCODE clears the figures and keeps Print off, otherwise ShowFigures
 * fills the grid and enables Print. Printout reads the label texts, so the slip carries what the
 * screen shows.
 */
#include "accounts/ACReport.h"

#include "accounts/AccountControls.h"
#include "accounts/AccountReceipts.h"
#include "net/DFValueClass.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/DateTimeText.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

using namespace AccountForms;

namespace {

// The end of a day as the pickers hold it: the day + 0.999999 days.
constexpr qint64 EndOfDayMSecs = 86399914;

// Keeps the date and drops the time, giving midnight of the same day.
QDateTime StartOfDay(const QDateTime& value) {
    return QDateTime(value.date(), QTime(0, 0));
}

QDateTime EndOfDay(const QDateTime& value) {
    return StartOfDay(value).addMSecs(EndOfDayMSecs);
}

QString Amount(double value) {
    return TDFValueClass(value, 1, 2).AsText();
}

// A right-aligned label on a white background; autoFillBackground is needed for the palette's
// Window colour to be painted.
QLabel* FigureBox(QWidget* parent, const char* name) {
    auto* label = Make<QLabel>(parent, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    label->setMinimumWidth(110);
    return label;
}

} // namespace

// BuildControls creates the push buttons that CoverButton then wraps, so it must run first.
TF_GetACReport::TF_GetACReport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_GetACReport"));
    setWindowTitle(QStringLiteral("Account Report"));
    BuildControls();
    FOkButton = CoverButton(this, btnOk, 73, [this] { btnOkClick(); });
    FPrintButton = CoverButton(this, btnPrint, 45, [this] { btnPrintClick(); });
    FCloseButton = CoverButton(this, btnClose, 3, [this] { btnCloseClick(); });
}

TF_GetACReport::~TF_GetACReport() = default;

void TF_GetACReport::BuildControls() {
    labFromDate = Make<QLabel>(this, "labFromDate", QStringLiteral("From Date"));
    labToDate = Make<QLabel>(this, "labToDate", QStringLiteral("To Date"));
    FromDate = Make<QDateTimeEdit>(this, "FromDate");
    ToDate = Make<QDateTimeEdit>(this, "ToDate");
    // Days and months are named in the counter's language, as on its receipts.
    const QLocale language = Texts().Language();
    for (QDateTimeEdit* picker : {FromDate, ToDate}) {
        picker->setLocale(language);
        // The long date format of that language is shown, without a time, although the values
        // carry one.
        picker->setDisplayFormat(language.dateFormat(QLocale::LongFormat));
        picker->setCalendarPopup(true);
    }
    // Each change snaps the edited picker and moves the other picker's limit.
    connect(FromDate, &QDateTimeEdit::dateTimeChanged, this, [this] { FromDateChanged(); });
    connect(ToDate, &QDateTimeEdit::dateTimeChanged, this, [this] { ToDateChanged(); });

    labCountHdr = Make<QLabel>(this, "labCountHdr", QStringLiteral("Count"));
    labAmountHdr = Make<QLabel>(this, "labAmountHdr", QStringLiteral("Amount"));
    auto* grid = new QGridLayout;
    grid->addWidget(labFromDate, 0, 0);
    grid->addWidget(FromDate, 0, 1, 1, 2);
    grid->addWidget(labToDate, 1, 0);
    grid->addWidget(ToDate, 1, 1, 1, 2);
    grid->addWidget(labCountHdr, 2, 1, Qt::AlignRight);
    grid->addWidget(labAmountHdr, 2, 2, Qt::AlignRight);
    int row = 3;
    // count is null for rows without a count column, as Tax and Balance; row advances once per
    // call, so the rows follow the call order.
    const auto addRow = [&](QLabel*& caption, const char* captionName, const char* text, QLabel** count,
                            const char* countName, QLabel*& amount, const char* amountName) {
        caption = Make<QLabel>(this, captionName, QString::fromLatin1(text));
        grid->addWidget(caption, row, 0);
        if (count) {
            *count = FigureBox(this, countName);
            grid->addWidget(*count, row, 1);
        }
        amount = FigureBox(this, amountName);
        grid->addWidget(amount, row, 2);
        ++row;
    };
    addRow(labBets, "labBets", "Bets:", &labBetCount, "labBetCount", labBetAmount, "labBetAmount");
    addRow(labTax, "labTax", "Tax:", nullptr, nullptr, labTaxAmount, "labTaxAmount");
    addRow(labCancel, "labCancel", "Cancelled Bets:", &labCancelCount, "labCancelCount", labCancelAmount,
           "labCancelAmount");
    addRow(labWins, "labWins", "Wins:", &labWinCount, "labWinCount", labWinAmount, "labWinAmount");
    addRow(labDep, "labDep", "Deposits:", &labDepCount, "labDepCount", labDepAmount, "labDepAmount");
    addRow(labPay, "labPay", "Withdrawals:", &labPayCount, "labPayCount", labPayAmount, "labPayAmount");
    addRow(labTotal, "labTotal", "Total:", &labTotCount, "labTotCount", labTotAmount, "labTotAmount");
    // The Total row's count box is created but hidden, and Printout leaves its count empty.
    labTotCount->hide();
    addRow(labBalance, "labBalance", "Balance:", nullptr, nullptr, labBalanceAmount, "labBalanceAmount");

    btnOk = Make<QPushButton>(this, "btnOk", QStringLiteral("OK"));
    btnPrint = Make<QPushButton>(this, "btnPrint", QStringLiteral("Print"));
    // Print stays off until a report has been received.
    btnPrint->setEnabled(false);
    btnClose = Make<QPushButton>(this, "btnClose", QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addWidget(btnPrint);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);
}

void TF_GetACReport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // std::exchange makes FormShow run on the first show only, so a re-show keeps the chosen
    // range.
    if (!std::exchange(FShown, true))
        FormShow();
}

void TF_GetACReport::FormShow() {
    setWindowTitle(T(177));
    labToDate->setText(T(341));
    labFromDate->setText(T(340));
    labBets->setText(T(178));
    labTax->setText(T(219));
    labCancel->setText(T(455));
    labDep->setText(T(231));
    labPay->setText(T(179));
    labWins->setText(T(292));
    labTotal->setText(T(180));
    labCountHdr->setText(T(181));
    labAmountHdr->setText(T(182));
    labBalance->setText(T(250));
    FOkButton->setCaption(T(73));
    FPrintButton->setCaption(T(45));
    FCloseButton->setCaption(T(8));
    // From is set first: its handler raises To's minimum to today before To receives the end of
    // today.
    const QDateTime today = StartOfDay(QDateTime::currentDateTime());
    FromDate->setDateTime(today);
    ToDate->setDateTime(EndOfDay(today));
}

QDateTime TF_GetACReport::FromDateTime() const {
    return FromDate->dateTime();
}

QDateTime TF_GetACReport::ToDateTime() const {
    return ToDate->dateTime();
}

// A report runs forward: each picker stops at the other one's day, so From never comes after To.
void TF_GetACReport::FromDateChanged() {
    {
        // The blocker keeps the snap from re-entering this handler. Picking 14:30 on a day sets
        // From to 00:00 of it, and To may then not go before that midnight.
        const QSignalBlocker block(FromDate);
        FromDate->setDateTime(StartOfDay(FromDate->dateTime()));
    }
    ToDate->setMinimumDateTime(FromDate->dateTime());
}

void TF_GetACReport::ToDateChanged() {
    {
        // Same for To: any time on a day becomes the end of that day, and From's maximum follows
        // it.
        const QSignalBlocker block(ToDate);
        ToDate->setDateTime(EndOfDay(ToDate->dateTime()));
    }
    FromDate->setMaximumDateTime(ToDate->dateTime());
}

void TF_GetACReport::btnOkClick() {
    // The server counts up to the start of the end date, so the day after the chosen one is sent.
    const QStringList lines{
        QStringLiteral("STARTDATE=") + FromDateTime().date().toString(QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("ENDDATE=") + ToDateTime().date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    // A range from the 3rd to the 5th sends STARTDATE as the 3rd and ENDDATE as the 6th, so the
    // 5th is counted whole.
    THttpBaseConnection& connection = Connection();
    // A failed post closes the dialog as cancelled.
    if (!connection.PostFormWithQuery(UrlList().URL(QStringLiteral("GETREPORT")), QString(), lines)) {
        Dialogs::ShowMessage(T(384));
        reject();
        return;
    }
    // The reply is kept in FReply, which ShowFigures and ShowRefusal read.
    FReply = connection.ReplyList();
    // A refused range has no figures: shown as zeros it could be printed as the shop's takings.
    if (FReply.IntValue(QStringLiteral("ERRCODE")) != 0) {
        ShowRefusal();
        return;
    }
    ShowFigures();
    FPrintButton->setEnabled(true);
}

void TF_GetACReport::ShowRefusal() {
    // Figures of an earlier report are cleared and Print turned off, so they cannot be printed
    // under the refused range.
    ClearFigures();
    FPrintButton->setEnabled(false);
    const QString message = FReply.Value(QStringLiteral("ERRMSG"));
    Dialogs::ShowMessage(message.isEmpty() ? QStringLiteral("The server refused the report for these dates.")
                                           : message);
}

void TF_GetACReport::ClearFigures() {
    for (QLabel* figure :
         {labBetCount, labBetAmount, labTaxAmount, labCancelCount, labCancelAmount, labWinCount, labWinAmount,
          labDepCount, labDepAmount, labPayCount, labPayAmount, labTotAmount, labBalanceAmount})
        figure->clear();
}

void TF_GetACReport::ShowFigures() {
    const auto value = [this](const char* key) {
        // Each amount is parsed from its key through TDFValueClass into a double.
        TDFValueClass amount(0.0, 1, 2);
        amount.SetFromText(FReply.Value(QString::fromLatin1(key)));
        return amount.Value;
    };
    // A minus before nothing would print "-0.00"; adding 0.0 makes a negated zero a plain one.
    const auto negated = [](double v) { return -v + 0.0; };
    const auto count = [this](const char* key) { return FReply.Value(QString::fromLatin1(key)); };

    // Total is stakes minus cancelled minus wins plus deposits minus withdrawals; stakes 100,
    // cancelled 10, wins 30, deposits 50 and withdrawals 20 give 90. Tax and the balance are shown
    // but not added in.
    double total = value("STAKES");
    labBetCount->setText(count("BCOUNT"));
    labBetAmount->setText(Amount(total));
    labCancelCount->setText(count("CCOUNT"));
    // Money going out is shown negated, so a cancelled 10.00 reads -10.00.
    labCancelAmount->setText(Amount(negated(value("CAMOUNT"))));
    total -= value("CAMOUNT");
    const double tax = value("TAX");
    // Tax is shown only when it is non-zero.
    if (tax != 0.0)
        labTaxAmount->setText(Amount(tax));
    labWinCount->setText(count("WINSCOUNT"));
    labWinAmount->setText(Amount(negated(value("WINSAMOUNT"))));
    total -= value("WINSAMOUNT");
    labDepCount->setText(count("DCOUNT"));
    labDepAmount->setText(Amount(value("DAMOUNT")));
    total += value("DAMOUNT");
    labPayCount->setText(count("ACPAYCOUNT"));
    labPayAmount->setText(Amount(negated(value("ACPAYAMOUNT"))));
    total -= value("ACPAYAMOUNT");
    labTotAmount->setText(Amount(total));
    // The balance is the server's figure as sent, not derived from the total.
    labBalanceAmount->setText(Amount(value("BALANCE")));
}

TReportPrintout TF_GetACReport::Printout() const {
    // Rows without a count pass null and get an empty count column.
    const auto row = [](const QLabel* caption, const QLabel* count, const QLabel* amount) {
        return TReportRow{caption->text(), count ? count->text() : QString(), amount->text()};
    };
    TReportPrintout p;
    p.Title = windowTitle();
    const QDateTime now = QDateTime::currentDateTime();
    // The print time is the moment of printing: the date in the counter's format followed by
    // hh:mm:ss.
    p.DateTimeText = CounterDateText(now.date()) + u' ' + now.time().toString(QStringLiteral("hh:mm:ss"));
    p.FromDate = CounterDateText(FromDateTime().date());
    p.ToDate = CounterDateText(ToDateTime().date());
    p.Header = TReportRow{QString(), labCountHdr->text(), labAmountHdr->text()};
    p.Bets = row(labBets, labBetCount, labBetAmount);
    p.Tax = row(labTax, nullptr, labTaxAmount);
    p.Cancelled = row(labCancel, labCancelCount, labCancelAmount);
    p.Wins = row(labWins, labWinCount, labWinAmount);
    p.Deposits = row(labDep, labDepCount, labDepAmount);
    p.Withdrawals = row(labPay, labPayCount, labPayAmount);
    // Total's count is left empty, matching its hidden count box.
    p.Total = row(labTotal, nullptr, labTotAmount);
    p.Balance = row(labBalance, nullptr, labBalanceAmount);
    return p;
}

void TF_GetACReport::btnPrintClick() {
    // Print is enabled only after a successful report, so this prints the figures last shown.
    PrintOnReceiptPrinter(Printout());
}

void TF_GetACReport::btnCloseClick() {
    reject();
}
