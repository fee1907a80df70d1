// The counter's shift and drawer, bet check, cancel and reprint against kalvo-server in-process.
#include "ServerFixture.h"

#include "base/Clock.h"
#include "seed/AccountSeeder.h"
#include "seed/SettledBetSeeder.h"

#include <httplib.h>

using namespace kalvo_server;

namespace {

// Every Bet places this one selection on event 101, whose kickoff the cancel test moves.
const std::vector<TSelection> OnePick = {{101, 1, "1.85", 4}};

} // namespace

// Seeds settled bets and client accounts, lowers the hash iterations for speed, and logs demo on
// before each test.
class Shifts : public TServerFixture {
protected:
    // Set in the constructor, so they are in place before SetUp runs.
    Shifts() {
        SeedSettledBets = true;
        SeedClientAccounts = true;
    }
    void Configure(TServerConfig& config) override {
        config.AccountHashIterations = TestIterations;
        config.ReceiptCodeIterations = TestIterations;
    }
    void SetUp() override {
        // The server must be up before LogonOk can log demo on.
        TServerFixture::SetUp();
        Demo = LogonOk("demo", "demo1234");
    }

    // RND is each request's retry key: the tests below show that repeating it repeats the first
    // answer instead of acting twice.
    TServerReply OpenShift(const TLogonIds& ids, const std::string& amount, const std::string& rnd) {
        return SessionPost("shiftopen", ids, {{"RND", rnd}, {"FLOAT", amount}});
    }
    // TYPE 1 is reported as cash in and TYPE 2 as cash out.
    TServerReply Move(const TLogonIds& ids, const std::string& type, const std::string& amount,
                      const std::string& rnd, const std::string& reason = "float top-up") {
        return SessionPost("cashmove", ids, {{"RND", rnd}, {"TYPE", type}, {"AMOUNT", amount}, {"REASON", reason}});
    }
    TServerReply CloseShift(const TLogonIds& ids, const std::string& counted, const std::string& rnd,
                            const std::string& comment = "") {
        return SessionPost("shiftclose", ids, {{"RND", rnd}, {"COUNTED", counted}, {"COMMENT", comment}});
    }
    // Places a single on the first match and answers its receipt number as "counter.number".
    std::string Bet(const TLogonIds& ids, const std::string& stake, const std::string& rnd) {
        const TServerReply r = SessionPost("place", ids, PlacePairs(OnePick, stake, "", rnd));
        EXPECT_EQ(r.ErrCode(), 0) << r.Body;
        // E.g. terminal 1 and receipt 17 give "1.17".
        return std::to_string(ids.TerminalId) + "." + r.Value("RECEIPT");
    }
    TServerReply Cancel(const TLogonIds& ids, const std::string& receipt, const std::string& rnd) {
        return SessionPost("betcancel", ids, {{"RECEIPT", receipt}, {"RND", rnd}, {"REASON", "wrong match"}});
    }
    TServerReply Reprint(const TLogonIds& ids, const std::string& receipt, const std::string& rnd) {
        return SessionPost("reprint", ids, {{"RECEIPT", receipt}, {"RND", rnd}});
    }

    TLogonIds Demo;
};

