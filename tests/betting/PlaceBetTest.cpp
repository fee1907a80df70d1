/*
 * Tests placing a slip's bet. TF_PlaceBet sends the slip to the place script and reports refusals.
 * On limit codes it may ask the operator and open TF_Authorise, which requests authorisation,
 * polls it on a timer and can withdraw it. The fixture logs on, stores numbered texts that show as
 * "T" plus the id, sets a 2.00 minimum stake and puts two selections on the slip; Place runs one
 * placing and captures what its receipt step saw, while OnAuthorise and OperateModal drive the
 * dialog inside the placing's modal loop. Replies are queued per script, so each test's list of
 * authorisation replies fixes the status seen on each request.
 */
#include "betting/PlaceBet.h"
#include "GlobalsFixture.h"
#include "betting/Authorise.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"
#include "slip/BetSlip400.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>

namespace {

const char* const PlacePath = "/scripts/place";
const char* const AuthPath = "/scripts/zrtauthurl";

const char* const ReceiptFigures =
    "NETSTAKE=38.00\r\nGROSSTAKE=40.00\r\nGRSTAKE=40.00\r\nSTAKETAX=2.00\r\nTAX=2.00\r\n"
    "MAXWIN=120\r\nDATEDAY=13\r\nDATEMONTH=12\r\nDATEYEAR=2026\r\nDATEHOUR=10\r\n"
    "DATEMIN=30\r\nDATESEC=0\r\n";

// A reply refusing the stake with the given code for bet 7001, giving its maximum bet, whether
// authorisation is allowed, and the two refusal texts ERRMSG and BETERRMSG.
std::string Limit(int code, const char* maxBet, bool authorizeEnabled) {
    return "STATUS=0\r\nERRCODE=" + std::to_string(code) + "\r\nBETID=7001\r\nMAXBET=" + maxBet +
           "\r\nAuthorizeEnabled=" + (authorizeEnabled ? "1" : "0") +
           "\r\nERRMSG=Stake over limit\r\nBETERRMSG=Over your limit\r\n";
}

// An answer to ZRTAUTHURL as kalvo-server gives it: its RESPSTATUS is always 0.
std::string Auth(int status, const std::string& extra = "") {
    // AUSTATUS carries the authorisation status; extra fields such as AUTHAMOUNT or the receipt
    // figures are appended after it.
    return "STATUS=0\r\nERRCODE=0\r\nAUSTATUS=" + std::to_string(status) + "\r\nRESPSTATUS=0\r\n" + extra;
}

} // namespace

class PlaceBetTest : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        // The logon numbers reappear in the requests: 31 as data1 in the place query, and 4400 and
        // 987654321 as loginid and sessionid.
        FakeLogon(31, 4400, 987654321);
        StoreNumberedTexts({3, 42, 53, 371, 372, 373, 374, 375, 376, 377, 378, 379, 383, 384, 385, 440});
        TermSettings().WriteParamText("MINSTAKE_PARAM", "2.00");
        // The two selections are for different events, so the slip takes both.
        Slip.Add(First);
        Slip.Add(Second);
    }

    // The stake is passed as text for the placing to parse; Stake afterwards is what the placing
    // settled on.
    int Place(const QString& stake) {
        TF_PlaceBet placing(nullptr, Slip, stake);
        // Runs once the bet is placed; the values are copied out because the placing is gone by
        // the time the test checks them.
        placing.ReceiptStep = [this](TF_PlaceBet& p) {
            ++ReceiptSteps;
            ReceiptNumber = p.ReceiptNumber;
            BetId = p.BetId;
            TransNum = p.BetData->TransNum;
            AuthTransNum = p.AuthTransNum;
        };
        const int result = placing.Place();
        PlacingStake = placing.Stake;
        // The bet data has been released by the time Place returns, whatever the result.
        EXPECT_EQ(placing.BetData, nullptr);
        return result;
    }

    // Runs the authorisation dialog with a script once the placing opens it.
    void OnAuthorise(std::function<void(TF_Authorise&)> script) {
        // Hooks the modal run of the dialog by class name; the dialog's result after the script is
        // what the modal call returns.
        Recorder->OnModal("TF_Authorise", [script](QDialog& d) {
            auto& dialog = dynamic_cast<TF_Authorise&>(d);
            script(dialog);
            return dialog.result();
        });
    }

    // First: event 101, group 500, minimum folds 1, odds 1.5; Second: event 102, group 501,
    // minimum folds 2, odds 2.0, for total odds of 3.00.
    std::unique_ptr<TBetEvent400> First =
        std::make_unique<TBetEvent400>("Leeds v Hull", "Championship", "Match result", 0, "L1", 500, 101, 1,
                                       1, "", 1001, "1", "Home", 4, TOdds::FromDecimal(1.5), 0.0);
    std::unique_ptr<TBetEvent400> Second =
        std::make_unique<TBetEvent400>("Bath v Yeovil", "National", "Match result", 0, "B1", 501, 102, 1, 2,
                                       "", 1002, "2", "Away", 1, TOdds::FromDecimal(2.0), 0.0);
    TBetSlip400 Slip;
    int ReceiptSteps = 0;
    int ReceiptNumber = -1;
    int BetId = -1;
    int AuthTransNum = -1;
    QString TransNum;
    double PlacingStake = 0.0;
};

