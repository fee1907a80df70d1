/*
 * Drives placing and authorisation through a server logged on as demo. Place posts a slip, Poll
 * asks about an authorisation by id and can send a place or withdraw command, and Admin reads or
 * decides the trader's page with a session cookie and token. Tests freeze or set the clock for
 * expiry, delays and receipt times. They change terminal limits, prices and kickoffs with Sql, and
 * check the bets, bet_selections and authorisations tables after each outcome.
 */
#include "betting/Authorisations.h"
#include "seed/BettingSeeder.h"
#include "base/Clock.h"
#include "storage/CommitGroup.h"
#include "storage/Database.h"
#include "storage/DatabasePool.h"
#include "ServerFixture.h"

#include <httplib.h>

#include <atomic>
#include <ctime>
#include <map>
#include <thread>

#include <gtest/gtest.h>

using namespace kalvo_server;

namespace {

const std::vector<TPick> TwoPicks = {{101, 1, "1.85", 4}, {102, 2, "4.00", 2}};

// Overwrites every pair with that name in place. Unlike a removal, it keeps the field's position
// and adds nothing when the name is absent.
TFormList Replace(TFormList pairs, const std::string& name, const std::string& value) {
    for (auto& [k, v] : pairs)
        if (k == name)
            v = value;
    return pairs;
}

} // namespace

class Betting : public TServerFixture {
protected:
    void SetUp() override {
        TServerFixture::SetUp();
        Demo = LogonOk("demo", "demo1234");
    }

    TServerReply Place(const TFormList& pairs) { return SessionPost("place", Demo, pairs); }
    // data3 carries the authorisation id and data4 an optional command. A poll is sent as demo
    // unless another logon is given.
    TServerReply Poll(long long id, int command = 0, const TLogonIds* who = nullptr) {
        TFormList pairs = {{"data3", std::to_string(id)}};
        if (command > 0)
            pairs.emplace_back("data4", std::to_string(command));
        return SessionPost("zrtauth", who ? *who : Demo, pairs);
    }
    // Without a body this gets the waiting list; with one it posts a decision, adding the token
    // tied to the cookie.
    httplib::Result Admin(const std::string& user, const std::string& password,
                          const std::string& body = {}) {
        httplib::Client client("127.0.0.1", Server->Port());
        const std::string cookie = TraderCookie(user, password);
        if (body.empty())
            return client.Get("/web/admin/authorisations", {{"Cookie", cookie}});
        return client.Post("/web/admin/authorisations/decide", {{"Cookie", cookie}},
                           body + "&token=" + TraderTokenFor(cookie), "application/x-www-form-urlencoded");
    }

    TLogonIds Demo;
};

TEST_F(Betting, PlacesTheTwoSelectionExampleWithEveryReceiptFigure) {
    const TServerReply r = Place(PlacePairs(TwoPicks, "10.00", "7.40", "123456789"));
    ASSERT_EQ(r.Status(), 0) << r.Body;
    ASSERT_EQ(r.ErrCode(), 0) << r.Body;
    EXPECT_EQ(r.Int("RECEIPT"), 1);
    EXPECT_GT(r.Int("BETID"), 0);
    EXPECT_EQ(r.Int("TRANSNUM"), r.Int("BETID"));
    EXPECT_EQ(r.Value("GROSSTAKE"), "10.00");
    EXPECT_EQ(r.Value("NETSTAKE"), "10.00");
    EXPECT_EQ(r.Value("STAKETAX"), "0.00");
    // 1.85 × 4.00 = 7.40, so 10.00 staked wins 74.00, stored as 7400 cents.
    EXPECT_EQ(r.Value("MAXWIN"), "74.00");
    EXPECT_EQ(r.Value("WINBONUS"), "0.00");
    EXPECT_EQ(r.Value("WINTAX"), "0.00");
    EXPECT_EQ(r.Value("PREBETCODE"), "") << "a bet of the counter's own";
    for (const char* key : {"WBDESC", "WTDESC", "WINBTCAPTION", "WINATCAPTION", "DATEYEAR", "DATEMONTH",
                            "DATEDAY", "DATEHOUR", "DATEMIN", "DATESEC"})
        EXPECT_FALSE(r.Value(key).empty()) << key;
    EXPECT_EQ(Count("bets"), 1);
    EXPECT_EQ(Count("bet_selections"), 2);
    // Both selections carry the default check number 0042 and their odds text as sent.
    EXPECT_EQ(Rows("SELECT check_number || '@' || odds_text FROM bet_selections ORDER BY position"),
              "0042@1.85;0042@4.00;");
    EXPECT_EQ(OneText("SELECT stake_cents || '/' || potential_win_cents || '/' || rnd FROM bets"),
              "1000/7400/123456789");
}