// One shift takes every kind of movement; the expected drawer must match the counted sum to the
// cent, and repeating a request's RND must answer, not act again.
TEST_F(Shifts, AShiftWithEveryKindOfMovementBalancesToTheCentAndItsRequestsAreSafeToRepeat) {
    const TServerReply opened = OpenShift(Demo, "100.00", "11");
    ASSERT_EQ(opened.ErrCode(), 0) << opened.Body;
    // The same RND 11 answers the same SHIFTID, while a new RND with a shift already open is
    // refused with 1601.
    EXPECT_EQ(OpenShift(Demo, "100.00", "11").Value("SHIFTID"), opened.Value("SHIFTID"));
    EXPECT_EQ(OpenShift(Demo, "100.00", "12").ErrCode(), 1601);

    Bet(Demo, "10.00", "21");
    // Stakes of 10.00 and 4.50 make "stake 2 14.50" in the report; the 4.50 is then cancelled.
    const std::string cancelled = Bet(Demo, "4.50", "22");
    ASSERT_EQ(Cancel(Demo, cancelled, "31").ErrCode(), 0);
    // Receipt 9001 is a seeded win whose payout appears as -25.00 in the report.
    ASSERT_EQ(SessionPost("inspay", Demo, {{"Type", "2"}, {"RECEIPT", "9001"}}).Int("PAYID") > 0, true);
    ASSERT_EQ(SessionPost("placedeposit", Demo,
                          {{"BET_TYPE", "40000"}, {"DAC", "MARIA.K"}, {"AMOUNT", "20.00"}, {"RND", "41"}})
                  .ErrCode(),
              0);
    // The account payout's net is read from its reply, since the test does not fix it.
    const TServerReply request = SessionPost("requestpayout", Demo, {{"rcode", TAccountSeeder::RequestCode}});
    const TServerReply accountPayout =
        SessionPost("effectpayout", Demo,
                    {{"rcode", TAccountSeeder::ReceiptCode}, {"comment", ""}, {"forc", "0"},
                     {"wid", request.Value("WID")}});
    ASSERT_EQ(accountPayout.ErrCode(), 0) << accountPayout.Body;
    ASSERT_EQ(Move(Demo, "1", "50.00", "51").ErrCode(), 0);
    const TServerReply skim = Move(Demo, "2", "30.05", "52", "to the safe");
    ASSERT_EQ(skim.ErrCode(), 0);
    // Same RND and same content repeats MOVEID; the same RND with another type is refused with
    // 1606.
    EXPECT_EQ(Move(Demo, "2", "30.05", "52", "to the safe").Value("MOVEID"), skim.Value("MOVEID"));
    EXPECT_EQ(Move(Demo, "1", "30.05", "52").ErrCode(), 1606);

    // 100 + 10 + 4.50 - 4.50 - 25 + 20 - net payout + 50 - 30.05
    const long long net = std::llround(std::stod(accountPayout.Value("NETAMOUNT")) * 100);
    // With a net payout of 40.00: 10000 + 1000 - 2500 + 2000 - 4000 + 5000 - 3005 = 8495 cents;
    // the 4.50 stake and its cancel offset each other.
    const long long expected = 10000 + 1000 - 2500 + 2000 - net + 5000 - 3005 + 450 - 450;
    // Writes cents as a decimal, e.g. 8495 gives 84.95 and 8405 gives 84.05.
    const std::string counted = std::to_string(expected / 100) + "." + std::to_string(expected % 100 / 10) +
                                std::to_string(expected % 10);
    EXPECT_EQ(SessionPost("shiftstate", Demo).Value("EXPECTED"), counted);
    const TServerReply report = CloseShift(Demo, counted, "61");
    ASSERT_EQ(report.ErrCode(), 0) << report.Body;
    EXPECT_EQ(report.Value("FLOAT"), "100.00");
    EXPECT_EQ(report.Value("EXPECTED"), counted);
    EXPECT_EQ(report.Value("DIFFERENCE"), "0.00");
    std::string kinds;
    // Report items are numbered from 1 to ITEM_COUNT, each with KINDNAME_n, COUNT_n and SUM_n.
    for (int i = 1; i <= report.Int("ITEM_COUNT"); ++i) {
        const std::string n = std::to_string(i);
        kinds += report.Value("KINDNAME_" + n) + " " + report.Value("COUNT_" + n) + " " +
                 report.Value("SUM_" + n) + ";";
    }
    // Money leaving the drawer is summed negative, and the kinds come in this order.
    EXPECT_EQ(kinds, "stake 2 14.50;win payout 1 -25.00;deposit 1 20.00;account payout 1 -" +
                         accountPayout.Value("NETAMOUNT") + ";cancellation 1 -4.50;cash in 1 50.00;"
                         "cash out 1 -30.05;");
    // RND 61 again returns the identical report; a new RND after closing finds no open shift
    // (1602), and shiftstate shows SHIFTID 0.
    EXPECT_EQ(CloseShift(Demo, counted, "61").Body, report.Body) << "a lost reply is answered again";
    EXPECT_EQ(CloseShift(Demo, counted, "62").ErrCode(), 1602);
    EXPECT_EQ(SessionPost("shiftstate", Demo).Int("SHIFTID"), 0);
}

TEST_F(Shifts, ADifferenceAboveTheShopsThresholdNeedsACommentAndIsRecorded) {
    ASSERT_EQ(OpenShift(Demo, "50.00", "1").ErrCode(), 0);
    EXPECT_EQ(CloseShift(Demo, "44.99", "2").ErrCode(), 1605);
    // The refused close leaves the shift open.
    EXPECT_EQ(One("SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL"), 1) << "nothing closed";
    const TServerReply closed = CloseShift(Demo, "44.99", "3", "customer paid short");
    ASSERT_EQ(closed.ErrCode(), 0);
    EXPECT_EQ(closed.Value("DIFFERENCE"), "-5.01");
    EXPECT_EQ(Rows("SELECT expected_cents || ' ' || counted_cents || ' ' || difference_cents || ' ' || comment"
                   " FROM shifts"),
              "5000 4499 -501 customer paid short;");
    // Up to the threshold no comment is asked.
    ASSERT_EQ(OpenShift(Demo, "50.00", "4").ErrCode(), 0);
    EXPECT_EQ(CloseShift(Demo, "55.00", "5").Value("DIFFERENCE"), "5.00");

    // The trader's admin page for shop 1 must show the short difference in bold and the comment.
    const std::string page = [&] {
        httplib::Client client("127.0.0.1", Server->Port());
        return client.Get("/web/admin/shifts?shop=1", TraderHeaders("trader", "trader1234"))->body;
    }();
    EXPECT_NE(page.find("<strong>-5.01</strong>"), std::string::npos) << page;
    EXPECT_NE(page.find("customer paid short"), std::string::npos);
}