TEST_F(PlaceBetTest, PlacedBetSendsTheSlipAndRunsTheReceiptStep) {
    Server->Reply(PlacePath,
                  std::string("STATUS=0\r\nERRCODE=0\r\nRECEIPT=88123\r\nBETID=5521\r\nTRANSNUM=T-77\r\n") +
                      ReceiptFigures);
    // ERRCODE 0 with a receipt counts as placed; the receipt step runs once with the receipt, bet
    // id and transaction number.
    EXPECT_EQ(Place("10"), TF_PlaceBet::ResultPlaced);
    EXPECT_EQ(ReceiptSteps, 1);
    EXPECT_EQ(ReceiptNumber, 88123);
    EXPECT_EQ(BetId, 5521);
    EXPECT_EQ(TransNum, "T-77");
    // No authorisation took place, so the authorisation transaction number stays 0.
    EXPECT_EQ(AuthTransNum, 0);
    EXPECT_DOUBLE_EQ(Slip.Stake, 10.0);

    const TRecordedRequest r = Server->LastRequest();
    EXPECT_EQ(r.Query, "data1=31");
    std::vector<std::string> names;
    for (const auto& [name, value] : r.FormPairs)
        names.push_back(name);
    // The logon fields come first, then the place request lines in the order they were built.
    EXPECT_EQ(names, (std::vector<std::string>{"loginid", "sessionid", "BET_TYPE", "BET_TYPE_1", "BET_TYPE_2",
                                               "LC", "COUPON_TYPE", "MCOUNT", "STAKE", "OBJECTS_ARR",
                                               "EVENT_ARR", "ODDS_ARR", "TOT_ODDS", "RND", "OBJ_DATA_ARR"}));
    EXPECT_EQ(r.Form("STAKE"), "10.00");
    EXPECT_EQ(r.Form("TOT_ODDS"), "3.00");
    EXPECT_EQ(r.Form("RND"), Slip.RandomText.toStdString());
    EXPECT_TRUE(Recorder->Log().isEmpty());
}

TEST_F(PlaceBetTest, StakeBelowTheMinimumIsRefusedWithoutARequest) {
    // Stakes below the minimum, unreadable and empty all beep and show text 42 before anything is
    // sent.
    for (const char* stake : {"1.99", "abc", ""}) {
        Recorder->ClearLog();
        EXPECT_EQ(Place(stake), TF_PlaceBet::ResultNoReply);
        EXPECT_EQ(Recorder->Log(), (QStringList{"beep", "message: T42"}));
    }
    EXPECT_EQ(Server->RequestCount(), 0u);
    EXPECT_EQ(ReceiptSteps, 0);
}