TEST_F(Betting, UkAndUsTextsAreTakenAsTheSamePrices) {
    const TServerReply r =
        Place(PlacePairs({{101, 1, "17/20", 4}, {102, 2, "+300", 2}}, "10.00", "7.40", "5"));
    EXPECT_EQ(r.ErrCode(), 0) << r.Body;
    EXPECT_EQ(r.Value("MAXWIN"), "74.00");
}

TEST_F(Betting, AccumulatorBonusAndWinTax) {
    // 2.10 x 3.00 x 1.20 = 7.56; 200.00 staked wins 1512.00, 3% bonus 45.36, 10% tax above 1000.00.
    const TServerReply r = Place(
        PlacePairs({{103, 1, "2.10", 4}, {106, 1, "3.00", 4}, {107, 1, "1.20", 4}}, "200.00", "7.56", "6"));
    ASSERT_EQ(r.ErrCode(), 0) << r.Body;
    EXPECT_EQ(r.Value("MAXWIN"), "1512.00");
    EXPECT_EQ(r.Value("WINBONUS"), "45.36");
    // Tax counts the bonus: 1512.00 + 45.36 = 1557.36, and 10% of the 557.36 above 1000.00 is
    // 55.736, shown as 55.74.
    EXPECT_EQ(r.Value("WINTAX"), "55.74");
}

TEST_F(Betting, ARepeatedRequestIsAnsweredWithTheFirstBet) {
    const TServerReply first = Place(PlacePairs(TwoPicks, "10.00", "7.40", "777"));
    // Sent again after a lost reply: the same slip, check numbers included.
    const TServerReply again = Place(PlacePairs(TwoPicks, "10.00", "7.40", "777"));
    EXPECT_EQ(again.ErrCode(), 0) << again.Body;
    EXPECT_EQ(again.Int("BETID"), first.Int("BETID"));
    EXPECT_EQ(again.Int("RECEIPT"), first.Int("RECEIPT"));
    EXPECT_EQ(again.Value("DATESEC"), first.Value("DATESEC"));
    EXPECT_EQ(Count("bets"), 1);

    // Other check numbers would print a receipt that does not match the stored bet.
    for (const TFormList& changed : {PlacePairs(TwoPicks, "12.00", "7.40", "777"),
                                     PlacePairs(TwoPicks, "10.00", "7.40", "777", "9999")}) {
        const TServerReply r = Place(changed);
        EXPECT_EQ(r.ErrCode(), -3509) << r.Body;
        EXPECT_NE(r.Value("BETERRMSG").find("receipt 1"), std::string::npos) << r.Body;
    }
    EXPECT_EQ(Count("bets"), 1);

    // Without a random number every request is a bet of its own.
    Place(PlacePairs(TwoPicks, "10.00", "7.40", "0"));
    Place(PlacePairs(TwoPicks, "10.00", "7.40", "0"));
    EXPECT_EQ(Count("bets"), 3);
}

