/*
 * Runs a client-account payout in two steps against the server over the shared connection. On
 * first show the dialog reads PAYOUTPARAMS for the minimum reason length and the receipt code
 * length, then loads the payout page into the embedded view; a failed read shows the error and
 * closes the dialog through Timer1. Submitting the 8-character request code posts REQUESTPAYOUT,
 * and its REQSTATUS decides whether the payout completes at once, waits for a receipt code, may
 * instead be forced with a written reason, or is turned down. Completion posts EFFECTPAYOUT with
 * the WID that ShowAmounts stored, while a forced payout hands the reason and that WID to
 * TF_ForcePayout, which posts its own percent-encoded EFFECTPAYOUT query.
 */
#include "accounts/ACPayout.h"

#include "accounts/AccountControls.h"
#include "net/AgentBaseData.h"
#include "net/DFValueClass.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "platform/ProgressMonitor.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"
#include "settings/RegistryTermApp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace AccountForms;

namespace {

// Upper bound on the reason memo, counted on its plain text where a line break is one character;
// eventFilter swallows adding keys once it is reached.
constexpr int MaxCommentLength = 120;

// The states of a payout request as REQUESTPAYOUT answers them.
enum TRequestStatus {
    // Each value is matched against REQSTATUS in SubmitRequestCode; any other number falls to the
    // "Unexpected status." message.
    PayableAtOnce = 11,
    ReceiptOrForced = 12,
    Locked = 17,
    ReceiptRequired = 18,
    DoneAlready = 20,
    DoneAlreadyToo = 21,
};

// Placeholder text of the confirmation memo; TF_ForcePayout replaces it with T(356) the first time
// it is shown.
const QString ForceInfoDesign = QStringLiteral("You are about to make a forced payout. When you force \r\n"
                                               "a payout a notification together with your message will \r\n"
                                               "be sent to ZLQ Admin. The transaction is not completed \r\n"
                                               "and no money is credited to your account until you \r\n"
                                               "either, successfully enter the valid Receipt Code, or \r\n"
                                               "request Admin to complete the transaction. Press OK to \r\n"
                                               "continue, or Cancel to abort!");

// Greys a disabled field with FieldOffColour and restores the normal paint when it is enabled
// again, so the colour follows the enabled state.
void SwitchInput(QWidget* input, bool on) {
    input->setEnabled(on);
    if (on)
        PaintFieldNormal(input);
    else
        PaintField(input, FieldOffColour);
}

// ERRCODE must be there and be exactly "0": a reply that lacks it has not said that all went well.
bool ReplyOk(const TBaseStringList& reply) {
    return reply.Values(QStringLiteral("ERRCODE")) == u"0";
}

} // namespace

// BuildControls must run first: CoverButton wraps the push buttons it creates, and the returned
// terminal buttons are the ones the rest of the dialog enables and captions.
TF_ACPayout::TF_ACPayout(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_ACPayout"));
    setWindowTitle(QStringLiteral("Client Payout"));
    BuildControls();
    FReceiptCodeButton = CoverButton(this, btnReceiptCode, 273, [this] { btnReceiptCodeClick(); });
    FReqCodeButton = CoverButton(this, btnReqCode, 272, [this] { btnReqCodeClick(); });
    FCloseButton = CoverButton(this, btnClose, 1, [this] { btnCloseClick(); });
    FForceButton = CoverButton(this, btnForce, 274, [this] { btnForceClick(); });
    // Single shot, so the timer handed to DelayedClose rejects the dialog once when it fires after
    // a failed parameter read.
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { reject(); });
}

TF_ACPayout::~TF_ACPayout() = default;