TEST_F(PlaceBetTest, NoUsableReplyGives1108) {
    // A missing STATUS or a STATUS other than 0 counts as no reply: texts 384 and 385 are shown
    // and the slip is kept.
    for (const char* body : {"ERRCODE=0\r\nRECEIPT=1\r\n", "STATUS=103\r\nERRCODE=0\r\n"}) {
        Recorder->ClearLog();
        Server->Reply(PlacePath, body);
        EXPECT_EQ(Place("5"), TF_PlaceBet::ResultNoReply);
        EXPECT_EQ(Recorder->Log(), (QStringList{"beep", "message: T384, T385"}));
    }
    EXPECT_EQ(ReceiptSteps, 0);
    EXPECT_EQ(Slip.Count(), 2);
}

TEST_F(PlaceBetTest, ServerRefusalShowsItsMessageAndReturnsTheCode) {
    Server->Reply(PlacePath, "STATUS=0\r\nERRCODE=-3523\r\nBETERRMSG=The minimum stake is\r\n");
    // The refusal code, negative or positive, comes back as the result of Place.
    EXPECT_EQ(Place("5"), -3523);
    // The bet record names the minimum; the placing repeats the server's text.
    EXPECT_EQ(Recorder->Messages(), (QStringList{"The minimum stake is 2.00", "The minimum stake is"}));

    Recorder->ClearLog();
    Server->Reply(PlacePath, "STATUS=0\r\nERRCODE=17\r\nBETERRMSG=Event closed\r\n");
    EXPECT_EQ(Place("5"), 17);
    EXPECT_EQ(Recorder->Messages(), (QStringList{"Event closed"}));
    EXPECT_EQ(ReceiptSteps, 0);
}

TEST_F(PlaceBetTest, ReplyWithoutAnErrorCodeIsNotTakenForAPlacedBet) {
    Server->Reply(PlacePath, "STATUS=0\r\nRECEIPT=5\r\nBETID=6\r\n");
    const quint32 rnd = Slip.RandomNumber;
    // Without ERRCODE the reply fails to read as an integer, Place gives -300, and the slip keeps
    // its random number for a resend.
    EXPECT_EQ(Place("5"), -300);
    EXPECT_EQ(Recorder->Messages(),
              (QStringList{"A error occured when updating bet data: '' is not a valid integer value"}));
    EXPECT_EQ(ReceiptSteps, 0);
    EXPECT_EQ(Slip.RandomNumber, rnd);
}

TEST_F(PlaceBetTest, AcceptedBetWithUnreadableFiguresStillCountsAsPlaced) {
    // ERRCODE 0 means the bet exists; sending the slip again would only be refused as a repeat.
    Server->Reply(PlacePath, "STATUS=0\r\nERRCODE=0\r\nRECEIPT=12\r\nBETID=34\r\nDATEMONTH=13\r\n");
    EXPECT_EQ(Place("5"), TF_PlaceBet::ResultPlaced);
    EXPECT_EQ(Recorder->Messages(),
              (QStringList{"A error occured when updating bet data: '' is not a valid integer value"}));
    // The receipt step still runs with what could be read.
    EXPECT_EQ(ReceiptNumber, 12);
    EXPECT_EQ(BetId, 34);
}

