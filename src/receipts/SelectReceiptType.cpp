/*
 * Lets the counter choose between a printed receipt and an SMS receipt for one bet, and asks the
 * server to send the SMS when that is chosen. The constructor builds the widgets with English
 * placeholder captions and wires their signals. The first show reads the printer settings, creates
 * the terminal OK button, picks the starting item, puts in the downloaded captions and loads the
 * country list. After that, SetMode, CountryChosen and MobileChanged keep MobileText and the
 * enabled state of btnOk in step with the chosen item, the country code and the typed number.
 * btnOkClick accepts at once for print, and for SMS only after SendSms reports success.
 */
#include "receipts/SelectReceiptType.h"

#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "phone/IntTeleCodes.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Looks up a numbered display text in the installed text store, so every caption here follows the
// downloaded texts.
QString T(int n) {
    return Texts().Text(n);
}

// The light grey of fields that take no input while a printed receipt is chosen.
const QColor FieldOffColour(237, 237, 237);

// The constructor arguments come before the parent, as Qt widget constructors expect (text, then
// parent). The parent owns the widget, so it is deleted with the dialog.
template <class W, class... A> W* Make(QWidget* parent, const char* name, A&&... args) {
    auto* w = new W(std::forward<A>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Both Base and Button are set, so one call greys or restores the line edit and the combo box
// alike. When on, the colours come from the application palette.
void SetFieldColour(QWidget* field, bool on) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, on ? QApplication::palette().color(QPalette::Base) : FieldOffColour);
    palette.setColor(QPalette::Button, on ? QApplication::palette().color(QPalette::Button) : FieldOffColour);
    field->setPalette(palette);
}

} // namespace

// btnOkDesign only gives the OK button its place and size here. It starts disabled, and FormShow
// passes it to the TTerminalButton that is actually clicked.
TF_SelectReceiptType::TF_SelectReceiptType(const QString& betIdText, QWidget* owner)
    : QDialog(owner), BetIdText(betIdText) {
    setObjectName(QStringLiteral("F_SelectReceiptType"));
    setWindowTitle(QStringLiteral("Receipt"));
    auto* column = new QVBoxLayout(this);

    rgSelectType =
        Make<QGroupBox>(this, "rgSelectType", QStringLiteral("  Select SMS-Receipt or Print Receipt  "));
    auto* items = new QHBoxLayout(rgSelectType);
    rbPrint = Make<QRadioButton>(rgSelectType, "rbPrint", QStringLiteral("Print Receipt"));
    rbSms = Make<QRadioButton>(rgSelectType, "rbSms", QStringLiteral("Send SMS"));
    // These ids are the values that SelectedItem returns and SelectItem takes. FormShow compares
    // them with the stored receipt type.
    FItems = new QButtonGroup(this);
    FItems->addButton(rbPrint, ItemPrint);
    FItems->addButton(rbSms, ItemSms);
    items->addWidget(rbPrint);
    items->addWidget(rbSms);
    column->addWidget(rgSelectType);

    panMobNumber = Make<QWidget>(this, "panMobNumber");
    auto* grid = new QGridLayout(panMobNumber);
    cbEuOnly = Make<QCheckBox>(panMobNumber, "cbEuOnly", QStringLiteral("Europe Only"));
    // Europe only is the default. FormShow replaces it with the stored choice only when a printer
    // type is selected.
    cbEuOnly->setChecked(true);
    cbIntTelCodes = Make<QComboBox>(panMobNumber, "cbIntTelCodes");
    cbIntTelCodes->setPlaceholderText(QStringLiteral("Change Country Code"));
    labCountryCode = Make<QLabel>(panMobNumber, "labCountryCode", QStringLiteral("Country Code: "));
    edIntTelCode = Make<QLineEdit>(panMobNumber, "edIntTelCode");
    // The code is filled only by LoadCountryList or by choosing a country, never by typing.
    edIntTelCode->setReadOnly(true);
    labMobNum = Make<QLabel>(panMobNumber, "labMobNum", QStringLiteral("Mobile Number: "));
    edMobNum = Make<QLineEdit>(panMobNumber, "edMobNum");
    grid->addWidget(cbEuOnly, 0, 0);
    grid->addWidget(cbIntTelCodes, 0, 1);
    grid->addWidget(labCountryCode, 1, 0);
    grid->addWidget(edIntTelCode, 1, 1);
    grid->addWidget(labMobNum, 2, 0);
    grid->addWidget(edMobNum, 2, 1);
    column->addWidget(panMobNumber);

    btnOkDesign = Make<QPushButton>(this, "btnOkDesign", QStringLiteral("OK"));
    btnOkDesign->setEnabled(false);
    btnOkDesign->setMinimumSize(TTerminalButton::DefaultWidth, TTerminalButton::DefaultHeight);
    column->addWidget(btnOkDesign, 0, Qt::AlignHCenter);

    // idToggled fires for the button going off as well as the one coming on. Acting only on the
    // one coming on makes SetMode run once per change.
    connect(FItems, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            SetMode(id);
    });
    // clicked fires only on user action, not on setChecked. The stored scope is therefore written
    // only when the operator changes it, and the list is then reloaded for that scope.
    connect(cbEuOnly, &QCheckBox::clicked, this, [this](bool checked) {
        TermSettings().SetTeleAreaIntl(checked);
        LoadCountryList();
    });
    connect(cbIntTelCodes, &QComboBox::activated, this, [this] { CountryChosen(); });
    // Gives TCountryListKeys the combo box and the same CountryChosen callback that activation
    // uses. No pointer to it is kept here.
    new TCountryListKeys(cbIntTelCodes, [this] { CountryChosen(); });
    connect(edMobNum, &QLineEdit::textChanged, this, [this] { MobileChanged(); });
    // Lets eventFilter decide which keys reach the number field.
    edMobNum->installEventFilter(this);
}

