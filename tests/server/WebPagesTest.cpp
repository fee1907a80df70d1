/*
 * Tests the web pages the terminal shows: the version text, the plain main and coupon pages, the
 * ledger of a terminal's bets, and the signed page addresses that open the ledger and payout page.
 * AddBet writes bets straight into the database for the ledger test. The address test freezes the
 * clock so the token's life can be crossed by advancing it. The header test checks every kind of
 * answer for the same browser protections.
 */
#include "ServerFixture.h"

#include "base/Clock.h"
#include "logon/PageTokens.h"
#include "storage/Database.h"

using namespace kalvo_server;

namespace {

// Writes a bet straight into the database. The receipt number doubles as rnd, the stake is 1000
// cents, and status is stored as given so markup can be tested.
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

// The web pages the terminal shows.
class WebPages : public TServerFixture {};

TEST_F(WebPages, VersionSourceStartsWithTheNewestVersion) {
    const TServerReply r = Get("/web/version.txt");
    ASSERT_EQ(r.HttpStatus, 200);
    // The first line runs to the first CRLF; without one, find gives npos and the whole body is
    // compared.
    EXPECT_EQ(r.Body.substr(0, r.Body.find("\r\n")), Server->Config().NewestVersion);
}

TEST_F(WebPages, MainAndCouponPagesArePlainHtml) {
    for (const std::string page : {"/web/main", "/web/coupon"}) {
        const TServerReply r = Get(page);
        EXPECT_EQ(r.HttpStatus, 200) << page;
        // rfind with position 0 can only match at the start, so this checks that the body begins
        // with the doctype.
        EXPECT_EQ(r.Body.rfind("<!DOCTYPE html>", 0), 0u) << page;
    }
}

TEST_F(WebPages, LedgerShowsTheTerminalsOwnBetsWhileItIsLoggedOn) {
    const TLogonIds ids = LogonOk("demo", "demo1234");
    // The first bet's status is markup, which must appear escaped. The third bet shares the
    // session but is terminal 2's, so the ledger for terminal 1 must leave it out.
    AddBet(*Server, 1, ids.LoginId, 900001, "<script>x</script>");
    AddBet(*Server, 1, ids.LoginId, 900002, "open");
    AddBet(*Server, 2, ids.LoginId, 900003, "open");

    const TServerReply r = Get(HandedPage(ids, TPageTokens::LedgerParam) + "?terminalid=1");
    ASSERT_EQ(r.HttpStatus, 200);
    // Each bet under the number its customer holds: the counter, a dot and the counter's receipt number.
    EXPECT_NE(r.Body.find("<td>1.900001</td>"), std::string::npos);
    EXPECT_NE(r.Body.find("<td>1.900002</td>"), std::string::npos);
    EXPECT_EQ(r.Body.find("900003"), std::string::npos) << "another terminal's bet";
    EXPECT_EQ(r.Body.find("<script>"), std::string::npos);
    EXPECT_NE(r.Body.find("&lt;script&gt;"), std::string::npos);
    // Two bets of 1000 cents each on terminal 1 give 20.00.
    EXPECT_NE(r.Body.find("EUR 20.00"), std::string::npos) << "today's stakes";
    EXPECT_EQ(r.Header("Cache-Control"), "no-store");
}

// The machine's address alone opens neither page: any browser on it (or behind the same router) could.
// The address the server handed the session must come along, unaltered and in time.
TEST_F(WebPages, TerminalPagesAnswerOnlyTheSignedAddressOfALiveSession) {
    // A fixed clock lets the test step past the token's life without waiting.
    TClock::TFixed clock(TClock::Current());
    const TLogonIds ids = LogonOk("demo", "demo1234");
    const std::string ledger = HandedPage(ids, TPageTokens::LedgerParam);
    const std::string payout = HandedPage(ids, TPageTokens::PayoutPageParam);
    const std::string login = std::to_string(ids.LoginId);
    const std::string payoutQuery = "?data1=1&data2=" + login;
    ASSERT_EQ(Get(ledger + "?terminalid=1").HttpStatus, 200);
    ASSERT_EQ(Get(payout + payoutQuery).HttpStatus, 200);

    std::string forged = ledger;
    // Flipping the last character changes only the signature.
    forged.back() = forged.back() == '0' ? '1' : '0';
    const std::string token = ledger.substr(std::string("/web/ledger/").size()); // login.terminal.expiry.mac
    // The dot search starts after the login field, so it finds the dot after the terminal number.
    // For login 7 and token 7.1.E.M it returns 3, and the path becomes 7.2.E.M with the expiry and
    // signature kept.
    const std::string otherTerminal =
        "/web/ledger/" + login + ".2" + token.substr(token.find('.', login.size() + 1));
    const struct {
        const char* What;
        std::string Path;
    } refused[] = {
        {"ledger by address alone", "/web/ledger?terminalid=1"},
        {"payout page by address alone", "/scripts/browse_payoutac" + payoutQuery},
        {"another terminal's ledger", ledger + "?terminalid=2"},
        {"signature altered", forged + "?terminalid=1"},
        {"terminal altered", otherTerminal + "?terminalid=2"},
        {"payout page for another session", payout + "?data1=1&data2=" + std::to_string(ids.LoginId + 1)},
        {"made-up token", "/web/ledger/" + login + ".1.99999999999.00?terminalid=1"},
    };
    for (const auto& c : refused) {
        const TServerReply r = Get(c.Path);
        EXPECT_EQ(r.HttpStatus, 403) << c.What;
        EXPECT_EQ(r.Body.find("EUR"), std::string::npos) << c.What;
    }
    // The same valid address, sent from another client address, is refused too.
    EXPECT_EQ(GetFrom("127.0.0.2", ledger + "?terminalid=1").HttpStatus, 403) << "another machine";

    // The session stays busy past the token's life (24 hours), so only the token runs out.
    for (const std::chrono::seconds step :
         {std::chrono::seconds(std::chrono::hours(11)), std::chrono::seconds(std::chrono::hours(11)),
          std::chrono::seconds(std::chrono::hours(2) + std::chrono::seconds(1))}) {
        // The three steps add up to 24 hours and 1 second, and termparams after each step keeps
        // the session in use.
        clock.Advance(step);
        ASSERT_EQ(SessionPost("termparams", ids).Status(), 0);
    }
    EXPECT_EQ(Get(ledger + "?terminalid=1").HttpStatus, 403) << "expired";
    const std::string fresh = HandedPage(ids, TPageTokens::LedgerParam);
    EXPECT_EQ(Get(fresh + "?terminalid=1").HttpStatus, 200) << "a new address from the parameters";

    SessionPost("logout", ids, {{"logoutlogid", login}});
    EXPECT_EQ(Get(fresh + "?terminalid=1").HttpStatus, 403) << "the session ended";
}

// Pages, refusals and script replies alike: nothing is sniffed into another type, no address of ours
// leaks to another site, and a page loads nothing but its own stylesheet and script.
TEST_F(WebPages, EveryAnswerSendsTheBrowserSafetyHeaders) {
    // The list mixes public pages, pages that need a logon, an unknown path, a script reply and
    // the root, so refusals and errors are covered too.
    for (const std::string path : {"/web/main", "/web/coupon", "/web/prebet", "/web/ledger?terminalid=1",
                                   "/web/account", "/web/admin/authorisations", "/scripts/browse_payoutac",
                                   "/web/no-such-page", "/scripts/strdata?type=1", "/"}) {
        const TServerReply r = Get(path);
        EXPECT_EQ(r.Header("X-Content-Type-Options"), "nosniff") << path;
        EXPECT_EQ(r.Header("Referrer-Policy"), "same-origin") << path;
        const std::string policy = r.Header("Content-Security-Policy");
        EXPECT_EQ(policy.rfind("default-src 'none'; ", 0), 0u) << path << ": " << policy;
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << path;
        // No source list may use an unsafe- keyword.
        EXPECT_EQ(policy.find("unsafe"), std::string::npos) << path;
    }
    // A page's only style is the stylesheet of our own address, which the policy lets through.
    const TServerReply page = Get("/web/prebet");
    EXPECT_NE(page.Header("Content-Security-Policy").find("style-src 'self';"), std::string::npos);
    EXPECT_EQ(page.Body.find("<style"), std::string::npos);
    EXPECT_EQ(page.Body.find(" style="), std::string::npos) << "an inline style attribute is refused";
}