TEST_F(PlaceBetTest, LimitCodesShowTheRefusalWhenAuthorisationIsOffOrDeclined) {
    // The reply does not allow authorisation, so ERRMSG is shown.
    Server->Reply(PlacePath, Limit(-3516, "50.00", false));
    EXPECT_EQ(Place("80"), -3516);
    EXPECT_EQ(Recorder->Messages(), (QStringList{"Stake over limit"}));

    Recorder->ClearLog();
    // With feature 12 set, BETERRMSG is shown and no authorisation is offered, though the reply
    // allows it.
    TermSettings().WriteParamText(TRegistryTermApp::FeatureName(12), "1");
    Server->Reply(PlacePath, Limit(-3522, "50.00", true));
    EXPECT_EQ(Place("80"), -3522);
    EXPECT_EQ(Recorder->Messages(), (QStringList{"Over your limit"}));

    Recorder->ClearLog();
    TermSettings().WriteParamText(TRegistryTermApp::FeatureName(12), "0");
    // With feature 12 off, the operator is asked with text 373; declining sends no authorisation
    // request and keeps the stake.
    Recorder->AnswerConfirm(false);
    EXPECT_EQ(Place("80"), -3522);
    EXPECT_EQ(Recorder->Log(), (QStringList{"confirm: T373"}));
    EXPECT_EQ(Server->RequestsTo(AuthPath).size(), 0u);
    EXPECT_DOUBLE_EQ(Slip.Stake, 80.0);
}

// Runs in the real modal loop: the request goes out while the dialog shows, before the operator acts.
TEST_F(PlaceBetTest, YesAsksAtOnceAndAcceptStillTakesTheAllowedStakeWithdrawingTheRequest) {
    Server->Reply(PlacePath, Limit(-3516, "50.00", true));
    // The first reply answers the request sent as the dialog opens, the second the withdrawal.
    Server->ReplyInTurn(AuthPath, {Auth(2), Auth(13)});
    Recorder->AnswerConfirm(true);
    size_t requestsWhenShown = 0;
    Recorder->OperateModal<TF_Authorise>([this, &requestsWhenShown](TF_Authorise& d) {
        // The operator looks once the dialog has settled.
        QTimer::singleShot(0, &d, [this, &d, &requestsWhenShown] {
            requestsWhenShown = Server->RequestsTo(AuthPath).size();
            EXPECT_EQ(d.labAllowedStake->text(), "50.00");
            EXPECT_EQ(d.labStakePrompt->text(), "T372");
            EXPECT_EQ(d.labShowStatus->text(), "Status(2): T374");
            EXPECT_FALSE(d.ReqAuthButton->isEnabled());
            EXPECT_TRUE(d.Timer1.isActive());
            EXPECT_TRUE(d.AcceptBetButton->isEnabled());
            // Accepting the allowed stake withdraws the pending request with data4 14 and sends
            // the placing back with 50.00.
            d.AcceptBetButton->Click();
        });
    });
    EXPECT_EQ(Place("80"), TF_PlaceBet::OutcomeRetryWithAllowedStake);
    // The request had already gone out by the time the dialog settled.
    EXPECT_EQ(requestsWhenShown, 1u);
    EXPECT_DOUBLE_EQ(Slip.Stake, 50.0);
    EXPECT_DOUBLE_EQ(PlacingStake, 50.0);
    const auto requests = Server->RequestsTo(AuthPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Form("data4"), "");
    EXPECT_EQ(requests[1].Form("data4"), "14");
    EXPECT_EQ(ReceiptSteps, 0);
}

TEST_F(PlaceBetTest, WithoutAnAllowedStakeOnlyTheTraderCanHelp) {
    // MAXBET is empty, so there is no allowed stake: the prompt is text 373 and Accept stays
    // disabled.
    Server->Reply(PlacePath, Limit(-3800, "", true));
    Server->ReplyInTurn(AuthPath, {Auth(2), Auth(13)});
    Recorder->AnswerConfirm(true);
    OnAuthorise([](TF_Authorise& d) {
        EXPECT_EQ(d.labStakePrompt->text(), "T373");
        EXPECT_FALSE(d.AcceptBetButton->isEnabled());
        d.CancelButton->Click();
    });
    EXPECT_EQ(Place("80"), TF_PlaceBet::OutcomeNotAuthorised);
    // Cancelling leaves the stake as the operator asked.
    EXPECT_DOUBLE_EQ(Slip.Stake, 80.0);
}

