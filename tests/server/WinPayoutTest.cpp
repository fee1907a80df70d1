/*
 * Drives the server's win look-up and payout commands, and the trader results page that settles
 * bets, against a fixture seeded with settled bets. GetWin and Pay wrap SessionPost with Type 1
 * and Type 2 and the receipt, and PostResult sends a form to the results page with trader headers
 * and a token from TraderToken. Tests check reply fields and error codes and count rows in
 * bet_payouts and money_audit, including twenty threads paying one bet at once. The results test
 * pins a fixed clock so events can be reopened, bet on and then started.
 */
#include "ServerFixture.h"

#include "base/Clock.h"
#include "storage/Database.h"
#include "seed/SettledBetSeeder.h"

#include <httplib.h>

#include <thread>

using namespace kalvo_server;

namespace {

constexpr const char* ResultsPath = "/web/admin/results";
constexpr const char* FormType = "application/x-www-form-urlencoded";

// Rounds to the nearest cent, so "25.00" gives 2500 and "7.40" gives 740; std::stod throws on text
// that is not a number, an empty value included.
long long Cents(const std::string& amount) {
    return std::llround(std::stod(amount) * 100);
}

} // namespace

class WinPayout : public TServerFixture {
protected:
    // Set in the constructor, so it is in place before the fixture's SetUp runs.
    WinPayout() { SeedSettledBets = true; }

    TServerReply GetWin(const TLogonIds& ids, const std::string& receipt) {
        return SessionPost("getwin", ids, {{"Type", "1"}, {"RECEIPT", receipt}});
    }
    TServerReply Pay(const TLogonIds& ids, const std::string& receipt) {
        return SessionPost("inspay", ids, {{"Type", "2"}, {"RECEIPT", receipt}});
    }
    // A fresh client for each post; the token is appended as the last form field.
    httplib::Result PostResult(const std::string& body, const std::string& token) {
        httplib::Client client("127.0.0.1", Server->Port());
        return client.Post(ResultsPath, TraderHeaders("trader", "trader1234"), body + "&token=" + token,
                           FormType);
    }
};

TEST_F(WinPayout, EveryStateOfAReceiptHasItsAnswer) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    struct TCase {
        std::string Receipt;
        int ErrCode;
        std::string PayStatus;
        std::string Amount;
    };
    // Each case gives receipt, expected error code, PAYSTATUS and AMOUNT; every error case expects
    // both fields empty. "5.9001" is read like 9001, while "1.9001" gets error 1 like the unknown
    // 4711, and non-digits, an empty receipt and a minus sign all get 1400.
    const TCase cases[] = {
        {"9001", 0, "0", "25.00"}, {"9002", 3, "", ""},     {"9003", 0, "1", "37.00"},
        {"9004", 0, "0", "8.00"},  {"9005", 2, "", ""},     {"5.9001", 0, "0", "25.00"},
        {"1.9001", 1, "", ""},     {"4711", 1, "", ""},     {"12a", 1400, "", ""},
        {"", 1400, "", ""},        {"-9001", 1400, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Receipt);
        const TServerReply r = GetWin(demo, c.Receipt);
        // Errors come only through ErrCode; the reply status stays 0 in every case.
        EXPECT_EQ(r.Status(), 0);
        EXPECT_EQ(r.ErrCode(), c.ErrCode);
        EXPECT_EQ(r.Value("PAYSTATUS"), c.PayStatus);
        EXPECT_EQ(r.Value("AMOUNT"), c.Amount);
    }
    // Another shop's counter cannot learn that the receipt exists.
    EXPECT_EQ(GetWin(LogonOk("berlin", "berlin1234"), "9001").ErrCode(), 1);
}

