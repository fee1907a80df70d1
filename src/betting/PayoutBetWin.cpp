/*
 * Pays a winning bet in two server round trips. GETWIN looks up the receipt number and, when the
 * bet may be paid, fills in the amount and enables Payout; INSPAY then pays it. The design buttons
 * are built once, but the touch buttons covering them are created on each opening by FormShow and
 * deleted in done, so their presence marks an open dialog. The receipt field accepts only digits,
 * dots and backspace, and Enter in it runs the lookup. ReadWin disables Payout before each lookup,
 * and an answered payout disables it again.
 */
#include "betting/PayoutBetWin.h"

#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// GETWIN answers this code for a bet whose events have no result yet.
const QString NotSettledCode = QStringLiteral("2");
// ... and this one for a plain number that several counters of the shop have printed: the operator must
// be told to type the counter's number and a dot in front, not that there is no winning bet.
const QString SharedNumberCode = QStringLiteral("4");
// ... and this one for a settled bet that lost: the customer is to hear that, not that no bet was found.
const QString LostCode = QStringLiteral("3");
// This is the PAYSTATUS value for a bet whose win has already been paid.
const QString AlreadyPaid = QStringLiteral("1");

} // namespace

TF_PayoutBetWin::TF_PayoutBetWin(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Winning Bet Payout"));
    BuildControls();
}

TF_PayoutBetWin::~TF_PayoutBetWin() {
    FreeButtons();
}