TEST_F(PlaceBetTest, WaitingTwiceShowsItsTextOnceThenRefusalEndsIt) {
    Server->Reply(PlacePath, Limit(-3516, "50.00", true));
    Server->ReplyInTurn(AuthPath, {Auth(2), Auth(2), Auth(3), Auth(9)});
    Recorder->AnswerConfirm(true);
    OnAuthorise([this](TF_Authorise& d) {
        EXPECT_FALSE(d.ReqAuthButton->isEnabled());
        EXPECT_TRUE(d.Timer1.isActive());
        // While waiting, the dialog polls every 5000 ms.
        EXPECT_EQ(d.Timer1.interval(), 5000);
        EXPECT_EQ(d.ShownStatus, 2);
        // The marker shows whether the next poll rewrites the label.
        d.labShowStatus->setText("marker");
        d.Timer1Timer();
        // The same status again: polled, but its text is not shown a second time.
        EXPECT_EQ(d.labShowStatus->text(), "marker");
        EXPECT_TRUE(d.Timer1.isActive());
        d.Timer1Timer();
        EXPECT_EQ(d.labShowStatus->text(), "Status(3): T375");
        // Status 9 ends the polling and shows its text as information, placed 5 pixels right of
        // the dialog's frame.
        d.Timer1Timer();
        EXPECT_EQ(d.labShowStatus->text(), "Status(9): T376");
        EXPECT_FALSE(d.Timer1.isActive());
        EXPECT_EQ(Recorder->LastInformationPos(),
                  QPoint(d.frameGeometry().right() + 5, d.frameGeometry().top()));
    });
    EXPECT_EQ(Place("80"), TF_PlaceBet::OutcomeNotAuthorised);
    const auto polls = Server->RequestsTo(AuthPath);
    ASSERT_EQ(polls.size(), 4u);
    // The first request names the bet by its id, 7001, as data3.
    EXPECT_EQ(polls[0].FormPairs,
              (TPairs{{"loginid", "4400"}, {"sessionid", "987654321"}, {"data3", "7001"}}));
    for (size_t i = 1; i < polls.size(); ++i)
        EXPECT_EQ(polls[i].FormPairs, polls[0].FormPairs) << "a poll sends back the RESPSTATUS 0 it got";
    // Only the final status is shown as information.
    EXPECT_EQ(Recorder->Log().filter("info: ").join('|'), "info: T376");
    EXPECT_EQ(ReceiptSteps, 0);
}

TEST_F(PlaceBetTest, StatedAmountThenTransactionNumberPlacesTheAuthorisedBet) {
    Server->Reply(PlacePath, Limit(-3522, "50.00", true));
    // The first reply states 40.00 allowed; the second, sent on Accept, carries the transaction
    // number and the receipt.
    Server->ReplyInTurn(
        AuthPath,
        {Auth(11, "AUTHAMOUNT=40.00\r\n"),
         Auth(11, std::string("AUTHAMOUNT=40.00\r\nTRANSNUM=9911\r\nRECEIPT=88200\r\nBETID=7002\r\n") +
                      ReceiptFigures)});
    Recorder->AnswerConfirm(true);
    OnAuthorise([](TF_Authorise& d) {
        EXPECT_TRUE(d.Offered);
        EXPECT_FALSE(d.FullyAuthorised);
        EXPECT_EQ(d.AllowedStakeText, "40.00");
        EXPECT_EQ(d.labAllowedStake->text(), "40.00");
        EXPECT_EQ(d.labStakePrompt->text(), "T440");
        EXPECT_EQ(d.labShowStatus->text(), "Status(11): T378");
        EXPECT_TRUE(d.AcceptBetButton->isEnabled());
        // A stated amount stops the polling until the operator acts.
        EXPECT_FALSE(d.Timer1.isActive());
        d.AcceptBetButton->Click();
    });
    EXPECT_EQ(Place("80"), TF_PlaceBet::ResultPlaced);
    // Accepting an offered amount sends data4 15 on the last request, whose reply carries the
    // receipt of the placed bet.
    EXPECT_EQ(Server->RequestsTo(AuthPath).back().Form("data4"), "15");
    EXPECT_EQ(ReceiptSteps, 1);
    EXPECT_EQ(AuthTransNum, 9911);
    EXPECT_EQ(ReceiptNumber, 88200);
    EXPECT_EQ(BetId, 7002);
    EXPECT_DOUBLE_EQ(Slip.Stake, 40.0);
    EXPECT_DOUBLE_EQ(PlacingStake, 40.0);
    // The time of the authorisation is recorded on the slip.
    EXPECT_FALSE(Slip.AuthDateTimeText.isEmpty());
    EXPECT_EQ(Recorder->Log().filter("info: ").join('|'), "info: T378");
}