TF_SelectReceiptType::~TF_SelectReceiptType() = default;

// The dialog lives on the stack for one modal run, and the answer depends only on FSmsSent.
// Closing the window, or pressing OK with print chosen, both return true.
bool TF_SelectReceiptType::ChooseReceipt(const QString& betIdText, QWidget* owner) {
    TF_SelectReceiptType dialog(betIdText, owner);
    Dialogs::RunModal(dialog);
    return !dialog.SmsSent();
}

// Returns -1 while no button is checked, which matches neither item.
int TF_SelectReceiptType::SelectedItem() const {
    return FItems->checkedId();
}

// An id with no button is ignored. Checking a button fires idToggled, which runs SetMode.
void TF_SelectReceiptType::SelectItem(int item) {
    QAbstractButton* button = FItems->button(item);
    if (button)
        button->setChecked(true);
}

// FormShow runs only on the first show, so showing the dialog again keeps what the operator had
// set.
void TF_SelectReceiptType::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TF_SelectReceiptType::FormShow() {
    // The printer settings are read at first show and kept for the life of the dialog.
    FPrinterCfg = std::make_unique<TRegistryPrinterCfg>(ApplicationName());
    // btnOk exists only from here on, which is why SetMode and MobileChanged test it for null.
    btnOk = new TTerminalButton(this, btnOkDesign, TAppTextStrings::ColourFromRef(Texts().ButtonTextColour()),
                                73, false, true);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setCaption(T(73));
    btnOk->setClick([this] { btnOkClick(); });
    btnOk->setEnabled(false);

    // Without a selected printer type the dialog is fixed on SMS: the group is disabled, and
    // neither the stored receipt type nor the Europe-only choice is read.
    PrinterTypeSelected = FPrinterCfg->PrnTypeSelected();
    int item = ItemSms;
    if (PrinterTypeSelected) {
        // Any stored type other than ItemSms gives print. For example, a stored 0 or an unknown 7
        // both select ItemPrint.
        item = TermSettings().ReceiptType() == ItemSms ? ItemSms : ItemPrint;
        cbEuOnly->setChecked(TermSettings().TeleAreaIntl());
    }
    rgSelectType->setEnabled(PrinterTypeSelected);
    // The mode follows a change of item; it is set here too when the item was selected already.
    const bool changes = SelectedItem() != item;
    SelectItem(item);
    if (!changes)
        SetMode(item);
    SetCaptions();
    // Loaded after the mode is set, so the MobileChanged call at its end sees the final item.
    LoadCountryList();
}

void TF_SelectReceiptType::SetCaptions() {
    setWindowTitle(T(345));
    rgSelectType->setTitle(QStringLiteral("  ") + T(330) + QStringLiteral("  "));
    rbPrint->setText(T(335));
    rbSms->setText(T(332));
    cbEuOnly->setText(T(242));
    cbIntTelCodes->setPlaceholderText(T(244));
    labCountryCode->setText(T(243));
    labMobNum->setText(T(227));
}

