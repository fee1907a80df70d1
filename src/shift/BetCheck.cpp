/*
 * Runs the bet check dialog: a receipt number is posted to the BETCHECK URL, the reply is shown as
 * text, and the reply's status switches paying and cancelling on or off. Pay hands the receipt to
 * the payout dialog, while cancel and reprint go through their own request objects. A successful
 * pay or cancel checks the receipt again, so the view follows the server. On show the Qt buttons
 * are covered by terminal buttons, both sets are enabled together, and the covers are freed when
 * the dialog closes.
 */
#include "shift/BetCheck.h"

#include "betting/PayoutBetWin.h"
#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"
#include "shift/DuplicateReceipt.h"
#include "shift/ShiftFeatures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString T(int n) {
    return Texts().Text(n);
}

// Reads the i-th value of a key from a reply; the items of a bet use i from 1 to ITEM_COUNT.
QString Value(const TBaseStringList& reply, const char* key, int i = 0) {
    return reply.Value(QLatin1String(key), i);
}

// Shows the server's ERRMSG when there is one, else a fixed text.
void ShowRefusal(const TBaseStringList& reply) {
    const QString message = reply.Value(QStringLiteral("ERRMSG"));
    Dialogs::ShowMessage(message.isEmpty() ? T(173) : message);
}

} // namespace

TF_BetCheck::TF_BetCheck(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Bet Check"));
    BuildControls();
}

TF_BetCheck::~TF_BetCheck() {
    FreeButtons();
}

void TF_BetCheck::BuildControls() {
    // Each button calls its handler directly; the terminal button that later covers it calls the
    // same handler.
    auto button = [this](const char* name, const char* caption, void (TF_BetCheck::*handler)()) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(48);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    auto* labReceiptNo = new QLabel(QStringLiteral("Receipt Number:"), this);
    labReceiptNo->setObjectName(QStringLiteral("labReceiptNo"));
    edReceiptNo = new QLineEdit(this);
    edReceiptNo->setObjectName(QStringLiteral("edReceiptNo"));
    // The filter below sees every key press in the receipt field before the field does.
    edReceiptNo->installEventFilter(this);
    memBet = new QPlainTextEdit(this);
    memBet->setObjectName(QStringLiteral("memBet"));
    memBet->setReadOnly(true);
    labReason = new QLabel(QStringLiteral("Reason:"), this);
    labReason->setObjectName(QStringLiteral("labReason"));
    edReason = new QLineEdit(this);
    edReason->setObjectName(QStringLiteral("edReason"));
    btnCheck = button("btnCheck", "Check", &TF_BetCheck::btnCheckClick);
    btnPay = button("btnPay", "Pay", &TF_BetCheck::btnPayClick);
    btnCancelBet = button("btnCancelBet", "Cancel Bet", &TF_BetCheck::btnCancelBetClick);
    btnReprint = button("btnReprint", "Reprint", &TF_BetCheck::btnReprintClick);
    btnClose = button("btnClose", "Close", &TF_BetCheck::btnCloseClick);
    // Enabled only for a checked bet; a button that starts enabled stays so once covered.
    btnPay->setEnabled(false);
    btnCancelBet->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addWidget(labReceiptNo);
    top->addWidget(edReceiptNo, 1);
    top->addWidget(btnCheck);
    auto* reason = new QHBoxLayout;
    reason->addWidget(labReason);
    reason->addWidget(edReason, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnPay, btnCancelBet, btnReprint, btnClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(memBet, 1);
    layout->addLayout(reason);
    layout->addLayout(buttons);
    resize(640, 560);
}

// FButtons[0] is null before the first show and again after done(), so texts and covers are set up
// anew each time a closed dialog is shown again.
void TF_BetCheck::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!FButtons[0])
        FormShow();
}