// The reply to the first request is lost while its bet still waits for the commit, and the terminal
// sends the slip again at once: both go in one group of writes, and the second finds the first's bet.
TEST_F(Betting, ASlipSentAgainIntoTheSameCommitIsAnsweredWithTheFirstBet) {
    // The holder thread starts a group run and keeps it busy until two placings are waiting. The
    // first slip waits in the group before the same slip is sent again, so both join the same
    // group of writes once the holder returns.
    if (TTestDatabase::OnPostgres())
        GTEST_SKIP() << "PostgreSQL commits every placing on its own";
    TCommitGroup& commits = Server->Pool().Commits();
    const auto untilWaiting = [&commits](std::size_t n) {
        while (commits.Waiting() < n)
            std::this_thread::yield();
    };
    std::atomic<bool> holding{false};
    std::thread running([&] {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        commits.Run(*db, [&](TDatabase&) {
            holding = true;
            untilWaiting(2);
            return false;
        });
    });
    while (!holding)
        std::this_thread::yield();
    const TFormList slip = PlacePairs(TwoPicks, "10.00", "7.40", "31");
    TServerReply first, again;
    std::thread sent([&] { first = Place(slip); });
    untilWaiting(1);
    std::thread resent([&] { again = Place(slip); });
    for (std::thread* t : {&running, &sent, &resent})
        t->join();

    ASSERT_EQ(first.ErrCode(), 0) << first.Body;
    ASSERT_EQ(again.ErrCode(), 0) << again.Body;
    EXPECT_EQ(again.Int("BETID"), first.Int("BETID"));
    EXPECT_EQ(again.Int("RECEIPT"), first.Int("RECEIPT"));
    EXPECT_EQ(Count("bets"), 1);
}

struct TRefusal {
    const char* What;
    TFormList Pairs;
    int Code;
};

TEST_F(Betting, BadRequestsAreRefusedAndWriteNothing) {
    const TFormList good = PlacePairs(TwoPicks, "10.00", "7.40", "1");
    std::vector<TPick> many;
    // i % 8 repeats events 101 to 108. The expected -3502 shows that the count limit is reported
    // before repeated events are.
    for (int i = 0; i < 21; ++i)
        many.push_back({101 + i % 8, 1, "1.85", 4});
    const std::vector<TRefusal> cases = {
        {"unknown outcome", PlacePairs({{101, 7, "1.85", 4}}, "10.00", "1.85", "1"), -3503},
        {"outcome of another event", Replace(good, "EVENT_ARR", "103,102"), -3503},
        {"wrong outcome code", PlacePairs({{101, 1, "1.85", 2}}, "10.00", "1.85", "1"), -3503},
        {"started event", PlacePairs({{110, 1, "2.20", 4}}, "10.00", "2.20", "1"), -3504},
        {"changed price", PlacePairs({{101, 1, "1.90", 4}}, "10.00", "1.90", "1"), -3505},
        {"wrong total", Replace(good, "TOT_ODDS", "9.99"), -3505},
        {"accumulator only", PlacePairs({{109, 1, "1.60", 4}}, "10.00", "1.60", "1"), -3507},
        {"below minimum", Replace(good, "STAKE", "0.50"), -3523},
        {"negative stake", Replace(good, "STAKE", "-10.00"), -3508},
        {"absurd stake", Replace(good, "STAKE", "99999999999.00"), -3508},
        {"text stake", Replace(good, "STAKE", "ten"), -3508},
        {"21 selections", PlacePairs(many, "10.00", "1.00", "1"), -3502},
        {"unequal arrays", Replace(good, "ODDS_ARR", "1.85"), -3501},
        {"text in ids", Replace(good, "OBJECTS_ARR", "1011,abc"), -3501},
        {"text in count", Replace(good, "MCOUNT", "two"), -3501},
        {"duplicate event", PlacePairs({{101, 1, "1.85", 4}, {101, 2, "3.40", 2}}, "10.00", "6.29", "1"),
         -3506},
        {"sql in rnd", Replace(good, "RND", "1; DROP TABLE bets"), -3501},
    };
    for (const TRefusal& c : cases) {
        const TServerReply r = Place(c.Pairs);
        EXPECT_EQ(r.Status(), 0) << c.What;
        EXPECT_EQ(r.ErrCode(), c.Code) << c.What << ": " << r.Body;
        EXPECT_FALSE(r.Value("BETERRMSG").empty()) << c.What;
        // BETERRMSG and ERRMSG carry the same text for every refusal.
        EXPECT_EQ(r.Value("BETERRMSG"), r.Value("ERRMSG")) << c.What;
    }
    EXPECT_EQ(Count("bets"), 0);
    EXPECT_EQ(Count("bet_selections"), 0);
    EXPECT_EQ(Count("authorisations"), 0);
}

