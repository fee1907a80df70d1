// The receipt choice sending an SMS through kalvo-server running in-process on a seeded database.
#include "DialogRecorder.h"
#include "KeyInput.h"
#include "TerminalEndToEnd.h"
#include "TestHome.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "receipts/SelectReceiptType.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"

#include "storage/Database.h"
#include "storage/DatabasePool.h"
#include "InProcessServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kalvo_server;

// Each test starts from a terminal logged on to the in-process server, so the bets it writes
// belong to that terminal's session.
class SmsReceiptEndToEnd : public TTerminalEndToEnd {
protected:
    void SetUp() override {
        // The two entries name the inttelcodes and smsreceipt requests, the two the receipt choice
        // calls in this test.
        ASSERT_NO_FATAL_FAILURE(
            StartLoggedOn("KalvoSmsE2E", {"INTTELCODES=inttelcodes", "SMSRECEIPT=smsreceipt"}));
    }
    // A bet of this terminal's session, as a placing leaves it.
    std::int64_t Bet() {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        db->Query("INSERT INTO bets (terminal_id, session_id, operator_id, rnd, receipt_number, placed_at,"
                  " stake_cents, total_odds, potential_win_cents, selection_count)"
                  " VALUES (?1, ?2, 1, 1, 7, '2030-01-01 12:00:00', 500, 1.85, 925, 1)")
            .Bind(1, static_cast<std::int64_t>(Session().TerminalID))
            .Bind(2, static_cast<std::int64_t>(Session().LoginID))
            .Run();
        // Read on the same leased connection right after the bet insert, before the selection row
        // is added, so the selection points at this bet.
        const std::int64_t id = db->LastInsertId();
        db->Query("INSERT INTO bet_selections (bet_id, position, event_code, title, selection, odds)"
                  " VALUES (?1, 1, 'E1', 'Rovers - United', '1', 1.85)")
            .Bind(1, id)
            .Run();
        return id;
    }
    // Rows puts the separator after every row, so one queued message reads as "mobile message\n".
    std::string Outbox() { return Rows("SELECT mobile || ' ' || message FROM sms_outbox", "\n"); }
};

TEST_F(SmsReceiptEndToEnd, TheChosenCountryAndNumberReceiveTheReceipt) {
    const std::int64_t bet = Bet();
    // The handler is registered before ChooseReceipt opens the modal dialog, and it runs while the
    // dialog is shown.
    Recorder->OperateModal<TF_SelectReceiptType>([](TF_SelectReceiptType& dialog) {
        // Picked from the open list, as the key rule would stop at Slovakia.
        const int sweden = dialog.cbIntTelCodes->findText("Sweden, 46");
        dialog.cbIntTelCodes->setCurrentIndex(sweden);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it for the dialog's handler to take the country.
        emit dialog.cbIntTelCodes->activated(sweden);
        TypeText(dialog.edMobNum, "701234567");
        dialog.OkButton()->Click();
    });
    EXPECT_FALSE(TF_SelectReceiptType::ChooseReceipt(QString::number(bet), nullptr));
    // rnd 1 and receipt number 7 give "receipt 1.7"; 500 and 925 cents show as 5.00 and 9.25 EUR.
    EXPECT_EQ(Outbox(),
              "+46701234567 Kalvo Corner Bets receipt 1.7: Rovers - United 1 @ 1.85; Stake 5.00 EUR, "
              "possible win 9.25 EUR.\n");
}
