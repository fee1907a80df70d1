/*
 * Tests generated coupons at two levels. TCgbGenerator::Pick is run directly on built fixtures
 * with a seeded random source, and each result is checked against TotalOdds, WithinTolerance, the
 * twenty-pick limit and each outcome's MinFolds. The GeneratedBets fixture then drives the server
 * under the demo logon: gencgb generates and stores a coupon, and placecgb places it by its CGBID.
 * The tests read the database to check what was stored, placed or left unwritten.
 */
#include "betting/GeneratedBets.h"
#include "base/Clock.h"
#include "storage/Database.h"
#include "ServerFixture.h"

#include <set>

#include <gtest/gtest.h>

using namespace kalvo_server;

namespace {

// Outcome i of fixture id gets the id id*10+i and the code 4, 2 or 1 in turn, so Match(3, {...})
// holds outcomes 30, 31 and 32. At most three prices have a code.
TCgbFixture Match(std::int64_t id, std::vector<std::int64_t> prices, int minFolds = 1) {
    TCgbFixture f{id, "League", "Home", "Away", "2099-01-01 12:00:00", {}};
    const int codes[] = {4, 2, 1};
    for (std::size_t i = 0; i < prices.size(); ++i)
        f.Outcomes.push_back({id * 10 + static_cast<std::int64_t>(i), codes[i], prices[i], minFolds, "x"});
    return f;
}

// Prices cycle with the match number, so match 1 gets 131, 321 and 211, and match 2 gets 132, 322
// and 212.
std::vector<TCgbFixture> Matches(int count, int minFolds = 1) {
    std::vector<TCgbFixture> list;
    for (int i = 1; i <= count; ++i)
        list.push_back(Match(i, {130 + i % 50, 320 + i % 40, 210 + i % 90}, minFolds));
    return list;
}

} // namespace

TEST(CgbGenerator, ReachesTheWinWithinToleranceOrSaysNo) {
    struct TCase {
        const char* Name;
        std::vector<TCgbFixture> Fixtures;
        std::int64_t Stake, Win;
        bool Possible;
    };
    // Possible is false where no pick may be made: a win equal to the stake, a win out of reach of
    // twenty picks, one fixture with no close price, two fixtures whose outcomes each need three
    // folds, or no fixtures at all.
    const std::vector<TCase> cases = {
        {"double", Matches(40), 1000, 2000, true},
        {"long shot", Matches(40), 200, 100000, true},
        {"every pick needs three", Matches(40, 3), 1000, 5000, true},
        {"stake equal to win", Matches(40), 1000, 1000, false},
        {"beyond twenty of the best prices", Matches(40), 100, 100000000000000, false},
        {"one fixture, no price near", {Match(1, {150, 300, 500})}, 100, 10000, false},
        {"minimum folds above the fixtures", Matches(2, 3), 100, 400, false},
        {"nothing open", {}, 1000, 2000, false},
    };
    // The fixed seed makes the whole test repeatable, and twenty runs per case draw different
    // random numbers from it.
    std::mt19937 random(7);
    for (const TCase& c : cases) {
        for (int run = 0; run < 20; ++run) {
            const auto picks = TCgbGenerator::Pick(c.Fixtures, c.Stake, c.Win, random);
            ASSERT_EQ(picks.has_value(), c.Possible) << c.Name;
            // An impossible case needs only one refusal, which the line above has already checked.
            if (!picks)
                break;
            EXPECT_LE(picks->size(), 20u) << c.Name;
            EXPECT_TRUE(
                TCgbGenerator::WithinTolerance(TCgbGenerator::TotalOdds(c.Fixtures, *picks), c.Stake, c.Win))
                << c.Name;
            // A set of fixture indices as large as the pick list means no fixture was picked
            // twice.
            std::set<std::size_t> fixtures;
            for (const TCgbPick& p : *picks) {
                fixtures.insert(p.Fixture);
                EXPECT_LE(c.Fixtures[p.Fixture].Outcomes[p.Outcome].MinFolds,
                          static_cast<int>(picks->size()));
            }
            EXPECT_EQ(fixtures.size(), picks->size()) << c.Name;
        }
    }
}