// The covers must exist before the visibility and enable calls below, which index FButtons.
void TF_BetCheck::FormShow() {
    setWindowTitle(T(556));
    findChild<QLabel*>(QStringLiteral("labReceiptNo"))->setText(T(38));
    labReason->setText(T(577));
    btnCheck->setText(T(557));
    btnPay->setText(T(561));
    btnCancelBet->setText(T(558));
    btnReprint->setText(T(559));
    btnClose->setText(T(8));
    CoverButtons();
    // Cancel with its reason field, and reprint, appear only when the server sent their feature
    // with value 0.
    const bool cancelOffered = TermSettings().IsFeatureOffered(ShiftFeature::Cancel);
    FButtons[2]->setVisible(cancelOffered);
    labReason->setVisible(cancelOffered);
    edReason->setVisible(cancelOffered);
    FButtons[3]->setVisible(TermSettings().IsFeatureOffered(ShiftFeature::Reprint));
    SetBetButtons(false, false);
    edReceiptNo->setFocus();
    // A receipt set in FStartReceipt beforehand is filled in and checked at once.
    if (!FStartReceipt.isEmpty()) {
        edReceiptNo->setText(FStartReceipt);
        Check(FStartReceipt);
    }
}

// The three arrays run in parallel: index i gives the covered button, its handler and its text
// number, so FButtons[1] is Pay, [2] Cancel Bet and [3] Reprint, as SetBetButtons and FormShow
// expect.
void TF_BetCheck::CoverButtons() {
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    QPushButton* sources[] = {btnCheck, btnPay, btnCancelBet, btnReprint, btnClose};
    void (TF_BetCheck::*handlers[])() = {&TF_BetCheck::btnCheckClick, &TF_BetCheck::btnPayClick,
                                         &TF_BetCheck::btnCancelBetClick, &TF_BetCheck::btnReprintClick,
                                         &TF_BetCheck::btnCloseClick};
    const int texts[] = {557, 561, 558, 559, 8};
    for (int i = 0; i < 5; ++i) {
        FButtons[i] = new TTerminalButton(this, sources[i], colour, texts[i], false, true);
        FButtons[i]->setClick([this, handler = handlers[i]] { (this->*handler)(); });
    }
}

// Nulls each pointer after deleting it, so the destructor after done() deletes nothing twice and
// showEvent sees FButtons[0] as null.
void TF_BetCheck::FreeButtons() {
    for (TTerminalButton*& b : FButtons) {
        delete b;
        b = nullptr;
    }
}

void TF_BetCheck::done(int result) {
    FreeButtons();
    QDialog::done(result);
}

bool TF_BetCheck::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the receipt field are handled here; everything else goes to QDialog.
    if (watched != edReceiptNo || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A scanner ends the number with Enter, which checks it at once.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        btnCheckClick();
        return true;
    }
    const QString text = key->text();
    // Digits, '.', backspace and keys without text such as arrows pass through to the field; any
    // other character, such as 'A', beeps and is dropped.
    if (text.isEmpty() || text[0].isDigit() || text[0] == u'.' || text[0] == u'\b')
        return false;
    Dialogs::Beep();
    return true;
}

// The Qt buttons and their covers are always set to the same state.
void TF_BetCheck::SetBetButtons(bool open, bool payable) {
    btnPay->setEnabled(payable);
    btnCancelBet->setEnabled(open);
    FButtons[1]->setEnabled(payable);
    FButtons[2]->setEnabled(open);
}

void TF_BetCheck::btnCheckClick() {
    if (!edReceiptNo->text().trimmed().isEmpty())
        Check(edReceiptNo->text().trimmed());
}

// The receipt is taken by value: it may be FChecked itself, which is cleared first.
void TF_BetCheck::Check(QString receipt) {
    // Clearing first means a failed or refused check leaves no receipt to pay or cancel, and both
    // bet buttons off.
    FChecked.clear();
    memBet->clear();
    SetBetButtons(false, false);
    THttpBaseConnection& connection = Connection();
    if (!connection.PostForm(UrlList().URL(QStringLiteral("BETCHECK")), {QStringLiteral("RECEIPT=") + receipt})) {
        Dialogs::ShowMessage(T(384));
        return;
    }
    const TBaseStringList& reply = connection.ReplyList();
    // A reply without ERRCODE counts as error 114, so only an explicit 0 shows the bet.
    if (StrToIntDef(reply.Value(QStringLiteral("ERRCODE")), 114) != 0)
        return ShowRefusal(reply);
    // The receipt number is taken from the reply, not from what was typed.
    FChecked = Value(reply, "RECEIPT");
    ShowBet();
}

