/*
 * Opens a client account through the server's OPENAC address, keyed by a phone number built from a
 * chosen country code, a user name, or an e-mail address. BuildControls creates the widgets and
 * wires each edit to a change handler that decides whether OK is enabled. The first show applies
 * the display texts and loads the country list, and a failed load closes the dialog. OK posts the
 * three fields and shows the message OpenAccountMessage picks for the reply's ERRCODE; on code 0
 * it prints a receipt and clears the entry fields for the next account.
 */
#include "accounts/OpenClientAC.h"

#include "accounts/AccountControls.h"
#include "accounts/AccountReceipts.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "phone/IntTeleCodes.h"
#include "platform/Convert.h"
#include "platform/DateTimeText.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/RegistryTermApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace AccountForms;

namespace {

constexpr int MinPhoneLength = 5;
constexpr int MinUserNameLength = 5;
constexpr int MinEmailLength = 7;
// A name cut from an e-mail address stays below the 20-character limit BuildControls puts on
// edUserName.
constexpr int MaxDerivedUserName = 19;

} // namespace

// Known codes map to fixed display texts, with -220 and -500 sharing one; any other code shows the
// reply's own ERRMSG as sent.
QString OpenAccountMessage(int errCode, const QString& errMsg) {
    switch (errCode) {
    case 0:
        return T(246);
    case -3:
        return T(234);
    case -205:
        return T(237);
    case -220:
    case -500:
        return T(247);
    case -501:
        return T(235);
    case -7000:
        return T(238);
    case -7032:
        return T(239);
    default:
        return errMsg;
    }
}

// The terminal buttons cover btnOk and btnClose and take over their clicks; FormShow later sets
// their captions, so both must exist before the first show.
TF_OpenClientAC::TF_OpenClientAC(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_OpenClientAC"));
    setWindowTitle(QStringLiteral("Open Client Account"));
    BuildControls();
    FOkButton = CoverButton(this, btnOk, 73, [this] { btnOkClick(); });
    FCloseButton = CoverButton(this, btnClose, 3, [this] { btnCloseClick(); });
}

TF_OpenClientAC::~TF_OpenClientAC() = default;