// A trader accepts while the dialog waits: its timer's poll brings the offer, and the operator's
// acceptance places the bet at once.
TEST_F(PlaceBetTest, AFullAuthorisationFoundByThePollIsPlacedWhenAccepted) {
    Server->Reply(PlacePath, Limit(-3516, "50.00", true));
    Server->ReplyInTurn(
        AuthPath,
        {Auth(2, "AUTHAMOUNT=50.00\r\n"), Auth(12, "AUTHAMOUNT=80.00\r\n"),
         Auth(12, std::string("AUTHAMOUNT=80.00\r\nTRANSNUM=9912\r\nRECEIPT=88300\r\nBETID=7003\r\n") +
                      ReceiptFigures)});
    Recorder->AnswerConfirm(true);
    OnAuthorise([this](TF_Authorise& d) {
        // A single timer poll brings status 12 with 80.00, a full authorisation.
        d.Timer1Timer();
        EXPECT_TRUE(d.FullyAuthorised);
        // 80.00 is what the trader allowed, above the counter's own 50.00: the prompt must say so.
        EXPECT_EQ(d.labAllowedStake->text(), "80.00");
        EXPECT_EQ(d.labStakePrompt->text(), "T440");
        EXPECT_EQ(d.labShowStatus->text(), "Status(12): T377");
        EXPECT_EQ(Recorder->LastInformationPos(),
                  QPoint(d.frameGeometry().left() + 25, d.frameGeometry().top() + 20));
        EXPECT_FALSE(d.Timer1.isActive());
        d.AcceptBetButton->Click();
    });
    EXPECT_EQ(Place("80"), TF_PlaceBet::ResultPlaced);
    const auto polls = Server->RequestsTo(AuthPath);
    ASSERT_EQ(polls.size(), 3u);
    // The timer's poll sends no data4; only the acceptance sends 15.
    EXPECT_EQ(polls[1].Form("data4"), "");
    EXPECT_EQ(polls[2].Form("data4"), "15");
    EXPECT_EQ(AuthTransNum, 9912);
    EXPECT_EQ(ReceiptNumber, 88300);
    EXPECT_EQ(BetId, 7003);
    EXPECT_DOUBLE_EQ(Slip.Stake, 80.0);
}

// One cancel scenario: its name, the authorisation replies in order, and whether cancelling sends
// a withdrawal.
struct TCancelCase {
    const char* Name;
    std::vector<std::string> Replies;
    bool Withdraws;
};

// Listed by what the case holds, not by its bytes.
void PrintTo(const TCancelCase& c, std::ostream* os) {
    *os << c.Name;
}

// Runs the placing fixture once for each TCancelCase.
class PlaceBetCancel : public PlaceBetTest, public ::testing::WithParamInterface<TCancelCase> {};