void TF_ACPayout::BuildControls() {
    resize(900, 640);
    CppWebBrowser1 = Make<TWebView>(this, "CppWebBrowser1");
    btnClose = Make<QPushButton>(this, "btnClose", QStringLiteral("Close"));
    labReqCode = Make<QLabel>(this, "labReqCode", QStringLiteral("Request Code"));
    edReqCode = Make<QLineEdit>(this, "edReqCode");
    btnReqCode = Make<QPushButton>(this, "btnReqCode", QStringLiteral("Submit Request Code"));
    // The request, receipt and force inputs start disabled; FormShow and the code-changed handlers
    // open them as the payout advances.
    btnReqCode->setEnabled(false);
    labPromptAmount = Make<QLabel>(this, "labPromptAmount", QStringLiteral("Amount: "));
    labAmount = Make<QLabel>(this, "labAmount", QStringLiteral("0.00"));
    labPromptCharge = Make<QLabel>(this, "labPromptCharge", QStringLiteral("Charge: "));
    labCharge = Make<QLabel>(this, "labCharge", QStringLiteral("0.00"));
    labPromptTotal = Make<QLabel>(this, "labPromptTotal", QStringLiteral("Total: "));
    labTotal = Make<QLabel>(this, "labTotal", QStringLiteral("0.00"));
    labReceiptCode = Make<QLabel>(this, "labReceiptCode", QStringLiteral("Receipt Code"));
    edReceiptCode = Make<QLineEdit>(this, "edReceiptCode");
    btnReceiptCode = Make<QPushButton>(this, "btnReceiptCode", QStringLiteral("Submit Receipt Code"));
    btnReceiptCode->setEnabled(false);
    labForce =
        Make<QLabel>(this, "labForce",
                     QStringLiteral("To make a payout without a receipt code, enter a messages stating "
                                    "the reason and press the Button \"Force Payout\""));
    labForce->setWordWrap(true);
    memForce = Make<QPlainTextEdit>(this, "memForce");
    memForce->setEnabled(false);
    memForce->setMaximumHeight(90);
    btnForce = Make<QPushButton>(this, "btnForce", QStringLiteral("Force Payout"));
    btnForce->setEnabled(false);
    labStatus = Make<QLabel>(this, "labStatus");
    labStatus->hide();

    // All inputs stack in one column to the right of the web view; the stretch row keeps Close at
    // the bottom.
    auto* side = new QGridLayout;
    side->addWidget(labReqCode, 0, 0, 1, 2);
    side->addWidget(edReqCode, 1, 0, 1, 2);
    side->addWidget(btnReqCode, 2, 0, 1, 2);
    side->addWidget(labPromptAmount, 3, 0);
    side->addWidget(labAmount, 3, 1);
    side->addWidget(labPromptCharge, 4, 0);
    side->addWidget(labCharge, 4, 1);
    side->addWidget(labPromptTotal, 5, 0);
    side->addWidget(labTotal, 5, 1);
    side->addWidget(labReceiptCode, 6, 0, 1, 2);
    side->addWidget(edReceiptCode, 7, 0, 1, 2);
    side->addWidget(btnReceiptCode, 8, 0, 1, 2);
    side->addWidget(labForce, 9, 0, 1, 2);
    side->addWidget(memForce, 10, 0, 1, 2);
    side->addWidget(btnForce, 11, 0, 1, 2);
    side->addWidget(labStatus, 12, 0, 1, 2);
    side->setRowStretch(13, 1);
    side->addWidget(btnClose, 14, 0, 1, 2);
    auto* row = new QHBoxLayout(this);
    row->addWidget(CppWebBrowser1, 1);
    row->addLayout(side);

    // Key filters limit what can be typed into each code field, while the memo gets the dialog
    // itself as event filter for its length limit.
    new TKeyFilter(edReqCode, &LetterOrDot, true);
    new TKeyFilter(edReceiptCode, &DigitsAndDot, true);
    memForce->installEventFilter(this);
    // Every edit re-checks the code length, so the submit buttons light only at the exact length.
    connect(edReqCode, &QLineEdit::textChanged, this, [this] { ReqCodeChanged(); });
    connect(edReceiptCode, &QLineEdit::textChanged, this, [this] { ReceiptCodeChanged(); });
}

void TF_ACPayout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // std::exchange returns the old flag, so FormShow runs on the first show only and a re-show
    // keeps the current payout state.
    if (!std::exchange(FShown, true))
        FormShow();
}

void TF_ACPayout::FormShow() {
    setWindowTitle(T(275));
    FCloseButton->setCaption(T(1));
    FReqCodeButton->setCaption(T(272));
    FReceiptCodeButton->setCaption(T(273));
    FForceButton->setCaption(T(274));
    labReqCode->setText(T(277));
    labReceiptCode->setText(T(278));
    labForce->setText(T(280));
    labPromptCharge->setText(T(279));
    labPromptAmount->setText(T(175));
    labPromptTotal->setText(T(180));

    // The parameters are fetched while a progress indicator is up; the form becomes usable only
    // once both lengths are known.
    ShowProgress();
    Dialogs::ProcessMessages(3);
    const QString error = LoadParameters();
    CloseProgress();
    // On failure the request code field stays disabled, so no payout can start before the timer
    // closes the dialog.
    if (!error.isEmpty()) {
        SwitchRequestCode(false);
        Dialogs::ShowMessage(error);
        DelayedClose(Timer1);
        return;
    }
    // Success opens only the request code; the receipt code and the reason stay off until
    // REQSTATUS allows them.
    SwitchRequestCode(true);
    SwitchReceiptCode(false);
    SwitchComment(false);
    CppWebBrowser1->Navigate(PayoutPageAddress());
}