TEST_F(WinPayout, AWinningBetIsPaidOnceWithOneAuditRow) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const TServerReply paid = Pay(demo, "9001");
    // A payout id above zero marks the first request as the one that paid.
    EXPECT_GT(paid.Int("PAYID"), 0);
    EXPECT_EQ(paid.Value("AMOUNT"), "25.00");

    // The paying counter's repeat (its reply was lost) is answered as the first time; another counter
    // of the shop is refused.
    const TServerReply again = Pay(demo, "9001");
    EXPECT_EQ(again.ErrCode(), 0) << again.Body;
    for (const char* key : {"PAYID", "BETID", "AMOUNT"})
        EXPECT_EQ(again.Value(key), paid.Value(key)) << key;
    // Another counter of the same shop gets PAYID 0 with error code 5.
    const TServerReply other = Pay(LogonOk("anna", "anna1234"), "9001");
    EXPECT_EQ(other.Int("PAYID"), 0);
    EXPECT_EQ(other.ErrCode(), 5);
    // After the payout the look-up reports PAYSTATUS 1, the state the seeded 9003 already had.
    EXPECT_EQ(GetWin(demo, "9001").Value("PAYSTATUS"), "1");
    // Each of these receipts failed or was already paid at look-up, and none of them gets a
    // payout.
    for (const char* refused : {"9002", "9003", "9005", "4711"})
        EXPECT_EQ(Pay(demo, refused).Int("PAYID"), 0) << refused;

    EXPECT_EQ(One("SELECT COUNT(*) FROM bet_payouts WHERE terminal_id = 1"), 1);
    EXPECT_EQ(One("SELECT COUNT(*) FROM money_audit WHERE kind = 'bet payout' AND terminal_id = 1"), 1);
    // The payout is written to the audit as a negative amount, -2500 cents for 25.00.
    EXPECT_EQ(One("SELECT amount_cents FROM money_audit WHERE terminal_id = 1"), -2500);
}

TEST_F(WinPayout, TwentyCountersPayingOneBetAtOncePayItOnce) {
    const TLogonIds sessions[] = {LogonOk("demo", "demo1234"), LogonOk("anna", "anna1234")};
    // Sized before the threads start, so each thread writes only its own slot and no lock is
    // needed.
    std::vector<TServerReply> replies(20);
    std::vector<std::thread> clients;
    for (int i = 0; i < 20; ++i)
        clients.emplace_back([&, i] { replies[i] = Pay(sessions[i % 2], "9004"); });
    for (std::thread& t : clients)
        t.join();
    // One counter wins and each of its attempts reads that one payout; the other counter's are refused.
    const long long payId = One("SELECT p.id FROM bet_payouts p JOIN bets b ON b.id = p.bet_id"
                                " WHERE b.receipt_number = 9004");
    // The counter that paid is read from the payout row, not guessed from the replies.
    const long long winner = One("SELECT p.terminal_id FROM bet_payouts p JOIN bets b ON b.id = p.bet_id"
                                 " WHERE b.receipt_number = 9004");
    for (int i = 0; i < 20; ++i) {
        const bool won = sessions[i % 2].TerminalId == winner;
        EXPECT_EQ(replies[i].Int("PAYID"), won ? payId : 0) << replies[i].Body;
        EXPECT_EQ(replies[i].ErrCode(), won ? 0 : 5) << replies[i].Body;
    }
    EXPECT_EQ(One("SELECT COUNT(*) FROM bet_payouts"), 2); // the seeded payout and this one
    // One audit row per payout, the seeded one included.
    EXPECT_EQ(One("SELECT COUNT(*) FROM money_audit"), 2);
}

