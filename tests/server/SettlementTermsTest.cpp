// A bet is settled by the tax and bonus terms it was sold on, whatever its counter charges later.
#include "base/Clock.h"
#include "storage/Database.h"
#include "ServerFixture.h"
#include "payouts/Settlement.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace kalvo_server;

class SettlementTerms : public TServerFixture {};

TEST_F(SettlementTerms, AVoidSelectionPaysByTheTermsAtPlacing) {
    TClock::TFixed clock(TClock::Current());
    TLogonIds demo = LogonOk("demo", "demo1234");
    // 2.10 x 3.00 x 1.20 for 200.00: no stake tax, 10 % win tax above 1,000.00 (the seed's terms).
    const TServerReply placed = SessionPost(
        "place", demo,
        PlacePairs({{103, 1, "2.10", 4}, {106, 1, "3.00", 4}, {107, 1, "1.20", 4}}, "200.00", "7.56", "9"));
    ASSERT_EQ(placed.ErrCode(), 0) << placed.Body;
    EXPECT_EQ(placed.Value("WINTAX"), "55.74");

    // The counter's terms change before the results are in.
    Sql("UPDATE terminals SET stake_tax = 10, win_tax_percent = 30, win_tax_threshold_cents = 0");
    clock.Advance(std::chrono::hours(30));
    {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        db->InTransaction([&] {
            ASSERT_EQ(TSettlement::SetResult(*db, 103, {1031}, false), "");
            ASSERT_EQ(TSettlement::SetResult(*db, 106, {1061}, false), "");
            ASSERT_EQ(TSettlement::SetResult(*db, 107, {}, true), "");
        });
    }

    // The next day's session pays it.
    demo = LogonOk("demo", "demo1234");
    // Two selections left at 6.30: 1,260.00 with no bonus, 10 % tax on the 260.00 above 1,000.00.
    // Today's terms would pay 793.80.
    const TServerReply win =
        SessionPost("getwin", demo, {{"Type", "1"}, {"RECEIPT", placed.Value("RECEIPT")}});
    EXPECT_EQ(win.ErrCode(), 0) << win.Body;
    EXPECT_EQ(win.Value("AMOUNT"), "1234.00");
    EXPECT_EQ(OneText("SELECT status FROM bets"), "won");
}

// A shop's bonus terms price the bets placed after a change; a bet placed before is settled by its own.
TEST_F(SettlementTerms, AShopsBonusTermsReachOnlyTheBetsPlacedUnderThem) {
    TClock::TFixed clock(TClock::Current());
    TLogonIds demo = LogonOk("demo", "demo1234");
    const std::vector<TSelection> picks = {{103, 1, "2.10", 4}, {106, 1, "3.00", 4}, {107, 1, "1.20", 4}};
    // 10.00 at 7.56 wins 75.60: 3 % bonus on the seed's terms, 2 % once the shop pays 1 % a selection
    // from two selections on and 2 % at most.
    const TServerReply before = SessionPost("place", demo, PlacePairs(picks, "10.00", "7.56", "21"));
    ASSERT_EQ(before.ErrCode(), 0) << before.Body;
    Sql("UPDATE shops SET bonus_from_selections = 2, bonus_max_percent = 2 WHERE id = 1");
    const TServerReply after = SessionPost("place", demo, PlacePairs(picks, "10.00", "7.56", "22"));
    ASSERT_EQ(after.ErrCode(), 0) << after.Body;
    EXPECT_EQ(before.Value("WINBONUS") + " " + after.Value("WINBONUS"), "2.27 1.51");
    EXPECT_EQ(Rows("SELECT bonus_from_selections || '/' || bonus_max_percent FROM bets ORDER BY id"),
              "3/10;2/2;");

    // One selection void: two left at 6.30 win 63.00, a bonus only on the new terms.
    clock.Advance(std::chrono::hours(30));
    {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        db->InTransaction([&] {
            ASSERT_EQ(TSettlement::SetResult(*db, 103, {1031}, false), "");
            ASSERT_EQ(TSettlement::SetResult(*db, 106, {1061}, false), "");
            ASSERT_EQ(TSettlement::SetResult(*db, 107, {}, true), "");
        });
    }
    EXPECT_EQ(Rows("SELECT win_cents FROM bets ORDER BY id"), "6300;6426;");
}