class GeneratedBets : public TServerFixture {
protected:
    void SetUp() override {
        TServerFixture::SetUp();
        Demo = LogonOk("demo", "demo1234");
    }
    TServerReply Generate(const std::string& stake, const std::string& win, const TLogonIds* who = nullptr) {
        return SessionPost("gencgb", who ? *who : Demo, {{"stake", stake}, {"win", win}, {"cid", "1"}});
    }
    TServerReply PlaceCoupon(const std::string& id, const TLogonIds* who = nullptr) {
        return SessionPost("placecgb", who ? *who : Demo,
                           {{"CT", "30000"}, {"MCOUNT", "3"}, {"CGBID", id}, {"COUPON_TYPE", "30000"}});
    }
    TLogonIds Demo;
};

TEST_F(GeneratedBets, ParametersListTheShopsStakesAndWins) {
    // Amounts are stored in cents and answered with two decimals, so 250 gives 2.50 and 5000 gives
    // 50.00.
    Sql("UPDATE shops SET cgb_stakes = '250,1000', cgb_wins = '5000'");
    const TServerReply r = SessionPost("getcgbparams", Demo);
    EXPECT_EQ(r.Int("SCOUNT"), 2);
    EXPECT_EQ(r.Value("SAMOUNT_1"), "2.50");
    EXPECT_EQ(r.Value("SAMOUNT_2"), "10.00");
    EXPECT_EQ(r.Int("PCOUNT"), 1);
    EXPECT_EQ(r.Value("PAMOUNT_1"), "50.00");
}

TEST_F(GeneratedBets, EveryGeneratedCouponIsOpenAndReachesTheWin) {
    // Five pairs of eight runs each give 40 coupons, with wins ranging from twice the stake to
    // five hundred times the stake.
    const std::pair<std::string, std::string> pairs[] = {
        {"2.00", "20.00"}, {"5.00", "50.00"}, {"10.00", "200.00"}, {"2.00", "1000.00"}, {"50.00", "100.00"}};
    std::set<std::string> coupons;
    for (const auto& [stake, win] : pairs) {
        for (int run = 0; run < 8; ++run) {
            const TServerReply r = Generate(stake, win);
            ASSERT_EQ(r.ErrCode(), 0) << r.Body;
            const long long count = r.Int("ITEM_COUNT");
            ASSERT_GE(count, 1);
            ASSERT_LE(count, 20);
            double total = 1.0;
            std::set<std::string> events;
            std::string signature;
            for (long long i = 1; i <= count; ++i) {
                const std::string outcome = r.Value("FIX_" + std::to_string(i) + "_Objectid");
                // Each picked outcome must belong to an event that is still open and kicks off
                // after the clock's now.
                const std::string event = OneText("SELECT event_id FROM outcomes WHERE id = " + outcome);
                EXPECT_EQ(OneText("SELECT COUNT(*) FROM events WHERE status = 'open' AND kickoff > '" +
                               TClock::Now() + "' AND id = " + event),
                          "1");
                events.insert(event);
                // Prices are hundredths, so a price of 185 multiplies the total by 1.85.
                total *= std::stod(OneText("SELECT price FROM outcomes WHERE id = " + outcome)) / 100.0;
                signature += outcome + ",";
            }
            EXPECT_EQ(events.size(), static_cast<std::size_t>(count));
            // The allowed gap grows with the win, being Tolerance times the win.
            EXPECT_LE(std::abs(total * std::stod(stake) - std::stod(win)),
                      TCgbGenerator::Tolerance * std::stod(win))
                << stake << " " << win;
            coupons.insert(signature);
        }
    }
    // More than one distinct outcome list over the 40 runs shows that requests are not all
    // answered alike.
    EXPECT_GT(coupons.size(), 1u);
}