// Choosing SMS clears the number and disables OK until MobileChanged sees enough digits. Clearing
// a non-empty number also fires textChanged, which refreshes MobileText. Choosing print enables OK
// at once and moves focus to it.
void TF_SelectReceiptType::SetMode(int item) {
    const bool sms = item == ItemSms;
    panMobNumber->setEnabled(sms);
    SetFieldColour(edMobNum, sms);
    SetFieldColour(cbIntTelCodes, sms);
    if (sms) {
        edMobNum->clear();
        if (btnOk)
            btnOk->setEnabled(false);
        return;
    }
    if (btnOk) {
        btnOk->setEnabled(true);
        btnOk->setFocus();
    }
}

// Fetches the country entries from INTTELCODES, limited by the Europe-only box. If that fails, it
// shows text 384 and falls back to print when a printer exists; without a printer it stays on SMS
// with the old list.
void TF_SelectReceiptType::LoadCountryList() {
    QStringList entries;
    if (!LoadIntTelCodes(Connection(), entries, UrlList().URL(QStringLiteral("INTTELCODES")),
                         cbEuOnly->isChecked())) {
        Dialogs::ShowMessage(T(384));
        if (PrinterTypeSelected)
            SelectItem(ItemPrint);
        return;
    }
    cbIntTelCodes->clear();
    cbIntTelCodes->addItems(entries);
    // Index -1 shows the placeholder instead of preselecting the first country.
    cbIntTelCodes->setCurrentIndex(-1);
    // The terminal's own code is shown until a country is chosen, and MobileChanged then puts it
    // into MobileText.
    edIntTelCode->setText(TermTelCode(Connection()));
    MobileChanged();
}

void TF_SelectReceiptType::CountryChosen() {
    // The code is taken from the text of the chosen entry and replaces the terminal's default
    // code.
    edIntTelCode->setText(ExtractTelCode(cbIntTelCodes->currentText()));
    // A country chosen after the number was typed must reach the number that is sent.
    MobileChanged();
    edMobNum->setFocus();
}

// Rebuilt on every change to the number or the code. For example, a code field of 44 and the
// number 7700900123 give 447700900123. For SMS, OK is enabled only when the number alone has more
// than five characters; the code does not count.
void TF_SelectReceiptType::MobileChanged() {
    MobileText = edIntTelCode->text() + edMobNum->text();
    if (btnOk && SelectedItem() == ItemSms)
        btnOk->setEnabled(edMobNum->text().size() > 5);
}

// Only key presses in the number field are filtered; everything else goes to QDialog.
bool TF_SelectReceiptType::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edMobNum || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.isEmpty())
        return false; // arrows and the like type nothing
    const QChar c = text[0];
    // Digits, a dot and backspace reach the field. Any other typed character is eaten with a beep.
    if (c.isDigit() || c == u'.' || c == u'\b')
        return false;
    Dialogs::Beep();
    return true;
}

// With print chosen, OK just closes the dialog and the caller prints. With SMS, the dialog closes
// only when the server reports success; otherwise it stays open for another try.
void TF_SelectReceiptType::btnOkClick() {
    if (SelectedItem() != ItemSms) {
        accept();
        return;
    }
    if (SendSms()) {
        Dialogs::ShowMessage(T(338));
        accept();
        return;
    }
    // A request that got no reply carries no message of the server's; say what happened instead.
    Dialogs::ShowMessage(SmsMessage.isEmpty() ? T(384) : SmsMessage);
}

// Posts the bet id and MobileText to SMSRECEIPT and takes the outcome from the reply list. A
// non-zero SMSSTATUS means sent; a missing or non-numeric status reads as 0, so it counts as not
// sent.
bool TF_SelectReceiptType::SendSms() {
    THttpBaseConnection& connection = Connection();
    connection.PostForm(UrlList().URL(QStringLiteral("SMSRECEIPT")),
                        {QStringLiteral("bid=") + BetIdText, QStringLiteral("mob=") + MobileText});
    SmsMessage = connection.ReplyList().Values(QStringLiteral("SMSMSG"));
    FSmsSent = StrToIntDef(connection.ReplyList().Values(QStringLiteral("SMSSTATUS")), 0) != 0;
    return FSmsSent;
}