// Empty when the parameters were read, else the message that closes the dialog.
QString TF_ACPayout::LoadParameters() {
    try {
        THttpBaseConnection& connection = Connection();
        if (!connection.PostForm(UrlList().URL(QStringLiteral("PAYOUTPARAMS"))))
            return T(384);
        const TBaseStringList& reply = connection.ReplyList();
        // An empty parameter list, as ITEM_COUNT reports it, is treated like a failed post.
        if (reply.Values(QStringLiteral("ITEM_COUNT")) == u"0")
            return T(384);
        // Both lengths feed the button checks: the receipt code must match ReceiptCodeLen exactly,
        // and the reason must exceed MinCommentLen.
        MinCommentLen = StrToInt(reply.Value(QStringLiteral("MIN_COMMENT_LEN")));
        ReceiptCodeLen = StrToInt(reply.Value(QStringLiteral("RECEIPTCODE_LEN")));
        return QString();
    } catch (const Exception& e) {
        // An exception from the connection becomes the returned message instead of escaping into
        // the show event.
        return QStringLiteral("ERROR: ") + e.Message();
    }
}

QString TF_ACPayout::PayoutPageAddress() {
    const TAgentBaseData& session = Session();
    // The server's signed address when it handed one; the configured script from a server that does not.
    const QString handed = TermSettings().ParamText(PageAddressParam);
    // With TerminalID 12 and LoginID 7 the address ends in ?data1=12&data2=7, whether the base is
    // the handed address or the configured one.
    return (handed.isEmpty() ? UrlList().URL(QStringLiteral("BROWSE_PAYOUTAC"), true) : handed) +
           QStringLiteral("?data1=") + QString::number(session.TerminalID) + QStringLiteral("&data2=") +
           QString::number(session.LoginID);
}

void TF_ACPayout::SwitchReceiptCode(bool on) {
    FReceiptCodeButton->setEnabled(on);
    SwitchInput(edReceiptCode, on);
    // Turning the receipt field off also empties it, so a code typed for an earlier request is not
    // carried over.
    if (!on)
        edReceiptCode->clear();
}

void TF_ACPayout::SwitchRequestCode(bool on) {
    SwitchInput(edReqCode, on);
    // Closing the request code also closes the receipt code that depends on it; opening it leaves
    // the receipt state as it is.
    if (!on)
        SwitchReceiptCode(false);
}

void TF_ACPayout::SwitchComment(bool on) {
    SwitchInput(memForce, on);
    if (on)
        return;
    memForce->clear();
    // A reason that is gone cannot be sent: the button waits for the next one.
    FForceButton->setEnabled(false);
}

void TF_ACPayout::ReqCodeChanged() {
    // Any change to the request code voids the receipt step: the receipt field is disabled and
    // cleared until the new code is submitted.
    FReqCodeButton->setEnabled(edReqCode->text().size() == RequestCodeLength);
    SwitchReceiptCode(false);
}

void TF_ACPayout::ReceiptCodeChanged() {
    // The required length comes from the server; with ReceiptCodeLen 6 the button lights only at
    // exactly six characters.
    FReceiptCodeButton->setEnabled(edReceiptCode->text().size() == ReceiptCodeLen);
}