// Half past midnight in Berlin is still the day before in UTC: the trader asks for the shop's own day.
TEST_F(Shifts, TheShiftsPageTakesTheDayAndShowsTheTimesInTheShopsZone) {
    // Opened at 22:30 UTC; two hours of summer time make it 00:30 of the next local day in the
    // shop's zone.
    Sql("INSERT INTO shifts (terminal_id, shop_id, opened_by, opened_at, open_rnd, float_cents)"
        " VALUES (3, 2, 3, '2026-06-30 22:30:00', 1, 10000)");
    httplib::Client client("127.0.0.1", Server->Port());
    const httplib::Headers trader = TraderHeaders("trader", "trader1234");
    const std::string july = client.Get("/web/admin/shifts?shop=2&day=2026-07-01", trader)->body;
    EXPECT_NE(july.find("2026-07-01 00:30 CEST"), std::string::npos) << july;
    // Asked by the UTC day, the same shift is not found.
    const std::string june = client.Get("/web/admin/shifts?shop=2&day=2026-06-30", trader)->body;
    EXPECT_NE(june.find("No shift was opened in this shop on this day."), std::string::npos) << june;
}

// Each refused cancel answers the code of the first rule it breaks, and none writes a cancellation
// row.
TEST_F(Shifts, ACancelIsRefusedNamingTheRuleThatStopsIt) {
    TClock::TFixed clock(TClock::Current());
    const TLogonIds anna = LogonOk("anna", "anna1234");
    // Floats of 0 make the drawer equal the stakes alone.
    ASSERT_EQ(OpenShift(Demo, "0", "1").ErrCode(), 0);
    ASSERT_EQ(OpenShift(anna, "0", "1").ErrCode(), 0);
    const std::string late = Bet(Demo, "2.00", "2");
    const std::string kickedOff = Bet(Demo, "2.00", "3");
    // The kickoff goes into the past for one check, then far ahead, so the later cancels fail only
    // on their own rule.
    Sql("UPDATE events SET kickoff = '2000-01-01 00:00:00' WHERE id = 101");
    EXPECT_EQ(Cancel(Demo, kickedOff, "4").ErrCode(), 1623);
    Sql("UPDATE events SET kickoff = '2999-01-01 00:00:00' WHERE id = 101");
    // anna cancelling demo's bet is refused with 1624.
    EXPECT_EQ(Cancel(anna, kickedOff, "5").ErrCode(), 1624);
    // After 301 seconds the cancel window has passed (1622), so it is at most 300 seconds.
    clock.Advance(std::chrono::seconds(301));
    EXPECT_EQ(Cancel(Demo, late, "6").ErrCode(), 1622);

    const std::string earlierShift = Bet(Demo, "2.00", "7");
    // Three stakes of 2.00 on a float of 0 make 6.00.
    ASSERT_EQ(CloseShift(Demo, "6.00", "8").ErrCode(), 0);
    EXPECT_EQ(Cancel(Demo, earlierShift, "9").ErrCode(), 1602);
    ASSERT_EQ(OpenShift(Demo, "6.00", "10").ErrCode(), 0);
    // Once the shift is closed, a cancel finds no open shift (1602); in the new shift the bet
    // belongs to an earlier one (1625).
    EXPECT_EQ(Cancel(Demo, earlierShift, "11").ErrCode(), 1625);
    // Well-formed, but never sold: 1611, as in the bet check.
    EXPECT_EQ(Cancel(Demo, "1.9999", "12").ErrCode(), 1611);
    EXPECT_EQ(Count("bet_cancellations"), 0);
}

// A cancel refunds the stake, repeats its answer for the same RND, refuses a second cancel (1621),
// and the bet is then void for payout and shows as cancelled.
TEST_F(Shifts, ACancelledBetIsVoidForPayoutAndItsRetryGetsTheFirstAnswer) {
    ASSERT_EQ(OpenShift(Demo, "0", "1").ErrCode(), 0);
    const std::string receipt = Bet(Demo, "3.00", "2");
    const TServerReply cancelled = Cancel(Demo, receipt, "3");
    ASSERT_EQ(cancelled.ErrCode(), 0) << cancelled.Body;
    EXPECT_EQ(cancelled.Value("AMOUNT"), "3.00");
    EXPECT_EQ(Cancel(Demo, receipt, "3").Value("CANCELID"), cancelled.Value("CANCELID"));
    EXPECT_EQ(Cancel(Demo, receipt, "4").ErrCode(), 1621);
    EXPECT_EQ(Rows("SELECT reason || ' ' || amount_cents FROM bet_cancellations"), "wrong match 300;");

    // With the event settled, getwin refuses (1620) and inspay pays nothing.
    Sql("UPDATE events SET status = 'settled' WHERE id = 101");
    EXPECT_EQ(SessionPost("getwin", Demo, {{"Type", "1"}, {"RECEIPT", receipt}}).ErrCode(), 1620);
    EXPECT_EQ(SessionPost("inspay", Demo, {{"Type", "2"}, {"RECEIPT", receipt}}).Int("PAYID"), 0);
    EXPECT_EQ(SessionPost("betcheck", Demo, {{"RECEIPT", receipt}}).Value("BETSTATUS"), "cancelled");
}