TEST_F(GeneratedBets, BadRequestsAreRefusedAndWriteNothing) {
    const TLogonIds berlin = LogonOk("berlin", "berlin1234");
    // This coupon is generated under berlin's logon, and the demo logon must not be able to place
    // it below.
    const std::string other = Generate("10.00", "50.00", &berlin).Value("CGBID");
    const long long stored = Count("generated_coupons");
    struct TCase {
        std::string Stake, Win;
        int Code;
    };
    // Each pair is refused as AmountNotOffered, including a stake that is no number and a win
    // equal to its stake.
    const TCase cases[] = {{"3.00", "50.00", CgbCode::AmountNotOffered},
                           {"10.00", "49.00", CgbCode::AmountNotOffered},
                           {"x", "50.00", CgbCode::AmountNotOffered},
                           {"20.00", "20.00", CgbCode::AmountNotOffered}};
    for (const TCase& c : cases) {
        const TServerReply r = Generate(c.Stake, c.Win);
        EXPECT_EQ(r.ErrCode(), c.Code) << c.Stake << " " << c.Win;
        EXPECT_EQ(r.Int("CGBID"), -1);
        EXPECT_FALSE(r.Value("ERRMSG").empty());
    }
    // With every event settled nothing is open, so a valid pair gets NoCoupon with the win in its
    // message. The coupon count then still equals its value from before the refusals.
    Sql("UPDATE events SET status = 'settled'");
    const TServerReply none = Generate("10.00", "50.00");
    EXPECT_EQ(none.ErrCode(), CgbCode::NoCoupon);
    EXPECT_NE(none.Value("ERRMSG").find("50.00"), std::string::npos);
    EXPECT_EQ(Count("generated_coupons"), stored);

    // Another logon's coupon, an unknown number, a non-number and an empty id are all answered
    // UnknownCoupon, and no bet is written.
    for (const std::string id : {other, std::string("999999"), std::string("abc"), std::string()})
        EXPECT_EQ(PlaceCoupon(id).ErrCode(), CgbCode::UnknownCoupon) << id;
    EXPECT_EQ(Count("bets"), 0);
}

TEST_F(GeneratedBets, PlacesExactlyTheStoredCouponOnce) {
    const TServerReply g = Generate("10.00", "200.00");
    const std::string id = g.Value("CGBID");
    const TServerReply first = PlaceCoupon(id);
    ASSERT_EQ(first.ErrCode(), 0) << first.Body;
    EXPECT_EQ(first.Value("GROSSTAKE"), "10.00");
    // The coupon's money as offered is the money as placed.
    for (const char* key : {"GROSSTAKE", "STAKETAX", "NETSTAKE", "MAXWIN", "WINBONUS", "WINTAX"})
        EXPECT_EQ(g.Value(key), first.Value(key)) << key;
    const std::string bet = first.Value("BETID");
    // The bet's selections equal the stored coupon's, position by position.
    EXPECT_EQ(
        Rows("SELECT outcome_id FROM bet_selections WHERE bet_id = " + bet + " ORDER BY position"),
        Rows("SELECT outcome_id FROM generated_selections WHERE coupon_id = " + id + " ORDER BY position"));
    EXPECT_EQ(OneText("SELECT COUNT(*) FROM bet_selections WHERE bet_id = " + bet), g.Value("ITEM_COUNT"));

    // Placing the same coupon again answers the first bet's id and receipt and writes no second
    // bet.
    const TServerReply again = PlaceCoupon(id);
    EXPECT_EQ(again.Value("BETID"), bet);
    EXPECT_EQ(again.Value("RECEIPT"), first.Value("RECEIPT"));
    EXPECT_EQ(Count("bets"), 1);
}

TEST_F(GeneratedBets, AChangedStartedOrExpiredCouponIsRefused) {
    struct TCase {
        const char* Name;
        std::string (*Change)(const std::string& outcome);
        int Code;
    };
    // Each change touches only the first picked outcome or its event, and that is enough to refuse
    // the coupon with the listed code.
    const TCase cases[] = {
        {"price changed",
         [](const std::string& o) { return "UPDATE outcomes SET price = price + 5 WHERE id = " + o; }, -3505},
        {"fixture started",
         [](const std::string& o) {
             return "UPDATE events SET kickoff = '2000-01-01 00:00:00' WHERE id = (SELECT event_id FROM "
                    "outcomes"
                    " WHERE id = " +
                    o + ")";
         },
         -3504},
    };
    for (const TCase& c : cases) {
        const TServerReply g = Generate("10.00", "100.00");
        Sql(c.Change(g.Value("FIX_1_Objectid")));
        EXPECT_EQ(PlaceCoupon(g.Value("CGBID")).ErrCode(), c.Code) << c.Name;
    }
    // The pinned clock moves only through Advance, so one second past LifetimeSeconds expires the
    // coupon.
    TClock::TFixed clock(TClock::Current());
    const std::string id = Generate("10.00", "100.00").Value("CGBID");
    clock.Advance(std::chrono::seconds(TGeneratedBets::LifetimeSeconds + 1));
    EXPECT_EQ(PlaceCoupon(id).ErrCode(), CgbCode::ExpiredCoupon);
    EXPECT_EQ(Count("bets"), 0);
}