// Two selections, settled on the trader page, against what the placing reply promised.
TEST_F(WinPayout, ResultsSettleBetsAsTheReceiptPromised) {
    // The clock stays fixed until Set or Advance moves it.
    TClock::TFixed clock(TClock::Current());
    const TLogonIds demo = LogonOk("demo", "demo1234");
    struct TCase {
        std::string Home; // result body for event 101
        std::string Draw; // result body for event 102
        int ErrCode;
        std::string Expected; // "promised", "stake", "single" or ""
    };
    // Both selections won gives the promised amount; a losing second selection gives error 3; both
    // void gives back the gross stake; one void leaves a single at 1.85.
    const TCase cases[] = {
        {"action=result&won=1011", "action=result&won=1022", 0, "promised"},
        {"action=result&won=1011", "action=result&won=1021", 3, ""},
        {"action=void", "action=void", 0, "stake"},
        {"action=result&won=1011", "action=void", 0, "single"},
    };
    // Also makes the last PlacePairs argument different for each placement, 1000 + n.
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(n);
        // Fresh events for each case: a result once entered stands.
        {
            TDatabasePool::TLease db = Server->Pool().Acquire();
            // Reopens both events with kickoff an hour ahead of real time and clears their
            // outcomes, so the bet can be placed again.
            db->Query("UPDATE events SET status = 'open', kickoff = ?1 WHERE id IN (101, 102)")
                .Bind(1, TClock::Format(std::chrono::system_clock::now() + std::chrono::hours(1)))
                .Run();
            db->Execute("UPDATE outcomes SET result = NULL WHERE event_id IN (101, 102)");
        }
        // Moves the fixed clock to real time, before the new kickoff, so placing is allowed.
        clock.Set(std::chrono::system_clock::now());
        const TServerReply placed = SessionPost("place", demo,
                                                PlacePairs({{101, 1, "1.85", 4}, {102, 2, "4.00", 2}},
                                                           "10.00", "7.40", std::to_string(1000 + n)));
        ASSERT_EQ(placed.ErrCode(), 0) << placed.Body;
        const std::string receipt = placed.Value("RECEIPT");
        // Unsettled, the look-up gives code 2, as it does for the seeded 9005.
        EXPECT_EQ(GetWin(demo, receipt).ErrCode(), 2);

        // Two hours on, both events have started; the next test shows a result for an event that
        // has not started is refused.
        clock.Advance(std::chrono::hours(2));
        const std::string token = TraderToken("trader", "trader1234", ResultsPath);
        EXPECT_EQ(PostResult("event=101&" + c.Home, token)->status, 303);
        // One result alone still leaves the bet unsettled.
        EXPECT_EQ(GetWin(demo, receipt).ErrCode(), 2);
        EXPECT_EQ(PostResult("event=102&" + c.Draw, token)->status, 303);

        const TServerReply win = GetWin(demo, receipt);
        EXPECT_EQ(win.ErrCode(), c.ErrCode);
        const long long promised =
            Cents(placed.Value("MAXWIN")) + Cents(placed.Value("WINBONUS")) - Cents(placed.Value("WINTAX"));
        if (c.Expected == "promised")
            EXPECT_EQ(Cents(win.Value("AMOUNT")), promised);
        if (c.Expected == "stake")
            EXPECT_EQ(win.Value("AMOUNT"), placed.Value("GROSSTAKE"));
        if (c.Expected == "single")
            EXPECT_EQ(Cents(win.Value("AMOUNT")), std::llround(Cents(placed.Value("NETSTAKE")) * 1.85));
        ++n;
    }
}

TEST_F(WinPayout, AResultNeedsTheTraderTheTokenAndAStartedEvent) {
    TClock::TFixed clock(TClock::Current() + std::chrono::hours(4)); // 101 has started, 103 has not
    const std::string token = TraderToken("trader", "trader1234", ResultsPath);
    httplib::Client anonymous("127.0.0.1", Server->Port());
    // No trader headers gives 401; a forged token gives 403.
    EXPECT_EQ(anonymous.Post(ResultsPath, "event=101&action=void&token=" + token, FormType)->status, 401);
    EXPECT_EQ(PostResult("event=101&action=void", "forged")->status, 403);
    // An event that has not started, an outcome not of event 101 and a result without a winner
    // each give 400.
    EXPECT_EQ(PostResult("event=103&action=void", token)->status, 400);
    EXPECT_EQ(PostResult("event=101&action=result&won=1031", token)->status, 400);
    EXPECT_EQ(PostResult("event=101&action=result", token)->status, 400);
    // None of the refused posts wrote a result.
    EXPECT_EQ(One("SELECT COUNT(*) FROM outcomes WHERE result IS NOT NULL"), 0);

    EXPECT_EQ(PostResult("event=101&action=result&won=1011", token)->status, 303);
    // Once a result is entered, voiding the event is refused.
    EXPECT_EQ(PostResult("event=101&action=void", token)->status, 400);
    EXPECT_EQ(One("SELECT COUNT(*) FROM outcomes WHERE event_id = 101 AND result = 'won'"), 1);
}
