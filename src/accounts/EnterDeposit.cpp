/*
 * Runs the deposit dialog. The client is given by a mobile number, with a country code from a list
 * fetched from the server, or by an account, and OK posts the typed amount. Every post carries a
 * RND number. It is reused while the request lines stay the same, so resending after a failure
 * repeats the same number. A new number is drawn once a deposit is credited or the lines change.
 * After a credited deposit the receipt is printed, a text shows the booked amount and balance, and
 * the client fields are emptied.
 */
#include "accounts/EnterDeposit.h"

#include "accounts/AccountControls.h"
#include "accounts/AccountReceipts.h"
#include "accounts/OpenClientAC.h"
#include "net/AgentBaseData.h"
#include "net/BaseStringList.h"
#include "net/DFValueClass.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "phone/IntTeleCodes.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/RegistryTermApp.h"
#include "slip/CheckNumber.h"
#include "slip/UBDeposit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace AccountForms;

namespace {

// The bet type under which the server books a deposit.
const QString DepositBetType = QStringLiteral("40000");

} // namespace

TF_EnterDeposit::TF_EnterDeposit(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_EnterDeposit"));
    setWindowTitle(QStringLiteral("Enter Deposit"));
    BuildControls();
    // The covers are made after BuildControls because they need btnOk and btnClose.
    FOkButton = CoverButton(this, btnOk, 73, [this] { btnOkClick(); });
    FCloseButton = CoverButton(this, btnClose, 8, [this] { btnCloseClick(); });
    // Replaces the default set in BuildControls. setChecked does not emit clicked, so no list is
    // loaded here.
    cbEuOnly->setChecked(TermSettings().TeleAreaIntl());
}

TF_EnterDeposit::~TF_EnterDeposit() = default;

void TF_EnterDeposit::BuildControls() {
    GBClientAcc = Make<QGroupBox>(this, "GBClientAcc", QStringLiteral("  Client Details  "));
    labHepText = Make<QLabel>(GBClientAcc, "labHepText",
                              QStringLiteral("Please enter either Mobile phone number or Account."));
    labHepText->setWordWrap(true);
    cbEuOnly = Make<QCheckBox>(GBClientAcc, "cbEuOnly", QStringLiteral("Europe Only"));
    cbEuOnly->setChecked(true);
    cbIntTelCodes = Make<QComboBox>(GBClientAcc, "cbIntTelCodes");
    cbIntTelCodes->setPlaceholderText(QStringLiteral("Change Country Code"));
    labCountryCode = Make<QLabel>(GBClientAcc, "labCountryCode", QStringLiteral("Country Code: "));
    edIntTelCode = Make<QLineEdit>(GBClientAcc, "edIntTelCode");
    // The code cannot be typed; it comes only from the chosen country or from the terminal's own
    // code.
    edIntTelCode->setEnabled(false);
    edIntTelCode->setFocusPolicy(Qt::NoFocus);
    PaintField(edIntTelCode, FieldOffColour);
    labMobNum = Make<QLabel>(GBClientAcc, "labMobNum", QStringLiteral("Mobile Number: "));
    edMobNum = Make<QLineEdit>(GBClientAcc, "edMobNum");
    labCustID = Make<QLabel>(GBClientAcc, "labCustID", QStringLiteral("Account: "));
    edCustID = Make<QLineEdit>(GBClientAcc, "edCustID");
    labAmount = Make<QLabel>(GBClientAcc, "labAmount", QStringLiteral("Amount: "));
    edAmount = Make<QLineEdit>(GBClientAcc, "edAmount");
    labEmail = Make<QLabel>(GBClientAcc, "labEmail", QStringLiteral("EMail Address: "));
    edEmail = Make<QLineEdit>(GBClientAcc, "edEmail");
    // The email row is hidden, yet its text still counts in EditChanged and DepositLines.
    labEmail->hide();
    edEmail->hide();

    auto* grid = new QGridLayout(GBClientAcc);
    grid->addWidget(labHepText, 0, 0, 1, 2);
    grid->addWidget(cbEuOnly, 1, 0);
    grid->addWidget(cbIntTelCodes, 1, 1);
    grid->addWidget(labCountryCode, 2, 0);
    grid->addWidget(edIntTelCode, 2, 1);
    grid->addWidget(labMobNum, 3, 0);
    grid->addWidget(edMobNum, 3, 1);
    grid->addWidget(labCustID, 4, 0);
    grid->addWidget(edCustID, 4, 1);
    grid->addWidget(labAmount, 5, 0);
    grid->addWidget(edAmount, 5, 1);
    grid->addWidget(labEmail, 6, 0);
    grid->addWidget(edEmail, 6, 1);

    btnOk = Make<QPushButton>(this, "btnOk", QStringLiteral("OK"));
    // Stays disabled until EditChanged finds an amount and a client.
    btnOk->setEnabled(false);
    btnNewAC = Make<QPushButton>(this, "btnNewAC", QStringLiteral("Open New Account"));
    btnNewAC->hide();
    connect(btnNewAC, &QPushButton::clicked, this, [this] { btnNewACClick(); });
    btnClose = Make<QPushButton>(this, "btnClose", QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addWidget(btnNewAC);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    labDepositDone = Make<QLabel>(this, "labDepositDone");
    labDepositDone->setStyleSheet(QStringLiteral("color: #006400; font-weight: bold;"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(GBClientAcc);
    column->addWidget(labDepositDone);
    column->addLayout(buttons);

    new TKeyFilter(edMobNum, &DigitsAndDot, true);
    new TKeyFilter(edCustID, &UpperCase, false);
    new TKeyFilter(edAmount, &AmountKey, true);
    // textChanged also fires on setText and clear, so filling or emptying a field in code
    // recomputes the field states too.
    for (QLineEdit* edit : {edMobNum, edCustID, edEmail, edAmount, edIntTelCode})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChanged(edit); });
    // clicked fires only on user action. The choice is saved to the settings before the list
    // reloads, and a failed load closes the dialog.
    connect(cbEuOnly, &QCheckBox::clicked, this, [this](bool checked) {
        TermSettings().SetTeleAreaIntl(checked);
        if (!LoadCountryList())
            reject();
    });
    connect(cbIntTelCodes, &QComboBox::activated, this, [this] { CountryChosen(); });
    new TCountryListKeys(cbIntTelCodes, [this] { CountryChosen(); });
}

void TF_EnterDeposit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // std::exchange returns the old value, so FormShow runs on the first show only.
    if (!std::exchange(FShown, true))
        FormShow();
}