TEST_P(PlaceBetCancel, WithdrawsOnlyAfterAWaitingStatusWasShown) {
    const TCancelCase c = GetParam();
    Server->Reply(PlacePath, Limit(-3516, "50.00", true));
    Server->ReplyInTurn(AuthPath, c.Replies);
    Recorder->AnswerConfirm(true);
    // The last reply is kept for the withdrawal, so the others count the requests before Cancel:
    // one as the dialog opens, the rest by the timer.
    const size_t polls = c.Replies.size() - 1;
    OnAuthorise([polls](TF_Authorise& d) {
        // The first request went out as the dialog showed.
        for (size_t i = 1; i < polls; ++i)
            d.Timer1Timer();
        d.CancelButton->Click();
    });
    EXPECT_EQ(Place("80"), TF_PlaceBet::OutcomeNotAuthorised);
    const auto requests = Server->RequestsTo(AuthPath);
    // In WhileWithTheTrader, statuses 2 and 3 are two requests and Cancel adds the withdrawal with
    // data4 14, three in all; after a failed request or a stated amount, Cancel sends nothing.
    ASSERT_EQ(requests.size(), polls + (c.Withdraws ? 1 : 0));
    if (c.Withdraws) {
        EXPECT_EQ(requests.back().Form("data4"), "14");
    }
    EXPECT_DOUBLE_EQ(Slip.Stake, 80.0);
}

// Each case takes its test name from Name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceBetCancel,
    ::testing::Values(
        TCancelCase{"AfterTheRequestFailed", {"not a reply", Auth(14)}, false},
        TCancelCase{"WhileWaiting", {Auth(2), Auth(14)}, true},
        TCancelCase{"WhileWithTheTrader", {Auth(2), Auth(3), Auth(14)}, true},
        TCancelCase{"AfterAnAmountWasAuthorised", {Auth(11, "AUTHAMOUNT=40\r\n"), Auth(14)}, false},
        TCancelCase{"AfterTheBetWasAuthorised", {Auth(12, "AUTHAMOUNT=40\r\n"), Auth(14)}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlaceBetTest, AFailedPollKeepsWaiting) {
    Server->Reply(PlacePath, Limit(-3516, "50.00", true));
    // The middle poll gets a reply that cannot be read.
    Server->ReplyInTurn(AuthPath, {Auth(2), "not a reply", Auth(11, "AUTHAMOUNT=45\r\n")});
    Recorder->AnswerConfirm(true);
    OnAuthorise([this](TF_Authorise& d) {
        d.Timer1Timer();
        // A failed poll shows text 384 but keeps the last status, 2, and keeps the timer running.
        EXPECT_EQ(Recorder->Messages().last(), "T384");
        EXPECT_EQ(d.AuthStatus, 2);
        EXPECT_TRUE(d.Timer1.isActive());
        d.Timer1Timer();
        EXPECT_EQ(d.AuthStatus, 11);
        d.CancelButton->Click();
    });
    EXPECT_EQ(Place("80"), TF_PlaceBet::OutcomeNotAuthorised);
}

TEST_F(PlaceBetTest, AFailedFirstRequestCanBeSentAgain) {
    Server->Reply(PlacePath, Limit(-3516, "50.00", true));
    Server->ReplyInTurn(AuthPath, {"garbage", Auth(2), Auth(13)});
    Recorder->AnswerConfirm(true);
    OnAuthorise([this](TF_Authorise& d) {
        EXPECT_EQ(Recorder->Messages().last(), "T384");
        // A failed first request leaves status 1, no polling, and the request button enabled to
        // send again.
        EXPECT_EQ(d.AuthStatus, 1);
        EXPECT_FALSE(d.Timer1.isActive());
        ASSERT_TRUE(d.ReqAuthButton->isEnabled());
        d.ReqAuthButton->Click();
        EXPECT_EQ(d.AuthStatus, 2);
        EXPECT_FALSE(d.ReqAuthButton->isEnabled());
        d.CancelButton->Click();
    });
    EXPECT_EQ(Place("80"), TF_PlaceBet::OutcomeNotAuthorised);
    // The failed request, the resent one, then the withdrawal on Cancel, since status 2 had been
    // shown.
    EXPECT_EQ(Server->RequestsTo(AuthPath).size(), 3u);
}
