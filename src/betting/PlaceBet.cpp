/*
 * Places a slip in one call to Place. It checks the stake against the minimum, posts the PLACE
 * lines built by TPlaceRequest, reads the reply into a fresh BetData and, for the limit codes, may
 * open the authorisation dialog. A placed bet, whether placed directly or after authorisation,
 * goes on to the receipt step while BetData still exists, and BetData is freed when Place returns.
 * Stake, ReceiptNumber, BetId and ReplyList carry the placing's results to that step and to the
 * caller.
 */
#include "betting/PlaceBet.h"

#include "betting/Authorise.h"
#include "betting/PlaceRequest.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "receipts/BetReceipt.h"
#include "receipts/SelectReceiptType.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"
#include "slip/BetSlip400.h"

#include <QLabel>
#include <QVBoxLayout>

TF_PlaceBet::TF_PlaceBet(QWidget* owner, TBetSlip400& slip, const QString& stakeText)
    : QDialog(owner), StakeText(stakeText), Slip(&slip) {
    setWindowTitle(Texts().Text(383));
    panPlacing = new QLabel(Texts().Text(383), this);
    panPlacing->setObjectName(QStringLiteral("panPlacing"));
    panPlacing->setAlignment(Qt::AlignCenter);
    panPlacing->setAutoFillBackground(true);
    panPlacing->setStyleSheet(QStringLiteral("background-color: navy; color: white; font-weight: bold;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panPlacing);
}

TF_PlaceBet::~TF_PlaceBet() = default;

namespace {

// The bet record lives only while a placing runs, whichever way Place is left.
struct TBetDataScope {
    // Each placing starts from an empty bet record, and the destructor frees it on every return
    // path.
    explicit TBetDataScope(std::unique_ptr<TUBBet>& data) : Data(data) { Data = std::make_unique<TUBBet>(); }
    ~TBetDataScope() { Data.reset(); }
    std::unique_ptr<TUBBet>& Data;
};

} // namespace

int TF_PlaceBet::Place() {
    TBetDataScope scope(BetData);
    // The stake text is parsed and written to the slip before the minimum check, so the PLACE
    // lines carry that value.
    Stake = TolerantStrToFloat(StakeText);
    Slip->Stake = Stake;

    const double minStake = TermSettings().MinStake().Value;
    // A stake below the minimum also returns 1108, after its own message (text 42) and without
    // sending any request.
    if (Stake < minStake) {
        Dialogs::Beep();
        Dialogs::ShowMessage(Texts().Text(42));
        return ResultNoReply;
    }

    const int result = SendRequest(minStake);
    if (result == ResultNoReply) {
        Dialogs::Beep();
        Dialogs::ShowMessage(Texts().Text(384) + QStringLiteral(", ") + Texts().Text(385));
        return ResultNoReply;
    }
    // Server codes and authorisation outcomes such as -1 or 99 go back to the caller without a
    // receipt.
    if (result != 0)
        return result;
    RunReceiptStep();
    return ResultPlaced;
}

void TF_PlaceBet::RunReceiptStep() {
    // A ReceiptStep that is set replaces the receipt choice and the printing entirely.
    if (ReceiptStep) {
        ReceiptStep(*this);
        return;
    }
    // The bet id is passed to the receipt choice as unsigned text.
    if (!TF_SelectReceiptType::ChooseReceipt(QString::number(static_cast<quint32>(BetId)), this))
        return; // the customer has the receipt by SMS
    PrintBetReceipt(*Slip, static_cast<quint32>(ReceiptNumber), *BetData);
}

int TF_PlaceBet::SendRequest(double minStake) {
    const QStringList lines = TPlaceRequest::Build(*Slip);
    const bool sent = Connection().PostForm(UrlList().URL(QStringLiteral("PLACE")), lines);
    // ReplyList is copied even after an unanswered post, so the caller can read whatever came
    // back.
    ReplyList = Connection().ReplyList();
    // Anything other than a sent request with StatusOk counts as no reply.
    if (!sent || Connection().StatusCode() != THttpConnectStatus::StatusOk)
        return ResultNoReply;

    const QString errText = ReplyList.Value(QStringLiteral("ERRCODE"));
    // A missing or non-numeric ERRCODE reads as 0 here; the check below decides whether that 0 can
    // stand.
    const int code = StrToIntDef(errText, 0);
    const int judged = BetData->ReadPlaceReply(ReplyList, minStake);
    // Without a readable ERRCODE nobody knows whether the bet exists: it must not count as placed.
    // The slip keeps its RND, so sending it again is safe.
    if (judged == TUBBet::CodeUnreadable && !TryStrToInt(errText))
        return TUBBet::CodeUnreadable;

    if (code == 0) {
        ReceiptNumber = ReplyList.IntValue(QStringLiteral("RECEIPT"));
        BetId = ReplyList.IntValue(QStringLiteral("BETID"));
        return 0;
    }
    // The two limit codes and -3800 may be resolved by authorisation.
    if (code == TUBBet::CodeStakeAboveLimit || code == TUBBet::CodeWinAboveLimit ||
        code == CodeLimitNeedsAuthorisation)
        return HandleLimitCode(code);
    Dialogs::ShowMessage(ReplyList.Value(QStringLiteral("BETERRMSG")));
    return code;
}

int TF_PlaceBet::HandleLimitCode(int code) {
    // The checks run in order: the server must allow authorisation, the terminal must not have
    // feature 12 set, and the operator must confirm text 373. Each refusal returns the server's
    // code.
    const bool authorizeEnabled = ReplyList.IntValue(QStringLiteral("AuthorizeEnabled")) != 0;
    if (!authorizeEnabled) {
        Dialogs::ShowMessage(ReplyList.Value(QStringLiteral("ERRMSG")));
        return code;
    }
    if (TermSettings().IsFeatureSet(FeatureNoAuthorisation)) {
        Dialogs::ShowMessage(ReplyList.Value(QStringLiteral("BETERRMSG")));
        return code;
    }
    if (!Dialogs::Confirm(Texts().Text(373)))
        return code;
    return Authorise();
}

int TF_PlaceBet::Authorise() {
    const QString maxBetText = BetData->MaxBetText;
    TF_Authorise dialog(this, *BetData, maxBetText, *Slip, BetData->BetId);
    const int shown = Dialogs::RunModal(dialog);
    // A dialog that was not accepted returns 99.
    if (shown != QDialog::Accepted)
        return OutcomeNotAuthorised;

    // A nonzero TransNum means the stake was authorised and the bet placed; Place then prints the
    // receipt with the authorised figures.
    if (dialog.TransNum != 0) {
        AuthTransNum = dialog.TransNum;
        Stake = dialog.AuthAmount.Value;
        Slip->Stake = Stake;
        Slip->AuthDateTimeText = dialog.TransDateTimeText;
        // The authorised bet is a new bet on the server: its receipt must show its own numbers.
        ReceiptNumber = dialog.PlacedReply.IntValue(QStringLiteral("RECEIPT"));
        BetId = dialog.PlacedReply.IntValue(QStringLiteral("BETID"));
        return 0;
    }

    // Otherwise a positive MaxBetText lowers the stake to it: "50" sets both Stake and the slip's
    // stake to 50 and returns -1, so the caller can send the slip again.
    const double allowed = TolerantStrToFloat(maxBetText);
    if (allowed > 0.0) {
        Stake = allowed;
        Slip->Stake = allowed;
        return OutcomeRetryWithAllowedStake;
    }
    Dialogs::ShowMessage(QStringLiteral("Error in Stake: Stake=") + maxBetText);
    return OutcomeNotAuthorised;
}