void TF_PayoutBetWin::BuildControls() {
    auto makeLabel = [this](const char* name, const char* caption) {
        auto* label = new QLabel(QLatin1String(caption), this);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    auto makeButton = [this](const char* name, const char* caption, bool enabled,
                             void (TF_PayoutBetWin::*handler)()) {
        auto* button = new QPushButton(QLatin1String(caption), this);
        button->setObjectName(QLatin1String(name));
        button->setMinimumHeight(48);
        button->setEnabled(enabled);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    labReceiptNo = makeLabel("labReceiptNo", "Receipt Number:");
    labAmount = makeLabel("labAmount", "Amount:");
    edReceiptNo = new QLineEdit(this);
    edReceiptNo->setObjectName(QStringLiteral("edReceiptNo"));
    // The dialog screens this field's key presses in eventFilter.
    edReceiptNo->installEventFilter(this);
    // Every edit enables or disables the lookup buttons according to whether the field is empty.
    connect(edReceiptNo, &QLineEdit::textChanged, this, [this] { ReceiptChanged(); });
    edAmount = new QLineEdit(this);
    edAmount->setObjectName(QStringLiteral("edAmount"));
    edAmount->setReadOnly(true);
    edAmount->setEnabled(false);
    // Disabled only so that it cannot be typed into: the amount to hand over must read clearly.
    edAmount->setStyleSheet(QStringLiteral("QLineEdit { color: black; background: white; font-weight: bold; }"));
    // Receipt and Payout start disabled; ReceiptChanged and SetPayoutEnabled turn them on later.
    btnGetWin = makeButton("btnGetWin", "Receipt", false, &TF_PayoutBetWin::btnGetWinClick);
    btnOk = makeButton("btnOk", "Payout", false, &TF_PayoutBetWin::btnOkClick);
    btnCancel = makeButton("btnCancel", "Cancel", true, &TF_PayoutBetWin::btnCancelClick);

    auto* fields = new QGridLayout;
    fields->addWidget(labReceiptNo, 0, 0);
    fields->addWidget(edReceiptNo, 0, 1);
    fields->addWidget(labAmount, 1, 0);
    fields->addWidget(edAmount, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGetWin);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void TF_PayoutBetWin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The touch buttons exist only between FormShow and done, so FormShow runs once per opening
    // and not again when the open window is shown again.
    if (!FGetWinButton)
        FormShow();
}

void TF_PayoutBetWin::FormShow() {
    // These display texts replace the fixed English captions set in BuildControls.
    setWindowTitle(Texts().Text(174));
    labReceiptNo->setText(Texts().Text(38));
    labAmount->setText(Texts().Text(175));
    btnGetWin->setText(Texts().Text(170));
    btnOk->setText(Texts().Text(255));
    btnCancel->setText(Texts().Text(3));
    CoverButtons();
    edReceiptNo->setFocus();
}

void TF_PayoutBetWin::CoverButtons() {
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    FGetWinButton = new TTerminalButton(this, btnGetWin, colour, 170, false, true);
    FPayoutButton = new TTerminalButton(this, btnOk, colour, 255, false, true);
    FCancelButton = new TTerminalButton(this, btnCancel, colour, 3, false, true);
    FGetWinButton->setClick([this] { btnGetWinClick(); });
    FPayoutButton->setClick([this] { btnOkClick(); });
    FCancelButton->setClick([this] { btnCancelClick(); });
    // This puts the new Receipt cover button in step with the field, so it is enabled only when a
    // number has been typed.
    ReceiptChanged();
}

void TF_PayoutBetWin::FreeButtons() {
    delete FGetWinButton;
    delete FPayoutButton;
    delete FCancelButton;
    // Nulling the pointers lets both done and the destructor call this without deleting twice, and
    // lets showEvent build new buttons at the next opening.
    FGetWinButton = FPayoutButton = FCancelButton = nullptr;
}

void TF_PayoutBetWin::done(int result) {
    FreeButtons();
    QDialog::done(result);
}

void TF_PayoutBetWin::ReceiptChanged() {
    const bool any = !edReceiptNo->text().isEmpty();
    btnGetWin->setEnabled(any);
    // The cover button is checked for null because before FormShow and after done no cover exists.
    if (FGetWinButton)
        FGetWinButton->setEnabled(any);
}

void TF_PayoutBetWin::SetPayoutEnabled(bool enabled) {
    btnOk->setEnabled(enabled);
    if (FPayoutButton)
        FPayoutButton->setEnabled(enabled);
}

bool TF_PayoutBetWin::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the receipt field are screened; every other event takes the normal
    // route.
    if (watched != edReceiptNo || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A barcode scanner types the receipt number and Enter, so Enter asks for the win at once.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter is consumed even when the field is empty and the lookup is disabled.
        if (btnGetWin->isEnabled())
            btnGetWinClick();
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty())
        return false; // arrows and the like type nothing
    const QChar c = text[0];
    // Returning false lets the field take the key; a backspace arrives as the text \b.
    if (c.isDigit() || c == u'.' || c == u'\b')
        return false;
    // Any other typed character is refused with a beep and consumed.
    Dialogs::Beep();
    return true;
}

void TF_PayoutBetWin::btnGetWinClick() {
    GetWin(edReceiptNo->text());
}

void TF_PayoutBetWin::btnOkClick() {
    PayWin();
}

void TF_PayoutBetWin::btnCancelClick() {
    done(QDialog::Rejected);
}

void TF_PayoutBetWin::GetWin(const QString& receiptNo) {
    // Errors thrown during the lookup are shown as messages, so the dialog stays open for another
    // receipt.
    try {
        ReadWin(receiptNo);
    } catch (const Exception& e) {
        Dialogs::ShowMessage(QStringLiteral("ERROR: ") + e.Message());
    } catch (const std::exception& e) {
        Dialogs::ShowMessage(QStringLiteral("ERROR: ") + QString::fromLocal8Bit(e.what()));
    }
}

// Maps the raw ERRCODE text: "2" gives 399, "4" gives 428 and "3" gives 482, while any other text,
// such as "7" or a non-number, gives 173.
int TF_PayoutBetWin::RefusalText(const QString& errCode) {
    if (errCode == NotSettledCode)
        return 399;
    if (errCode == SharedNumberCode)
        return 428;
    if (errCode == LostCode)
        return LostBetText;
    return 173;
}

void TF_PayoutBetWin::ReadWin(const QString& receiptNo) {
    const QString url = UrlList().URL(QStringLiteral("GETWIN"));
    // Payout is disabled before asking, so a refused or unanswered lookup leaves no earlier bet
    // payable.
    SetPayoutEnabled(false);
    THttpBaseConnection& connection = Connection();
    // An unanswered post shows text 384 and leaves Payout disabled.
    if (!connection.PostFormWithQuery(url, QString(),
                                      {QStringLiteral("Type=1"), QStringLiteral("RECEIPT=") + receiptNo})) {
        Dialogs::ShowMessage(Texts().Text(384));
        return;
    }
    const TBaseStringList& reply = connection.ReplyList();
    const QString errText = reply.Value(QStringLiteral("ERRCODE"));
    bool numeric = false;
    const int errCode = errText.trimmed().toInt(&numeric);
    // Anything but a numeric zero is a refusal: "0" and " 0 " pass, while an empty or missing
    // ERRCODE does not.
    if (!numeric || errCode != 0) {
        Dialogs::ShowMessage(Texts().Text(RefusalText(errText)));
        return;
    }
    const QString betId = reply.Value(QStringLiteral("BETID"));
    // A bet id that reads as zero or below is reported with text 173.
    if (reply.IntValue(QStringLiteral("BETID")) <= 0) {
        Dialogs::ShowMessage(Texts().Text(173));
        return;
    }
    QString payStatus = reply.Value(QStringLiteral("PAYSTATUS"));
    // Without PAYSTATUS, the connection's status code as text takes its place in the already-paid
    // check.
    if (payStatus.isEmpty())
        payStatus = QString::number(connection.StatusCode());
    if (payStatus == AlreadyPaid) {
        Dialogs::ShowMessage(Texts().Text(216));
        return;
    }
    edReceiptNo->setText(receiptNo);
    // The bet id and the amount are kept for the payout that follows.
    PayBetId = betId;
    edAmount->setText(reply.Value(QStringLiteral("AMOUNT")));
    SetPayoutEnabled(true);
}

void TF_PayoutBetWin::PayWin() {
    const QString url = UrlList().URL(QStringLiteral("INSPAY"));
    setResult(0);
    THttpBaseConnection& connection = Connection();
    // A payout without a reply may or may not have been made; everything stays as it was so the
    // operator can send it again: the server answers this counter's repeat with the payout it made.
    if (!connection.PostFormWithQuery(
            url, QString(), {QStringLiteral("Type=2"), QStringLiteral("RECEIPT=") + edReceiptNo->text()})) {
        Dialogs::ShowMessage(Texts().Text(384));
        return;
    }
    // A nonzero PAYID means the payout was made: text 217 shows and both fields clear for the next
    // receipt. A zero PAYID shows text 424 and keeps the fields.
    if (connection.ReplyList().IntValue(QStringLiteral("PAYID")) != 0) {
        Dialogs::ShowMessage(Texts().Text(217));
        edReceiptNo->clear();
        edAmount->clear();
    } else {
        Dialogs::ShowMessage(Texts().Text(424));
    }
    // Payout needs a new lookup before it can be pressed again.
    SetPayoutEnabled(false);
}