void TF_OpenClientAC::BuildControls() {
    memHelp = Make<QPlainTextEdit>(this, "memHelp", QStringLiteral("Help text for AC"));
    memHelp->setReadOnly(true);
    QFont helpFont(QStringLiteral("Arial"));
    memHelp->setFont(helpFont);
    QPalette helpPalette = memHelp->palette();
    helpPalette.setColor(QPalette::Text, QColor(0, 0, 128));
    memHelp->setPalette(helpPalette);
    cbEuOnly = Make<QCheckBox>(this, "cbEuOnly", QStringLiteral("Europe Only"));
    cbEuOnly->setChecked(true);
    cbTeleCodes = Make<QComboBox>(this, "cbTeleCodes");
    cbTeleCodes->setPlaceholderText(QStringLiteral("Select country code"));
    labIntPhoneCode = Make<QLabel>(this, "labIntPhoneCode", QStringLiteral("Country Code"));
    labNumber = Make<QLabel>(this, "labNumber", QStringLiteral("Number"));
    edIntTelCode = Make<QLineEdit>(this, "edIntTelCode");
    // The code field is never typed into: LoadCountryList fills it with the terminal's own code,
    // and CountryChosen overwrites it with the chosen country's code.
    edIntTelCode->setEnabled(false);
    PaintField(edIntTelCode, FieldOffColour);
    labMobNum = Make<QLabel>(this, "labMobNum", QStringLiteral("Mobile Number: "));
    edMobNum = Make<QLineEdit>(this, "edMobNum");
    labEmail = Make<QLabel>(this, "labEmail", QStringLiteral("EMail Address: "));
    edEmail = Make<QLineEdit>(this, "edEmail");
    labUserName = Make<QLabel>(this, "labUserName", QStringLiteral("User Name: "));
    edUserName = Make<QLineEdit>(this, "edUserName");
    edUserName->setMaxLength(20);
    labAmount = Make<QLabel>(this, "labAmount");
    edAmount = Make<QLineEdit>(this, "edAmount");
    labAmount->hide();
    edAmount->hide();
    btnOk = Make<QPushButton>(this, "btnOk", QStringLiteral("OK"));
    btnOk->setEnabled(false);
    btnClose = Make<QPushButton>(this, "btnClose", QStringLiteral("Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(cbEuOnly, 0, 0);
    grid->addWidget(cbTeleCodes, 0, 1, 1, 2);
    grid->addWidget(labIntPhoneCode, 1, 1);
    grid->addWidget(labNumber, 1, 2);
    grid->addWidget(labMobNum, 2, 0);
    grid->addWidget(edIntTelCode, 2, 1);
    grid->addWidget(edMobNum, 2, 2);
    grid->addWidget(labUserName, 3, 0);
    grid->addWidget(edUserName, 3, 1, 1, 2);
    grid->addWidget(labEmail, 4, 0);
    grid->addWidget(edEmail, 4, 1, 1, 2);
    grid->addWidget(labAmount, 5, 0);
    grid->addWidget(edAmount, 5, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(memHelp);
    column->addLayout(grid);
    column->addLayout(buttons);

    new TKeyFilter(edMobNum, &DigitsAndDot, false);
    connect(edMobNum, &QLineEdit::textChanged, this, [this] { MobileChanged(); });
    connect(edUserName, &QLineEdit::textChanged, this, [this] { UserNameChanged(); });
    connect(edEmail, &QLineEdit::textChanged, this, [this] { EmailChanged(); });
    // The choice is saved to the settings before the list is reloaded, so FormShow restores it
    // next time; a failed reload closes the dialog.
    connect(cbEuOnly, &QCheckBox::clicked, this, [this](bool checked) {
        TermSettings().SetTeleAreaIntl(checked);
        if (!LoadCountryList())
            reject();
    });
    connect(cbTeleCodes, &QComboBox::activated, this, [this] { CountryChosen(); });
    new TCountryListKeys(cbTeleCodes, [this] { CountryChosen(); });
}

// std::exchange returns the old flag, so FormShow runs on the first show only.
void TF_OpenClientAC::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!std::exchange(FShown, true))
        FormShow();
}

void TF_OpenClientAC::FormShow() {
    setWindowTitle(T(241));
    cbTeleCodes->setPlaceholderText(T(244));
    cbEuOnly->setText(T(242));
    labIntPhoneCode->setText(T(243));
    labNumber->setText(T(249));
    labMobNum->setText(T(227));
    labUserName->setText(T(47));
    labEmail->setText(T(228));
    labAmount->setText(T(182));
    FOkButton->setCaption(T(73));
    FCloseButton->setCaption(T(1));
    memHelp->setPlainText(T(352));
    cbEuOnly->setChecked(TermSettings().TeleAreaIntl());
    // The rejection is queued, so the dialog closes after the show event has finished rather than
    // inside it.
    if (!LoadCountryList())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// On failure the combo box keeps its old entries. On success no entry is selected, which brings
// back the placeholder, and the code field falls back to the terminal's own code.
bool TF_OpenClientAC::LoadCountryList() {
    QStringList entries;
    if (!LoadIntTelCodes(Connection(), entries, UrlList().URL(QStringLiteral("INTTELCODES")),
                         cbEuOnly->isChecked())) {
        Dialogs::ShowMessage(windowTitle() + QStringLiteral(", ") + T(384) + T(395));
        return false;
    }
    cbTeleCodes->clear();
    cbTeleCodes->addItems(entries);
    cbTeleCodes->setCurrentIndex(-1);
    edIntTelCode->setText(TermTelCode(Connection()));
    return true;
}

void TF_OpenClientAC::CountryChosen() {
    edIntTelCode->setText(ExtractTelCode(cbTeleCodes->currentText()));
    edMobNum->setEnabled(true);
    PaintFieldNormal(edMobNum);
    edMobNum->setFocus();
}

// For example "12345" enables OK and sets PhoneEntered, while "1234" disables OK even when a long
// enough user name was typed earlier.
void TF_OpenClientAC::MobileChanged() {
    PhoneEntered = edMobNum->text().size() >= MinPhoneLength;
    FOkButton->setEnabled(PhoneEntered);
}

void TF_OpenClientAC::UserNameChanged() {
    FOkButton->setEnabled(edUserName->text().size() >= MinUserNameLength || PhoneEntered);
}

void TF_OpenClientAC::EmailChanged() {
    const QString address = edEmail->text();
    if (address.size() < MinEmailLength || !address.contains(u'@') || PhoneEntered)
        return;
    // Without a phone the account needs a name, and the address already holds one.
    edUserName->setText(address.left(address.indexOf(u'@')).left(MaxDerivedUserName));
    FOkButton->setEnabled(edUserName->text().size() >= MinUserNameLength);
}

void TF_OpenClientAC::btnOkClick() {
    OpenAccount();
}

void TF_OpenClientAC::btnCloseClick() {
    reject();
}

void TF_OpenClientAC::OpenAccount() {
    // An empty number leaves PhoneText empty, so a country code on its own is never sent.
    PhoneText =
        edMobNum->text().isEmpty() ? QString() : edIntTelCode->text().trimmed() + edMobNum->text().trimmed();
    const QString userName = edUserName->text().trimmed();
    THttpBaseConnection& connection = Connection();
    if (!connection.PostForm(UrlList().URL(QStringLiteral("OPENAC")),
                             {QStringLiteral("data2=") + PhoneText, QStringLiteral("data3=") + userName,
                              QStringLiteral("data4=") + edEmail->text().trimmed()})) {
        Dialogs::ShowMessage(T(384));
        reject();
        return;
    }
    const TBaseStringList& reply = connection.ReplyList();
    // When no name was given, the server's USERNAME fills the field, so the receipt prints it.
    if (userName.isEmpty())
        edUserName->setText(reply.Value(QStringLiteral("USERNAME")));
    // An ERRCODE that is absent or not a number counts as 0 and is handled as an opened account.
    const int errCode = StrToIntDef(reply.Value(QStringLiteral("ERRCODE")), 0);
    Dialogs::ShowMessage(OpenAccountMessage(errCode, reply.Value(QStringLiteral("ERRMSG"))));
    if (errCode == 0)
        AccountOpened();
}

void TF_OpenClientAC::AccountOpened() {
    edIntTelCode->setText(TermTelCode(Connection()));
    TNewAccountReceipt receipt;
    receipt.DateTimeText = DateTimeText(QDateTime::currentDateTime());
    receipt.Phone = PhoneText;
    receipt.UserName = edUserName->text();
    receipt.Email = edEmail->text();
    PrintOnReceiptPrinter(receipt);
    // Each clear fires its change handler. Clearing the mobile number first resets PhoneEntered,
    // so the user-name handler then also leaves OK disabled for the next account.
    for (QLineEdit* edit : {edMobNum, edUserName, edEmail})
        edit->clear();
}
