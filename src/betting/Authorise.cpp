#include "betting/Authorise.h"

#include "platform/Convert.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "settings/AppTextStrings.h"
#include "slip/BetSlip400.h"
#include "slip/ReceiptDateTime.h"
#include "slip/UBBet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Authorise::TF_Authorise(QWidget* owner, TUBBet& betData, const QString& allowedStakeText,
                           TBetSlip400& slip, int betId)
    : QDialog(owner), BetId(betId), AllowedStakeText(allowedStakeText), FBetData(betData), FSlip(slip) {
    setWindowTitle(Texts().Text(458));
    BuildControls();
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(PollIntervalMs);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TF_Authorise::Timer1Timer);
}

void TF_Authorise::BuildControls() {
    auto makeLabel = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        return label;
    };
    auto makeButton = [this](const char* name, void (TF_Authorise::*handler)()) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setMinimumHeight(48);
        // Designed disabled so that the touch buttons covering them can be switched off while a request
        // is under way; the dialog enables them when it shows.
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    labBetDescription = makeLabel("labBetDescription");
    labStakePrompt = makeLabel("labStakePrompt");
    labAllowedStake = makeLabel("labAllowedStake");
    labAllowedStake->setText(QStringLiteral("0.00"));
    labAllowedStake->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    labShowStatus = makeLabel("labShowStatus");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    btnReqAuth = makeButton("btnReqAuth", &TF_Authorise::btnReqAuthClick);
    btnAcceptBet = makeButton("btnAcceptBet", &TF_Authorise::btnAcceptBetClick);
    btnCancel = makeButton("btnCancel", &TF_Authorise::btnCancelClick);

    auto* stakeRow = new QHBoxLayout;
    stakeRow->addWidget(labStakePrompt, 1);
    stakeRow->addWidget(labAllowedStake);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnReqAuth);
    buttons->addWidget(btnAcceptBet);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labBetDescription);
    layout->addWidget(Memo1, 1);
    layout->addLayout(stakeRow);
    layout->addWidget(labShowStatus);
    layout->addLayout(buttons);
}

void TF_Authorise::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!FShownOnce) {
        FShownOnce = true;
        FormShow();
    }
}

void TF_Authorise::FormShow() {
    btnReqAuth->setText(Texts().Text(379));
    btnAcceptBet->setText(Texts().Text(53));
    btnCancel->setText(Texts().Text(3));
    CoverButtons();
    ShownStatus = 0;
    TransNum = 0;
    RespStatus = 0;
    ShowStatus(379);
    QStringList listing;
    FSlip.FillCouponListing(listing);
    Memo1->setPlainText(listing.join(QLatin1Char('\n')));
    labBetDescription->setText(Texts().Text(371));
    labAllowedStake->setText(AllowedStakeText);
    labStakePrompt->setText(Texts().Text(AllowedStakeText.isEmpty() ? 373 : 372));
    // The operator opened this dialog by answering yes to asking for authorisation: ask at once rather
    // than make them say so a second time. Once the dialog runs, since a refusal closes it.
    QTimer::singleShot(0, this, &TF_Authorise::btnReqAuthClick);
}

void TF_Authorise::CoverButtons() {
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    ReqAuthButton = new TTerminalButton(this, btnReqAuth, colour, 379, false, true);
    AcceptBetButton = new TTerminalButton(this, btnAcceptBet, colour, 53, false, true);
    CancelButton = new TTerminalButton(this, btnCancel, colour, 3, false, true);
    ReqAuthButton->setClick([this] { btnReqAuthClick(); });
    AcceptBetButton->setClick([this] { btnAcceptBetClick(); });
    CancelButton->setClick([this] { btnCancelClick(); });
    for (TTerminalButton* cover : {ReqAuthButton, AcceptBetButton, CancelButton})
        SetButtonEnabled(cover, true);
}

void TF_Authorise::SetButtonEnabled(TTerminalButton* cover, bool enabled) {
    if (cover)
        cover->setEnabled(enabled);
}

void TF_Authorise::ShowStatus(int textNumber) {
    labShowStatus->setText(QStringLiteral("Status(%1): ").arg(AuthStatus) + Texts().Text(textNumber));
}

void TF_Authorise::btnReqAuthClick() {
    Timer1.stop();
    SetButtonEnabled(ReqAuthButton, false);
    // While the trader thinks, the customer may still settle for what the counter can take alone.
    SetButtonEnabled(AcceptBetButton, HasAllowedStake());
    ShowStatus(374);
    Poll(0);
    // Nothing reached the server: let the operator try again instead of leaving only Cancel.
    if (AuthStatus == 1)
        SetButtonEnabled(ReqAuthButton, true);
}

bool TF_Authorise::HasAllowedStake() const {
    return TolerantStrToFloat(AllowedStakeText) > 0.0;
}