TEST_F(Betting, WithoutASessionNothingIsPlaced) {
    TLogonIds wrong = Demo;
    // A session number one off from the real one is enough for status 103.
    wrong.SessionNumber += 1;
    const TServerReply r = SessionPost("place", wrong, PlacePairs(TwoPicks, "10.00", "7.40", "1"));
    EXPECT_EQ(r.Status(), 103);
    EXPECT_EQ(Count("bets"), 0);
}

TEST_F(Betting, LimitsAskForAuthorisation) {
    // A stake over MAXBET is not an outright refusal while the terminal may ask for authorisation.
    // It gives -3516 and the id of the authorisation request in BETID.
    const TServerReply stake = Place(PlacePairs(TwoPicks, "600.00", "7.40", "11"));
    EXPECT_EQ(stake.ErrCode(), -3516) << stake.Body;
    EXPECT_EQ(stake.Value("MAXBET"), "500.00");
    EXPECT_EQ(stake.Int("AuthorizeEnabled"), 1);
    EXPECT_GT(stake.Int("BETID"), 0);

    // max_win_cents 5000 caps the win at 50.00, and with authorisation disabled the reply is -3522
    // without an id.
    Sql("UPDATE terminals SET max_win_cents = 5000, authorize_enabled = 0 WHERE id = 1");
    const TServerReply win = Place(PlacePairs({{101, 1, "1.85", 4}}, "100.00", "1.85", "12"));
    EXPECT_EQ(win.ErrCode(), -3522) << win.Body;
    // 27.02 x 1.85 = 49.99 fits under 50.00; 27.03 would not.
    EXPECT_EQ(win.Value("MAXBET"), "27.02");
    EXPECT_EQ(win.Int("AuthorizeEnabled"), 0);
    EXPECT_FALSE(win.Has("BETID"));

    EXPECT_EQ(Count("bets"), 0);
    EXPECT_EQ(Count("authorisations"), 1);
}

