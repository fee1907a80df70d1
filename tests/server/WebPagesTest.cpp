#include "ServerFixture.h"

#include "Clock.h"
#include "Database.h"

using namespace kalvo_server;

namespace {

void AddBet(TKalvoServer& server, long long terminal, long long session, long long receipt,
            const std::string& status) {
    TDatabasePool::TLease db = server.Pool().Acquire();
    db->Query("INSERT INTO bets (terminal_id, session_id, operator_id, rnd, receipt_number, placed_at, "
              "stake_cents,"
              " total_odds, potential_win_cents, selection_count, status)"
              " VALUES (?1, ?2, 1, ?3, ?3, ?5, 1000, 3.5, 3500, 2, ?4)")
        .Bind(1, static_cast<std::int64_t>(terminal))
        .Bind(2, static_cast<std::int64_t>(session))
        .Bind(3, static_cast<std::int64_t>(receipt))
        .Bind(4, status)
        .Bind(5, TClock::Now())
        .Run();
}

} // namespace

TEST_F(TServerFixture, VersionSourceStartsWithTheNewestVersion) {
    const TServerReply r = Get("/web/version.txt");
    ASSERT_EQ(r.HttpStatus, 200);
    EXPECT_EQ(r.Body.substr(0, r.Body.find("\r\n")), Server->Config().NewestVersion);
}

TEST_F(TServerFixture, MainAndCouponPagesArePlainHtml) {
    for (const std::string page : {"/web/main", "/web/coupon"}) {
        const TServerReply r = Get(page);
        EXPECT_EQ(r.HttpStatus, 200) << page;
        EXPECT_EQ(r.Body.rfind("<!DOCTYPE html>", 0), 0u) << page;
    }
}

TEST_F(TServerFixture, LedgerShowsTheTerminalsOwnBetsWhileItIsLoggedOn) {
    const TServerReply refused = Get("/web/ledger?terminalid=1");
    EXPECT_EQ(refused.HttpStatus, 403) << "no live session yet";
    EXPECT_NE(refused.Body.find("Please log on"), std::string::npos) << "the page says why";
    const TLogonIds ids = LogonOk("demo", "demo1234");
    AddBet(*Server, 1, ids.LoginId, 900001, "<script>x</script>");
    AddBet(*Server, 1, ids.LoginId, 900002, "open");
    AddBet(*Server, 2, ids.LoginId, 900003, "open");

    const TServerReply r = Get("/web/ledger?terminalid=1");
    ASSERT_EQ(r.HttpStatus, 200);
    // Each bet under the number its customer holds: the counter, a dot and the counter's receipt number.
    EXPECT_NE(r.Body.find("<td>1.900001</td>"), std::string::npos);
    EXPECT_NE(r.Body.find("<td>1.900002</td>"), std::string::npos);
    EXPECT_EQ(r.Body.find("900003"), std::string::npos) << "another terminal's bet";
    EXPECT_EQ(r.Body.find("<script>"), std::string::npos);
    EXPECT_NE(r.Body.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(r.Body.find("EUR 20.00"), std::string::npos) << "today's stakes";

    for (const std::string bad : {"", "abc", "-1", "1%20OR%201=1", "2"})
        EXPECT_EQ(Get("/web/ledger?terminalid=" + bad).HttpStatus, 403) << bad;
}