void TF_BetCheck::ShowBet() {
    // Reads the reply still held by the shared connection, so it must run straight after the
    // request in Check.
    const TBaseStringList& reply = Connection().ReplyList();
    const QString status = Value(reply, "BETSTATUS");
    QStringList lines;
    lines << T(38) + u' ' + FChecked << T(565) + u' ' + Value(reply, "PLACEDAT") << T(566) + u' ' + Value(reply, "TERMINAL")
          << T(572) + u' ' + status;
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    // Each item line joins the i-th EVENTCODE, TITLE, SELECTION, ODDS and RESULT as "code title:
    // selection @ odds - result".
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2: %3 @ %4 - %5")
                     .arg(Value(reply, "EVENTCODE", i), Value(reply, "TITLE", i), Value(reply, "SELECTION", i),
                          Value(reply, "ODDS", i), Value(reply, "RESULT", i));
    lines << T(567) + u' ' + Value(reply, "STAKE") << T(568) + u' ' + Value(reply, "POTWIN")
          << T(569) + u' ' + Value(reply, "WIN") << (Value(reply, "PAID") == QLatin1String("1") ? T(570) : T(571));
    memBet->setPlainText(lines.join(u'\n'));
    // Cancel is enabled only for an open bet and Pay only for a won or void one; any other status,
    // such as lost, leaves both off.
    SetBetButtons(status == QLatin1String("open"),
                  status == QLatin1String("won") || status == QLatin1String("void"));
}

void TF_BetCheck::btnPayClick() {
    if (FChecked.isEmpty())
        return;
    // The payout dialog is filled in and its win fetched before it is shown; afterwards the
    // receipt is checked again so the buttons follow the new status.
    TF_PayoutBetWin payout(this);
    payout.edReceiptNo->setText(FChecked);
    payout.btnGetWinClick();
    Dialogs::RunModal(payout);
    Check(FChecked);
}

void TF_BetCheck::btnCancelBetClick() {
    if (FChecked.isEmpty() || !Dialogs::Confirm(T(578)))
        return;
    // Three outcomes are handled: failed, refused with an optional server message, or accepted,
    // where the reply's AMOUNT is shown.
    const auto result = FCancelRequest.Send(
        {QStringLiteral("RECEIPT=") + FChecked, QStringLiteral("REASON=") + edReason->text().trimmed()});
    if (result == TSafeRequest::TResult::Failed)
        return Dialogs::ShowMessage(T(384));
    if (result == TSafeRequest::TResult::Refused)
        return Dialogs::ShowMessage(FCancelRequest.Message().isEmpty() ? T(384) : FCancelRequest.Message());
    Dialogs::ShowMessage(T(562) + u' ' + FCancelRequest.Reply().Value(QStringLiteral("AMOUNT")));
    // The reason is cleared only after success, so a refused cancel keeps it for another try.
    edReason->clear();
    Check(FChecked);
}

void TF_BetCheck::btnReprintClick() {
    // Without a checked receipt the counter's last receipt is printed again.
    const auto result = FReprintRequest.Send({QStringLiteral("RECEIPT=") + FChecked});
    if (result == TSafeRequest::TResult::Failed)
        return Dialogs::ShowMessage(T(384));
    if (result == TSafeRequest::TResult::Refused)
        return Dialogs::ShowMessage(FReprintRequest.Message().isEmpty() ? T(384) : FReprintRequest.Message());
    // The reply is turned into a duplicate receipt and printed on the receipt printer.
    PrintOnReceiptPrinter(TDuplicateReceipt::Read(FReprintRequest.Reply()));
}

void TF_BetCheck::btnCloseClick() {
    // Goes through done(), which frees the covers before the dialog closes.
    done(QDialog::Rejected);
}