void TF_EnterDeposit::FormShow() {
    setWindowTitle(T(232));
    cbIntTelCodes->setPlaceholderText(T(244));
    cbEuOnly->setText(T(242));
    FOkButton->setCaption(T(73));
    FCloseButton->setCaption(T(1));
    GBClientAcc->setTitle(T(226));
    labMobNum->setText(T(227));
    labEmail->setText(T(228));
    labAmount->setText(T(175));
    labCustID->setText(T(229));
    labHepText->setText(T(260));
    labCountryCode->setText(T(243));
    // Closing from inside the show would leave a modal loop that has not started yet; it closes as
    // soon as the loop runs instead.
    if (!LoadCountryList())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// If the fetch fails, the existing list is left alone and false is returned. If it succeeds, the
// list is replaced with no entry selected, the terminal's code fills the code field only when that
// field is empty, and the mobile number is cleared.
bool TF_EnterDeposit::LoadCountryList() {
    QStringList entries;
    if (!LoadIntTelCodes(Connection(), entries, UrlList().URL(QStringLiteral("INTTELCODES")),
                         cbEuOnly->isChecked())) {
        Dialogs::ShowMessage(windowTitle() + QStringLiteral(", ") + T(384) + T(395));
        return false;
    }
    cbIntTelCodes->clear();
    cbIntTelCodes->addItems(entries);
    cbIntTelCodes->setCurrentIndex(-1);
    if (edIntTelCode->text().isEmpty())
        edIntTelCode->setText(TermTelCode(Connection()));
    edMobNum->clear();
    return true;
}

void TF_EnterDeposit::CountryChosen() {
    edIntTelCode->setText(ExtractTelCode(cbIntTelCodes->currentText()));
    edMobNum->setFocus();
}

// The mobile number and the account exclude each other. Text in one disables and silvers the
// other; the account also disables the country list. OK needs an amount plus any client text. For
// example, amount "10" with account "AB1" gives client 3, so OK is enabled.
void TF_EnterDeposit::EditChanged(QLineEdit* edit) {
    if (edit == edMobNum) {
        const bool free = edMobNum->text().isEmpty();
        edCustID->setEnabled(free);
        PaintField(edCustID, free ? palette().color(QPalette::Base) : FieldSilver);
    } else if (edit == edCustID) {
        const bool free = edCustID->text().isEmpty();
        edMobNum->setEnabled(free);
        PaintField(edMobNum, free ? palette().color(QPalette::Base) : FieldSilver);
        cbIntTelCodes->setEnabled(free);
    }
    const int client = edMobNum->text().size() + edEmail->text().size() + edCustID->text().size();
    FOkButton->setEnabled(!edAmount->text().isEmpty() && client > 0);
}

// Lines are ordered BET_TYPE, DACMAIL, DACPHONE, DAC, AMOUNT, and only AMOUNT is always present.
// The code and number join with no separator: "44" and "123" give "DACPHONE=44123".
QStringList TF_EnterDeposit::DepositLines() const {
    QStringList lines{QStringLiteral("BET_TYPE=") + DepositBetType};
    if (!edEmail->text().isEmpty())
        lines << QStringLiteral("DACMAIL=") + edEmail->text();
    if (!edMobNum->text().isEmpty())
        lines << QStringLiteral("DACPHONE=") + edIntTelCode->text() + edMobNum->text();
    if (!edCustID->text().isEmpty())
        lines << QStringLiteral("DAC=") + edCustID->text();
    lines << QStringLiteral("AMOUNT=") + edAmount->text();
    return lines;
}

void TF_EnterDeposit::btnOkClick() {
    try {
        SendDeposit();
    } catch (const Exception& e) {
        // A reply the receipt cannot be made from leaves the inputs as typed, like any other failure.
        Dialogs::ShowMessage(e.Message());
    }
}

void TF_EnterDeposit::SendDeposit() {
    labDepositDone->clear();
    QStringList lines = DepositLines();
    const QString request = lines.join(u'\n');
    // The comparison excludes the RND line, which is appended afterwards. A zero FPendingRnd
    // counts as having no pending number.
    if (request != FPendingLines || FPendingRnd == 0) {
        FPendingLines = request;
        FPendingRnd = TCheckNumber().Key;
    }
    lines << QStringLiteral("RND=") + QString::number(FPendingRnd);
    THttpBaseConnection& connection = Connection();
    // A failed post keeps the pending number, so OK on the same inputs resends it.
    if (!connection.PostForm(UrlList().URL(QStringLiteral("PLACEDEPOSIT")), lines)) {
        Dialogs::Beep();
        Dialogs::ShowMessage(T(384) + QStringLiteral(", ") + T(385));
        return;
    }
    const TBaseStringList& reply = connection.ReplyList();
    // A missing or non-numeric ERRCODE defaults to 0 and counts as accepted.
    const int errCode = StrToIntDef(reply.Value(QStringLiteral("ERRCODE")), 0);
    if (errCode != 0) {
        const QString message = reply.Value(QStringLiteral("ErrMsg"));
        // An empty ErrMsg falls back to the generic text 384.
        Dialogs::ShowMessage(message.isEmpty() ? T(384) : message);
        return;
    }
    DepositAccepted();
}

void TF_EnterDeposit::DepositAccepted() {
    const TBaseStringList& reply = Connection().ReplyList();
    // A missing RECEIPT value gives receipt number 0.
    ReceiptNo = StrToIntDef(reply.Value(QStringLiteral("RECEIPT")), 0);
    {
        TUBDeposit deposit;
        deposit.ReadReceiptData(reply);
        TransDateTimeText = deposit.DateTimeText;
    }
    // Credited: whatever comes next is a new deposit with a number of its own.
    FPendingLines.clear();
    FPendingRnd = 0;
    // Printing and DoneText both read the edits, so both must run before the fields are cleared. A
    // print failure is only reported, and the credit stands.
    PrintReceipt();
    // The form empties for the next client: say what went in and what the account holds now, as the
    // server booked it, before the typed figures are gone.
    labDepositDone->setText(DoneText(reply));
    for (QLineEdit* edit : {edMobNum, edEmail, edCustID, edAmount})
        edit->clear();
    FOkButton->setEnabled(false);
}

QString TF_EnterDeposit::DoneText(const TBaseStringList& reply) const {
    const QString currency = Session().Currency + QLatin1Char(' ');
    TDFValueClass amount;
    // The booked AMOUNT is preferred, and the typed amount is used when the reply has none.
    amount.SetFromText(reply.Value(QStringLiteral("AMOUNT")).isEmpty() ? edAmount->text()
                                                                      : reply.Value(QStringLiteral("AMOUNT")));
    QString text = T(DepositDoneText) + QLatin1Char(' ') + currency + amount.AsText();
    const QString balanceText = reply.Value(QStringLiteral("BALANCE"));
    // The balance line is added only when the reply carries BALANCE.
    if (!balanceText.isEmpty()) {
        TDFValueClass balance;
        balance.SetFromText(balanceText);
        text += QLatin1Char('\n') + T(NewBalanceText) + QLatin1Char(' ') + currency + balance.AsText();
    }
    return text;
}

void TF_EnterDeposit::PrintReceipt() {
    TDepositReceipt receipt;
    receipt.DateTimeText = TransDateTimeText;
    receipt.AccountCaption = labCustID->text();
    // Without an account, the receipt shows the code and the number joined by a dash, for example
    // "44-123".
    receipt.Account = !edCustID->text().isEmpty()
                          ? edCustID->text()
                          : edIntTelCode->text() + QStringLiteral("-") + edMobNum->text();
    receipt.ReceiptNo = ReceiptNo;
    TDFValueClass amount;
    amount.SetFromText(edAmount->text());
    receipt.Amount = amount.Value;
    PrintOnReceiptPrinter(receipt);
}

// Only an accepted dialog copies code, number and amount back. The setText calls go through
// EditChanged like typing does.
void TF_EnterDeposit::btnNewACClick() {
    TF_OpenClientAC dialog(this);
    if (Dialogs::RunModal(dialog) != QDialog::Accepted)
        return;
    edIntTelCode->setText(dialog.edIntTelCode->text());
    edMobNum->setText(dialog.edMobNum->text());
    edAmount->setText(dialog.edAmount->text());
}

void TF_EnterDeposit::btnCloseClick() {
    reject();
}
