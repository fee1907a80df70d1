// Paying a winning bet through the terminal's payout dialog against kalvo-server running in-process,
// with a proxy between them that can lose a reply after the server has done the work.
#include "KeyInput.h"
#include "TerminalEndToEnd.h"
#include "betting/PayoutBetWin.h"
#include "net/AgentBaseData.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"

#include "storage/Database.h"
#include "storage/DatabasePool.h"
#include "seed/SettledBetSeeder.h"

#include <QLineEdit>

using namespace kalvo_server;

// Runs each test through the lossy proxy with a logged-on terminal, the seeded settled bets in the
// server's database, and the four message texts the payout dialog can show.
class WinPayoutEndToEnd : public TTerminalEndToEnd {
protected:
    void SetUp() override {
        // Set before StartLoggedOn so the logged-on session runs through the proxy, which the test
        // later tells to lose a reply.
        ThroughLossyProxy = true;
        ASSERT_NO_FATAL_FAILURE(StartLoggedOn("KalvoWinPayoutE2E", {"GETWIN=getwin", "INSPAY=inspay"}));
        {
            // The lease lives only in this block, so it is given up before the dialog's requests
            // reach the server.
            TDatabasePool::TLease db = Server->Pool().Acquire();
            db->InTransaction([&] { TSettledBetSeeder::Seed(*db); });
        }
        // Recorder->Messages() is compared against these plain texts, so the dialog's messages
        // have to be read from these item numbers.
        for (const auto& [number, text] : {std::pair{216, "Paid already"}, std::pair{217, "Paid"},
                                           std::pair{384, "No connection"}, std::pair{424, "Refused"}})
            Texts().StoreText(TAppTextStrings::ItemName(number), text);
    }

    // Gives the payout ids for the receipt as the text Rows builds, empty while the bet is unpaid;
    // comparing two results shows whether a second row appeared.
    std::string PayoutsOf(int receipt) {
        return Rows(
            "SELECT p.id FROM bet_payouts p JOIN bets b ON b.id = p.bet_id WHERE b.receipt_number = " +
            std::to_string(receipt));
    }
};

TEST_F(WinPayoutEndToEnd, APayoutWhoseReplyIsLostIsShownPaidWhenTheOperatorPressesPayoutAgain) {
    const QString receipt = QString::number(TSettledBetSeeder::WonReceipt);
    TF_PayoutBetWin dialog(nullptr);
    dialog.show();
    TypeText(dialog.edReceiptNo, receipt);
    TypeKey(dialog.edReceiptNo, Qt::Key_Return, "\r");
    // The look-up reads the seeded won bet and fills its amount before the Payout button turns on.
    ASSERT_EQ(dialog.edAmount->text(), "25.00");
    ASSERT_TRUE(dialog.PayoutButton()->isEnabled());

    // The server still does the payout; only its reply to this one request is dropped on the way
    // back.
    Proxy->LoseNextReply();
    dialog.PayoutButton()->Click();
    EXPECT_EQ(Proxy->LostReplies(), 1);
    EXPECT_EQ(Recorder->Messages(), QStringList{"No connection"});
    const std::string paid = PayoutsOf(TSettledBetSeeder::WonReceipt);
    EXPECT_FALSE(paid.empty()) << "the server paid before the reply was lost";
    EXPECT_EQ(dialog.edReceiptNo->text(), receipt) << "everything stays for the retry";
    ASSERT_TRUE(dialog.PayoutButton()->isEnabled());

    // The repeat from the same counter is answered like the first request, so the dialog shows
    // "Paid" and clears itself.
    dialog.PayoutButton()->Click();
    EXPECT_EQ(Recorder->Messages(), (QStringList{"No connection", "Paid"}));
    EXPECT_TRUE(dialog.edReceiptNo->text().isEmpty());
    EXPECT_TRUE(dialog.edAmount->text().isEmpty());
    EXPECT_FALSE(dialog.PayoutButton()->isEnabled());
    EXPECT_EQ(PayoutsOf(TSettledBetSeeder::WonReceipt), paid) << "one payout row, the first one";
    // One audit row of -2500 cents, the 25.00 taken out of the till; Rows ends each row with ";".
    EXPECT_EQ(Rows("SELECT amount_cents FROM money_audit WHERE kind = 'bet payout' AND terminal_id = " +
                   std::to_string(Session().TerminalID)),
              "-2500;");

    // The receipt brought back later is told apart by the look-up.
    TypeText(dialog.edReceiptNo, receipt);
    // Looking the receipt up again gives "Paid already" and leaves the button off.
    TypeKey(dialog.edReceiptNo, Qt::Key_Return, "\r");
    EXPECT_EQ(Recorder->Messages().last(), "Paid already");
    EXPECT_FALSE(dialog.PayoutButton()->isEnabled());
}