TEST_F(Betting, TraderLowersTheStakeAndTheTerminalPlacesIt) {
    // Status 2 is the request waiting, with 500.00 as the most the terminal may place unasked.
    const long long id = Place(PlacePairs(TwoPicks, "600.00", "7.40", "21")).Int("BETID");
    EXPECT_EQ(Poll(id).Int("AUSTATUS"), 2);
    EXPECT_EQ(Poll(id).Value("AUTHAMOUNT"), "500.00");

    // A wrong password and a counter operator's logon are both refused on the trader page.
    EXPECT_EQ(Admin("trader", "wrong")->status, 401);
    EXPECT_EQ(Admin("demo", "demo1234")->status, 401);
    const auto page = Admin("trader", "trader1234");
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("600.00"), std::string::npos);
    // "take" moves the request to status 3. Lowering above the 600.00 asked for is refused, and
    // lowering to 450.00 makes an offer with status 11 and no bet yet.
    EXPECT_EQ(Admin("trader", "trader1234", "id=" + std::to_string(id) + "&action=take")->status, 303);
    EXPECT_EQ(Poll(id).Int("AUSTATUS"), 3);

    const std::string decide = "id=" + std::to_string(id) + "&action=lower&amount=";
    EXPECT_EQ(Admin("trader", "trader1234", decide + "700.00")->status, 400);
    EXPECT_EQ(Admin("trader", "trader1234", decide + "450.00")->status, 303);
    const TServerReply offered = Poll(id);
    EXPECT_EQ(offered.Int("AUSTATUS"), 11);
    EXPECT_EQ(offered.Value("AUTHAMOUNT"), "450.00");
    EXPECT_FALSE(offered.Has("TRANSNUM"));
    // Once an offer is made, it can no longer be refused.
    EXPECT_EQ(Admin("trader", "trader1234", "id=" + std::to_string(id) + "&action=refuse")->status, 400);

    const TServerReply placed = Poll(id, TAuthorisations::CommandPlace);
    EXPECT_EQ(placed.Int("AUSTATUS"), 11);
    EXPECT_GT(placed.Int("TRANSNUM"), 0);
    EXPECT_EQ(placed.Value("GROSSTAKE"), "450.00");
    EXPECT_EQ(placed.Value("GRSTAKE"), "450.00");
    // A second place command returns the bet already made rather than a new one.
    const TServerReply again = Poll(id, TAuthorisations::CommandPlace);
    EXPECT_EQ(again.Int("TRANSNUM"), placed.Int("TRANSNUM"));
    EXPECT_EQ(Count("bets"), 1);
    EXPECT_EQ(OneText("SELECT stake_cents FROM bets"), "45000");

    // The original request sent again is that bet, not a new one.
    const TServerReply resent = Place(PlacePairs(TwoPicks, "600.00", "7.40", "21"));
    EXPECT_EQ(resent.ErrCode(), 0) << resent.Body;
    EXPECT_EQ(resent.Int("BETID"), placed.Int("BETID"));
    EXPECT_EQ(Count("bets"), 1);
}

TEST_F(Betting, RefusedOrWithdrawnBetsCannotBePlacedLaterNorPolledByOtherCounters) {
    const long long refused = Place(PlacePairs(TwoPicks, "600.00", "7.40", "31")).Int("BETID");
    const long long withdrawn = Place(PlacePairs(TwoPicks, "700.00", "7.40", "32")).Int("BETID");
    Poll(refused);
    Admin("trader", "trader1234", "id=" + std::to_string(refused) + "&action=refuse");
    EXPECT_EQ(Poll(refused).Int("AUSTATUS"), 9);
    EXPECT_FALSE(Poll(refused, TAuthorisations::CommandPlace).Has("TRANSNUM"));

    Poll(withdrawn, TAuthorisations::CommandWithdraw);
    EXPECT_EQ(Poll(withdrawn).Int("AUSTATUS"), 13);
    EXPECT_EQ(Admin("trader", "trader1234", "id=" + std::to_string(withdrawn) + "&action=accept")->status,
              400);

    const TLogonIds anna = LogonOk("anna", "anna1234", 654321);
    // Another counter's operator gets -3510 for this id, and a non-numeric id gives 1400.
    EXPECT_EQ(Poll(withdrawn, 0, &anna).ErrCode(), -3510);
    EXPECT_EQ(SessionPost("zrtauth", Demo, {{"data3", "x"}}).ErrCode(), 1400);
    EXPECT_EQ(Count("bets"), 0);
}