// A reprint is marked as a copy and numbered, its RND replay adds no reprint, no bet row is added,
// and the receipt still pays once.
TEST_F(Shifts, AReprintIsMarkedAndRecordedAndTheOriginalPaysOnce) {
    const std::string receipt = std::to_string(TSettledBetSeeder::WonReceipt);
    const long long bets = Count("bets");
    const TServerReply first = Reprint(Demo, receipt, "1");
    ASSERT_EQ(first.ErrCode(), 0) << first.Body;
    EXPECT_EQ(first.Value("DUPLICATE"), "1");
    EXPECT_EQ(first.Value("REPRINTNO"), "1");
    EXPECT_EQ(first.Value("RECEIPT"), receipt);
    EXPECT_EQ(Reprint(Demo, receipt, "1").Value("REPRINTNO"), "1") << "a lost reply is no second reprint";
    EXPECT_EQ(Reprint(Demo, receipt, "2").Value("REPRINTNO"), "2");
    EXPECT_EQ(Count("bet_reprints"), 2);
    EXPECT_EQ(Count("bets"), bets);
    EXPECT_EQ(SessionPost("betcheck", Demo, {{"RECEIPT", receipt}}).Int("REPRINTS"), 2);

    EXPECT_GT(SessionPost("inspay", Demo, {{"Type", "2"}, {"RECEIPT", receipt}}).Int("PAYID"), 0);
    // The same receipt from anna's session, written with a counter prefix, pays nothing.
    EXPECT_EQ(SessionPost("inspay", LogonOk("anna", "anna1234"), {{"Type", "2"}, {"RECEIPT", "5." + receipt}})
                  .Int("PAYID"),
              0);
    EXPECT_EQ(Count("bet_payouts"), 2) << "the seeded paid bet and this one";

    const std::string last = Bet(Demo, "2.00", "3");
    // An empty receipt reprints the counter's last bet; Bet returns it as "1.number".
    EXPECT_EQ("1." + Reprint(Demo, "", "4").Value("RECEIPT"), last) << "empty: the counter's last bet";
}

TEST_F(Shifts, ABetCheckShowsEachSelectionWithItsResult) {
    // Odds in fractional (17/20 = 1.85) and American (+300 = 4.00) form; 1.85 x 4.00 = 7.40.
    const TServerReply placed =
        SessionPost("place", Demo, PlacePairs({{101, 1, "17/20", 4}, {102, 2, "+300", 2}}, "10.00", "7.40", "1"));
    ASSERT_EQ(placed.ErrCode(), 0) << placed.Body;
    // Only the first selection gets a result; the second stays open.
    Sql("UPDATE outcomes SET result = 'won' WHERE id = 1011");
    const TServerReply r = SessionPost("betcheck", Demo, {{"RECEIPT", placed.Value("RECEIPT")}});
    ASSERT_EQ(r.ErrCode(), 0) << r.Body;
    EXPECT_EQ(r.Value("RECEIPT"), "1." + placed.Value("RECEIPT"));
    EXPECT_EQ(r.Value("BETSTATUS"), "open");
    EXPECT_EQ(r.Value("STAKE"), "10.00");
    EXPECT_EQ(r.Value("POTWIN"), placed.Value("MAXWIN"));
    EXPECT_EQ(r.Value("PAID"), "0");
    EXPECT_EQ(r.Value("TERMINAL"), "Counter 1");
    ASSERT_EQ(r.Int("ITEM_COUNT"), 2);
    EXPECT_EQ(r.Value("RESULT_1") + " " + r.Value("RESULT_2"), "won open");
    EXPECT_EQ(r.Value("ODDS_2"), "4.00");
    // Malformed receipt texts answer 1610, a well-formed unknown one 1611.
    for (const auto& [text, code] : {std::pair{"x", 1610}, std::pair{"4711", 1611}, std::pair{"0.5", 1610}})
        EXPECT_EQ(SessionPost("betcheck", Demo, {{"RECEIPT", text}}).ErrCode(), code) << text;
}