void TF_Authorise::btnAcceptBetClick() {
    Timer1.stop();
    SetButtonEnabled(AcceptBetButton, false);
    SetButtonEnabled(CancelButton, false);
    if (Offered || FullyAuthorised) {
        Poll(CommandPlaceAuthorised);
        return;
    }
    // Taking the counter's own limit instead: the trader must not go on deciding a bet nobody waits for.
    WithdrawPendingRequest();
    done(QDialog::Accepted);
}

void TF_Authorise::btnCancelClick() {
    Timer1.stop();
    WithdrawPendingRequest();
    done(QDialog::Rejected);
}

void TF_Authorise::WithdrawPendingRequest() {
    // The server only holds a request once it has answered with a waiting or refused status; only then
    // is there something to withdraw.
    if (ShownStatus != 0)
        AuthRequest(CommandWithdraw);
}

void TF_Authorise::Timer1Timer() {
    Timer1.stop();
    Dialogs::ProcessMessages(10);
    Poll(RespStatus);
}

int TF_Authorise::AuthRequest(int command) {
    QStringList lines{QStringLiteral("data3=%1").arg(BetId)};
    if (command > 0)
        lines << QStringLiteral("data4=%1").arg(command);
    THttpBaseConnection& connection = Connection();
    if (!connection.PostForm(UrlList().URL(QStringLiteral("ZRTAUTHURL")), lines)) {
        Dialogs::ShowMessage(Texts().Text(384));
        return AuthStatus;
    }
    const TBaseStringList& reply = connection.ReplyList();
    LastReplyText = reply.Text();
    AuthStatus = reply.IntValue(QStringLiteral("AUSTATUS"));
    const QString amount = reply.Value(QStringLiteral("AUTHAMOUNT"));
    if (AuthStatus == StatusAuthorisedAmount)
        AllowedStakeText = amount;
    AuthAmount.SetFromText(amount);
    TransNum = reply.IntValue(QStringLiteral("TRANSNUM"));
    RespStatus = reply.IntValue(QStringLiteral("RESPSTATUS"));
    if (TransNum != 0)
        PlacedReply = reply;
    return AuthStatus;
}

void TF_Authorise::Poll(int command) {
    switch (AuthRequest(command)) {
    case StatusWaiting:
        OnWaiting(StatusWaiting, 374);
        break;
    case StatusWithTrader:
        OnWaiting(StatusWithTrader, 375);
        break;
    case StatusRefused:
        OnRefused();
        break;
    case StatusAuthorisedAmount:
        OnAuthorisedAmount();
        break;
    case StatusAuthorised:
        OnAuthorised();
        break;
    default:
        break;
    }
}

void TF_Authorise::OnWaiting(int status, int textNumber) {
    if (ShownStatus != status) {
        ShownStatus = status;
        ShowStatus(textNumber);
    }
    Timer1.start();
}

void TF_Authorise::GetAttention() {
    Dialogs::Beep();
    activateWindow();
    raise();
}

void TF_Authorise::OnRefused() {
    GetAttention();
    ShownStatus = StatusRefused;
    ShowStatus(376);
    const QRect frame = frameGeometry();
    Dialogs::Information(Texts().Text(376), QPoint(frame.right() + 5, frame.top()));
    done(QDialog::Rejected);
}

void TF_Authorise::Offer(int textNumber, const QPoint& infoAt) {
    Offered = true;
    GetAttention();
    // From here on the figure is the trader's answer, no longer the counter's own limit.
    labStakePrompt->setText(Texts().Text(AuthorisedStakeText));
    labAllowedStake->setText(AuthAmount.AsText());
    ShowStatus(textNumber);
    Dialogs::Information(Texts().Text(textNumber), infoAt);
    SetButtonEnabled(AcceptBetButton, true);
}

void TF_Authorise::OnAuthorisedAmount() {
    if (!Offered) {
        const QRect frame = frameGeometry();
        Offer(378, QPoint(frame.right() + 5, frame.top()));
        return;
    }
    ShowStatus(383);
    if (TransNum != 0)
        Placed();
    else
        Timer1.start();
}

void TF_Authorise::OnAuthorised() {
    if (!Offered) {
        FullyAuthorised = true;
        const QRect frame = frameGeometry();
        Offer(377, QPoint(frame.left() + 25, frame.top() + 20));
        return;
    }
    if (TransNum != 0)
        Placed();
    else
        Timer1.start();
}

void TF_Authorise::Placed() {
    NetStake.SetValue(PlacedReply.FloatValue(QStringLiteral("NETSTAKE")));
    GrossStake.SetValue(PlacedReply.FloatValue(QStringLiteral("GRSTAKE")));
    Tax.SetValue(PlacedReply.FloatValue(QStringLiteral("TAX")));
    // The bet exists on the server once a transaction number has come back: an unreadable figure must
    // not keep the dialog open and leave the slip to be placed a second time.
    try {
        FBetData.ReadReceiptData(PlacedReply);
        TReceiptDateTime parts;
        parts.Read(PlacedReply);
        TransDateTimeText = parts.Text();
    } catch (const Exception& e) {
        Dialogs::ShowMessage(e.Message());
    }
    done(QDialog::Accepted);
}