// An empty memo stays empty instead of becoming a bare CR LF. Example: "ab\ncd" becomes
// "ab\r\ncd\r\n", eight characters, which is the length eventFilter compares with MinCommentLen.
QString TF_ACPayout::CommentText() const {
    const QString text = memForce->toPlainText();
    if (text.isEmpty())
        return text;
    return text.split(u'\n').join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool TF_ACPayout::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the memo are handled here; everything else goes to the default filter.
    if (watched != memForce || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Measured before the key is applied, as the operator saw the reason when pressing it.
    FForceButton->setEnabled(CommentText().size() > MinCommentLen);
    // Returning true swallows the key: a key with text other than backspace is dropped once the
    // plain text holds MaxCommentLength characters, while backspace and keys without text still
    // pass.
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    const bool adds = !typed.isEmpty() && typed[0] != u'\b';
    return adds && memForce->toPlainText().size() >= MaxCommentLength;
}

void TF_ACPayout::ShowStatus(const QString& text) {
    // The status label keeps the latest message visible after the message box is dismissed.
    labStatus->setText(text);
    Dialogs::ShowMessage(text);
}

void TF_ACPayout::btnReqCodeClick() {
    // Connection or parsing exceptions during the request are shown as a message instead of
    // leaving the click handler.
    try {
        SubmitRequestCode();
    } catch (const Exception& e) {
        Dialogs::ShowMessage(e.Message());
    }
}

void TF_ACPayout::SubmitRequestCode() {
    FReceiptCodeButton->setCaption(T(273));
    const QString code = edReqCode->text();
    // The button is enabled only at RequestCodeLength, but the length is checked again before
    // posting.
    if (code.size() != RequestCodeLength) {
        Dialogs::ShowMessage(T(270));
        return;
    }
    THttpBaseConnection& connection = Connection();
    if (!connection.PostForm(UrlList().URL(QStringLiteral("REQUESTPAYOUT")),
                             {QStringLiteral("rcode=") + code})) {
        Dialogs::ShowMessage(T(384));
        return;
    }
    const TBaseStringList& reply = connection.ReplyList();
    // LastErrCode keeps the raw ERRCODE of the latest request, also when it signals success.
    LastErrCode = reply.Values(QStringLiteral("ERRCODE"));
    if (!ReplyOk(reply)) {
        LastErrMsg = reply.Value(QStringLiteral("ERRMSG"));
        ShowStatus(LastErrMsg);
        return;
    }
    // REQSTATUS selects the next step; the controls each case opens decide which follow-up button
    // can be used.
    switch (StrToInt(reply.Value(QStringLiteral("REQSTATUS")))) {
    case PayableAtOnce: {
        SwitchReceiptCode(false);
        // The amounts and NETAMOUNT are read from this reply before CompletePayout posts again on
        // the same connection and reads its ReplyList afresh.
        ShowAmounts();
        const QString net = reply.Value(QStringLiteral("NETAMOUNT"));
        // Both fields are cleared first, so EFFECTPAYOUT goes with an empty rcode; clearing the
        // request code also fires ReqCodeChanged, which disables its submit button.
        edReceiptCode->clear();
        edReqCode->clear();
        CompletePayout(T(281) + QStringLiteral(", ") + Session().Currency + net);
        break;
    }
    case ReceiptOrForced:
        // Both ways to finish are open: a receipt code, or a reason long enough for Force Payout.
        SwitchReceiptCode(true);
        SwitchComment(true);
        ShowAmounts();
        Dialogs::ShowMessage(T(289));
        break;
    case Locked:
        Dialogs::ShowMessage(QStringLiteral("Payout locked"));
        break;
    case ReceiptRequired:
        SwitchReceiptCode(true);
        ShowAmounts();
        // The reason memo is closed and cleared, which also disables Force Payout, so only a
        // receipt code can finish this payout.
        SwitchComment(false);
        Dialogs::ShowMessage(QStringLiteral("Enter a valid Receipt Code to complete the transaction."));
        break;
    case DoneAlready:
    case DoneAlreadyToo:
        Dialogs::ShowMessage(QStringLiteral("Payout has already been completed."));
        break;
    default:
        Dialogs::ShowMessage(QStringLiteral("Unexpected status."));
        break;
    }
}

void TF_ACPayout::ShowAmounts() {
    const TBaseStringList& reply = Connection().ReplyList();
    // WID identifies the request on the server; CompletePayout and the forced payout both send it
    // back.
    PayoutRequestId = reply.Value(QStringLiteral("WID"));
    const QString currency = Session().Currency + QStringLiteral(" ");
    // Each amount is parsed and re-formatted through TDFValueClass and prefixed with the currency
    // and a space.
    const auto show = [&](QLabel* label, const char* key) {
        TDFValueClass amount;
        amount.SetFromText(reply.Value(QString::fromLatin1(key)));
        label->setText(currency + amount.AsText());
    };
    show(labAmount, "APP_AMOUNT");
    show(labCharge, "CHARGE");
    show(labTotal, "NETAMOUNT");
}

bool TF_ACPayout::CompletePayout(const QString& message) {
    THttpBaseConnection& connection = Connection();
    // The receipt code goes with an empty comment and forc=0, which sets it apart from the forced
    // query of TF_ForcePayout.
    if (!connection.PostForm(UrlList().URL(QStringLiteral("EFFECTPAYOUT")),
                             {QStringLiteral("rcode=") + edReceiptCode->text(), QStringLiteral("comment="),
                              QStringLiteral("forc=0"), QStringLiteral("wid=") + PayoutRequestId})) {
        Dialogs::ShowMessage(T(384));
        return false;
    }
    const TBaseStringList& reply = connection.ReplyList();
    // On refusal the dialog stays open with the server's message, so the operator can try another
    // code.
    if (!ReplyOk(reply)) {
        LastErrMsg = reply.Value(QStringLiteral("ERRMSG"));
        ShowStatus(QStringLiteral("ERROR: ") + LastErrMsg);
        return false;
    }
    ShowStatus(message);
    CppWebBrowser1->Navigate(PayoutPageAddress());
    return true;
}

void TF_ACPayout::btnReceiptCodeClick() {
    // The result decides the exit: only a completed payout accepts the dialog.
    if (CompletePayout(T(281)))
        accept();
}

void TF_ACPayout::btnForceClick() {
    {
        // CommentText is taken before the fields are cleared, and the inner scope destroys the
        // confirm dialog before this one is rejected.
        TF_ForcePayout confirm(CommentText(), PayoutRequestId, this);
        edReqCode->clear();
        edReceiptCode->clear();
        Dialogs::RunModal(confirm);
    }
    // Sent or not, the forced payout is in the administration's hands now; the operator starts afresh.
    reject();
}

void TF_ACPayout::btnCloseClick() {
    // ResultAbort lets the caller tell the Close button apart from a reject through Escape, the
    // timer or a forced payout.
    done(ResultAbort);
}

TF_ForcePayout::TF_ForcePayout(const QString& comment, const QString& payoutRequestId, QWidget* owner)
    : QDialog(owner), Comment(comment), PayoutRequestId(payoutRequestId) {
    setObjectName(QStringLiteral("F_ForcePayout"));
    setWindowTitle(QStringLiteral("Force Payout"));
    memForceInfo = Make<QPlainTextEdit>(this, "memForceInfo", ForceInfoDesign);
    memForceInfo->setReadOnly(true);
    memForceInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    memForceInfo->setFont(font);
    btnOk = Make<QPushButton>(this, "btnOk", QStringLiteral("OK"));
    btnCancel = Make<QPushButton>(this, "btnCancel", QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(memForceInfo);
    column->addLayout(buttons);
    FOkButton = CoverButton(this, btnOk, 73, [this] { btnOkClick(); });
    FCancelButton = CoverButton(this, btnCancel, 3, [this] { btnCancelClick(); });
}

TF_ForcePayout::~TF_ForcePayout() = default;

void TF_ForcePayout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The translated texts are set on the first show only.
    if (std::exchange(FShown, true))
        return;
    memForceInfo->setPlainText(T(356));
    FOkButton->setCaption(T(73));
    FCancelButton->setCaption(T(3));
}

QString TF_ForcePayout::ForceQuery(const QString& comment, const QString& payoutRequestId) {
    // EncodeForm builds the query from the pairs; rcode is the fixed 0000 and forc=1 marks the
    // payout as forced.
    return THttpBaseConnection::EncodeForm({{QStringLiteral("rcode"), QStringLiteral("0000")},
                                            {QStringLiteral("forc"), QStringLiteral("1")},
                                            {QStringLiteral("comment"), comment},
                                            {QStringLiteral("wid"), payoutRequestId}});
}

void TF_ForcePayout::btnOkClick() {
    THttpBaseConnection& connection = Connection();
    // The forced payout goes as a prebuilt query instead of the line list that CompletePayout
    // sends.
    if (!connection.PostFormWithQuery(UrlList().URL(QStringLiteral("EFFECTPAYOUT")),
                                      ForceQuery(Comment, PayoutRequestId))) {
        Dialogs::ShowMessage(T(384));
    } else if (ReplyOk(connection.ReplyList())) {
        Dialogs::ShowMessage(T(281));
    } else {
        Dialogs::ShowMessage(QStringLiteral("ERROR: ") +
                             connection.ReplyList().Value(QStringLiteral("ERRMSG")));
    }
    // The dialog is accepted whatever the outcome, after its message; the owning payout dialog
    // rejects itself afterwards either way.
    accept();
}

void TF_ForcePayout::btnCancelClick() {
    reject();
}