// Eight selections at 1000.00: total odds of 25 whole digits, a win no 64-bit amount can hold.
std::vector<TPick> HugeAccumulator(std::string& totalOdds) {
    // The odds text comes from the double product printed with "%.2f".
    std::vector<TPick> picks;
    double total = 1.0;
    for (int event = 101; event <= 108; ++event) {
        picks.push_back({event, 1, "1000.00", 4});
        total *= 1000.0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", total);
    totalOdds = text;
    return picks;
}

TEST_F(Betting, AWinTooLargeToHoldMeetsTheLimitInsteadOfOverflowing) {
    // Sets outcomes whose id ends in 1 so that the picks' quoted 1000.00 is accepted and the
    // placing reaches the win limit rather than a price refusal.
    Sql("UPDATE outcomes SET price = 100000 WHERE id % 10 = 1");
    std::string total;
    const std::vector<TPick> picks = HugeAccumulator(total);
    const TServerReply r = Place(PlacePairs(picks, "1.00", total, "61"));
    EXPECT_EQ(r.ErrCode(), -3522) << r.Body;
    // No stake at all fits under the limit, so MAXBET is 0.00.
    EXPECT_EQ(r.Value("MAXBET"), "0.00");

    // A trader authorising a stake whose win cannot be held gets a refused request, never a bet.
    const long long id = Place(PlacePairs(picks, "1000000.00", total, "62")).Int("BETID");
    ASSERT_GT(id, 0);
    Poll(id);
    // Acceptance shows as status 12, yet placing ends the request as refused (9) because the win
    // cannot be held.
    Admin("trader", "trader1234", "id=" + std::to_string(id) + "&action=accept");
    EXPECT_EQ(Poll(id).Int("AUSTATUS"), 12);
    const TServerReply placed = Poll(id, TAuthorisations::CommandPlace);
    EXPECT_EQ(placed.Int("AUSTATUS"), 9) << placed.Body;
    EXPECT_EQ(Count("bets"), 0);
}

TEST_F(Betting, AStakeBelowTheMinimumIsNeverAuthorised) {
    // 0.54 x 1.85 is the most this counter may win; the minimum stake is 1.00.
    Sql("UPDATE terminals SET max_win_cents = 100 WHERE id = 1");
    // max_win_cents 100 caps the win at 1.00. 0.54 × 1.85 = 0.999 fits, but 0.55 × 1.85 = 1.0175
    // does not. Because 0.54 is below the minimum stake, no authorisation is offered or stored.
    const TServerReply tiny = Place(PlacePairs({{101, 1, "1.85", 4}}, "10.00", "1.85", "71"));
    EXPECT_EQ(tiny.ErrCode(), -3522) << tiny.Body;
    EXPECT_EQ(tiny.Value("MAXBET"), "0.54");
    EXPECT_EQ(tiny.Int("AuthorizeEnabled"), 0);
    EXPECT_FALSE(tiny.Has("BETID"));
    EXPECT_EQ(Count("authorisations"), 0);

    Sql("UPDATE terminals SET max_win_cents = 2500000 WHERE id = 1");
    const long long id = Place(PlacePairs(TwoPicks, "600.00", "7.40", "72")).Int("BETID");
    Poll(id);
    const std::string decide = "id=" + std::to_string(id) + "&action=lower&amount=";
    // A trader cannot lower the stake below the minimum.
    EXPECT_EQ(Admin("trader", "trader1234", decide + "0.50")->status, 400);
    EXPECT_EQ(Admin("trader", "trader1234", decide + "450.00")->status, 303);
    EXPECT_EQ(Poll(id).Int("AUSTATUS"), 11);
    // The counter's minimum rose before the terminal took the offer: placing checks it again.
    Sql("UPDATE terminals SET min_stake = 460 WHERE id = 1");
    EXPECT_EQ(Poll(id, TAuthorisations::CommandPlace).Int("AUSTATUS"), 9);
    EXPECT_EQ(Count("bets"), 0);
}

TEST_F(Betting, AnAuthorisedBetIsRefusedWhenItsPricesChanged) {
    const long long id = Place(PlacePairs(TwoPicks, "600.00", "7.40", "73")).Int("BETID");
    Poll(id);
    Admin("trader", "trader1234", "id=" + std::to_string(id) + "&action=accept");
    EXPECT_EQ(Poll(id).Int("AUSTATUS"), 12);
    // Changing the stored price of one picked outcome after acceptance is enough to refuse the
    // placing.
    Sql("UPDATE outcomes SET price = 190 WHERE id = 1011");
    const TServerReply r = Poll(id, TAuthorisations::CommandPlace);
    EXPECT_EQ(r.Int("AUSTATUS"), 9) << r.Body;
    EXPECT_EQ(Count("bets"), 0);
}

TEST_F(Betting, ARequestOpensWhenTheTerminalAsksAndExpiresUnanswered) {
    TClock::TFixed clock(TClock::Current());
    const long long declined = Place(PlacePairs(TwoPicks, "600.00", "7.40", "81")).Int("BETID");
    const long long asked = Place(PlacePairs(TwoPicks, "700.00", "7.40", "82")).Int("BETID");
    // The operator answered No to the first: traders never see it.
    EXPECT_EQ(Poll(asked).Int("AUSTATUS"), 2);
    const std::string page = Admin("trader", "trader1234")->body;
    EXPECT_NE(page.find("700.00"), std::string::npos);
    EXPECT_EQ(page.find("600.00"), std::string::npos);

    // Eleven minutes later both requests have ended as refused, whether or not they were asked
    // about, and the trader can no longer accept.
    clock.Advance(std::chrono::minutes(11));
    EXPECT_EQ(Poll(asked).Int("AUSTATUS"), 9);
    EXPECT_EQ(Poll(declined).Int("AUSTATUS"), 9);
    EXPECT_NE(Admin("trader", "trader1234")->body.find("Nothing is waiting"), std::string::npos);
    EXPECT_EQ(Admin("trader", "trader1234", "id=" + std::to_string(asked) + "&action=accept")->status, 400);
    EXPECT_EQ(Count("bets"), 0);
}

struct TShopTime {
    const char* User;
    const char* Password;
    int Year, Month, Day, Hour, Minute; // UTC
    const char* Receipt;                // the shop's own time, as the receipt parts give it
};

TEST_F(Betting, ReceiptTimesAreInTheShopsTimeZone) {
    const std::vector<TShopTime> cases = {
        {"berlin", "berlin1234", 2020, 7, 1, 10, 30, "2020-07-01 12:30"},
        {"berlin", "berlin1234", 2020, 1, 15, 23, 30, "2020-01-16 00:30"},
        {"demo", "demo1234", 2020, 7, 1, 10, 30, "2020-07-01 11:30"},
        {"gib", "gib12345", 2020, 12, 31, 23, 5, "2021-01-01 00:05"},
    };
    std::map<std::string, TLogonIds> sessions = {{"demo", Demo}};
    long long rnd = 100;
    // Each user logs on once with a session number of its own. Each placing gets the next RND so
    // none is taken for a resend.
    for (const TShopTime& c : cases) {
        if (!sessions.count(c.User))
            sessions[c.User] = LogonOk(c.User, c.Password, 200000 + rnd);
        const TLogonIds who = sessions[c.User];
        std::tm utc{};
        utc.tm_year = c.Year - 1900;
        utc.tm_mon = c.Month - 1;
        utc.tm_mday = c.Day;
        utc.tm_hour = c.Hour;
        utc.tm_min = c.Minute;
        // timegm reads the tm fields as UTC. The frozen clock lives only for this iteration's
        // placing.
        TClock::TFixed clock(std::chrono::system_clock::from_time_t(timegm(&utc)));
        const TServerReply r =
            SessionPost("place", who, PlacePairs(TwoPicks, "10.00", "7.40", std::to_string(++rnd)));
        ASSERT_EQ(r.ErrCode(), 0) << r.Body;
        const std::string shown = r.Value("DATEYEAR") + "-" + r.Value("DATEMONTH") + "-" +
                                  r.Value("DATEDAY") + " " + r.Value("DATEHOUR") + ":" + r.Value("DATEMIN");
        // Berlin shows UTC+2 in July and UTC+1 in January, across midnight. demo shows UTC+1 in
        // July, and gib's New Year's Eve placing lands on the next day and year.
        EXPECT_EQ(shown, c.Receipt) << c.User;
    }
}

class BettingAuto : public Betting {
protected:
    // A delay of 0 lets the rule decide at the first poll.
    void Configure(TServerConfig& config) override { config.AutoAuthoriseSeconds = 0; }
};

TEST_F(BettingAuto, TheRuleAuthorisesUpToTwiceTheLimitInFull) {
    // 900.00 is within twice the 500.00 limit, so it is accepted in full. 1500.00 is over 1000.00,
    // so only 1000.00 is offered.
    const long long full = Place(PlacePairs(TwoPicks, "900.00", "7.40", "41")).Int("BETID");
    const TServerReply r = Poll(full);
    EXPECT_EQ(r.Int("AUSTATUS"), 12);
    EXPECT_EQ(r.Value("AUTHAMOUNT"), "900.00");
    const long long part = Place(PlacePairs(TwoPicks, "1500.00", "7.40", "42")).Int("BETID");
    const TServerReply p = Poll(part);
    EXPECT_EQ(p.Int("AUSTATUS"), 11);
    EXPECT_EQ(p.Value("AUTHAMOUNT"), "1000.00");
}

TEST_F(BettingAuto, AnEventStartedBeforePlacingEndsTheRequestRefused) {
    const long long id = Place(PlacePairs(TwoPicks, "600.00", "7.40", "51")).Int("BETID");
    EXPECT_EQ(Poll(id).Int("AUSTATUS"), 12);
    // A kickoff in the past, set after acceptance, makes the place command end the request as
    // refused.
    Sql("UPDATE events SET kickoff = '2000-01-01 00:00:00' WHERE id = 102");
    const TServerReply r = Poll(id, TAuthorisations::CommandPlace);
    EXPECT_EQ(r.Int("AUSTATUS"), 9);
    EXPECT_FALSE(r.Has("TRANSNUM"));
    EXPECT_EQ(Count("bets"), 0);

    TLogonIds stale = Demo;
    // A login id that does not match the session gives status 103 even for a poll.
    stale.LoginId += 100;
    EXPECT_EQ(Poll(id, 0, &stale).Status(), 103);
}

class BettingAutoAfterAMinute : public Betting {
protected:
    void Configure(TServerConfig& config) override { config.AutoAuthoriseSeconds = 60; }
};

TEST_F(BettingAutoAfterAMinute, TheDelayStartsWhenTheTerminalAsks) {
    TClock::TFixed clock(TClock::Current());
    const long long id = Place(PlacePairs(TwoPicks, "600.00", "7.40", "91")).Int("BETID");
    // Two minutes pass before the first poll and count for nothing. Acceptance comes exactly 60
    // seconds after the terminal first asks.
    clock.Advance(std::chrono::minutes(2));
    EXPECT_EQ(Poll(id).Int("AUSTATUS"), 2);
    clock.Advance(std::chrono::seconds(59));
    EXPECT_EQ(Poll(id).Int("AUSTATUS"), 2);
    clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(Poll(id).Int("AUSTATUS"), 12);
}

TEST_F(BettingAuto, PlacingNeedsAnAcceptingStatusTheTerminalWasShown) {
    const long long id = Place(PlacePairs(TwoPicks, "600.00", "7.40", "92")).Int("BETID");
    // The first place command is also the terminal's first poll, and it only shows the acceptance.
    // The bet is made by the next place command.
    const TServerReply first = Poll(id, TAuthorisations::CommandPlace);
    EXPECT_EQ(first.Int("AUSTATUS"), 12) << first.Body;
    EXPECT_FALSE(first.Has("TRANSNUM"));
    EXPECT_EQ(Count("bets"), 0);
    EXPECT_GT(Poll(id, TAuthorisations::CommandPlace).Int("TRANSNUM"), 0);
    EXPECT_EQ(Count("bets"), 1);
}
