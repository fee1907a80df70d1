/*
 * Tests the shared page frame and the formatting of the customer, trader and counter pages. It
 * covers the layout markers every page must carry, the stylesheet and script, the language per
 * shop, money and time formatting, notices, redirect after a form post, paging of long lists, and
 * the trader lists' order, filters and refresh. Customers log in through TClientBrowser, which
 * carries their cookie and form token; traders log in through TraderCookie. Configure lowers the
 * account and receipt-code hash iterations to TestIterations, and the fixture seeds the client
 * accounts that the customer tests log into.
 */
#include "ServerFixture.h"

#include "ClientBrowser.h"

#include "base/Clock.h"
#include "http/FormData.h"
#include "http/Html.h"
#include "seed/AccountSeeder.h"
#include "seed/FixtureSeeder.h"
#include "storage/Database.h"

#include <httplib.h>

#include <regex>

using namespace kalvo_server;

namespace {

constexpr const char* FormType = "application/x-www-form-urlencoded";

// Counts overlapping matches, because each search restarts one character after the last hit: "aa"
// occurs twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Returns the lang attribute of the html tag, or an empty string when there is none, which then
// differs from every expected language.
std::string LangOf(const std::string& page) {
    std::smatch m;
    return std::regex_search(page, m, std::regex("<html lang=\"([a-z]+)\"")) ? m[1].str() : std::string();
}

} // namespace

// The pages customers, traders and counters see, built in one frame.
class WebShell : public TServerFixture {
protected:
    WebShell() { SeedClientAccounts = true; }
    // Account secrets and receipt codes are hashed with TestIterations rather than the configured
    // count.
    void Configure(TServerConfig& config) override {
        config.AccountHashIterations = TestIterations;
        config.ReceiptCodeIterations = TestIterations;
    }
    // Sends the cookie as given, an empty one included.
    httplib::Result GetWith(const std::string& path, const std::string& cookie) {
        httplib::Client client("127.0.0.1", Server->Port());
        return client.Get(path, {{"Cookie", cookie}});
    }
};

TEST_F(WebShell, EveryPageFitsAPhoneAndLinksTheOneStylesheet) {
    TClientBrowser maria(Server->Port());
    ASSERT_TRUE(maria.LogIn(TAccountSeeder::PhoneAccount, TAccountSeeder::PhoneAccountSecret));
    const std::string trader = TraderCookie("trader", "trader1234");
    // Each page is fetched with the cookie beside it; the account page appears both logged out and
    // logged in.
    const struct {
        std::string Path;
        std::string Cookie;
    } pages[] = {
        {"/web/main", {}},
        {"/web/coupon", {}},
        {"/web/prebet", {}},
        {"/web/prebet?cat=" + std::to_string(TFixtureSeeder::LargeSetId), {}},
        {"/web/account", {}},
        {"/web/account", maria.Cookie},
        {"/web/admin/login", {}},
        {"/web/admin/authorisations", trader},
        {"/web/admin/results", trader},
        {"/web/admin/sms", trader},
        {"/web/admin/accounts", trader},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.Path + (p.Cookie.empty() ? "" : " (logged in)"));
        const auto r = GetWith(p.Path, p.Cookie);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        const std::string& page = r->body;
        EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
                  std::string::npos);
        EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"/web/style.css\">"), std::string::npos);
        EXPECT_EQ(page.find("<style"), std::string::npos);
        // Each page must have exactly one h1 and exactly one each of header, main and footer.
        EXPECT_EQ(Occurrences(page, "<h1"), 1u);
        for (const char* landmark : {"<header", "<main", "<footer"})
            EXPECT_EQ(Occurrences(page, landmark), 1u) << landmark;
        // Every table must sit in its own table-box, the box the stylesheet lets scroll sideways.
        EXPECT_EQ(Occurrences(page, "<table"), Occurrences(page, "<div class=\"table-box\""))
            << "a table outside its own scrolling box";
        // A bare th tag has no attributes, so every header cell must carry at least one, such as
        // scope.
        EXPECT_EQ(page.find("<th>"), std::string::npos) << "a column header without its scope";
    }

    const auto style = GetWith(THtml::StylePath, {});
    ASSERT_TRUE(style);
    EXPECT_EQ(style->status, 200);
    EXPECT_EQ(style->get_header_value("Content-Type"), "text/css; charset=utf-8");
    // The stylesheet must make tap targets at least 44 pixels high, let table boxes scroll
    // sideways, and load nothing from another host.
    EXPECT_NE(style->body.find("min-height: 44px"), std::string::npos) << "tap targets";
    EXPECT_NE(style->body.find(".table-box { max-width: 100%; overflow-x: auto;"), std::string::npos);
    EXPECT_EQ(style->body.find("://"), std::string::npos) << "nothing from another host";
    const auto script = GetWith(THtml::ScriptPath, {});
    ASSERT_TRUE(script);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    // The shared script must handle the data-refresh attribute that the trader pages set.
    EXPECT_NE(script->body.find("data-refresh"), std::string::npos);
}

TEST_F(WebShell, CustomerPagesSpeakTheirShopsLanguage) {
    const struct {
        const char* Path;
        const char* Lang;
        const char* Word;
    } cases[] = {
        {"/web/prebet", "en", "Make a pre-bet code"},
        {"/web/prebet?shop=2", "de", "Vorwett-Code erstellen"},
        {"/web/prebet?shop=3", "en", "Make a pre-bet code"},
        {"/web/account?shop=2", "de", "Am Konto anmelden"},
        {"/web/account?shop=1", "en", "Log in to your account"},
        {"/web/admin/login", "en", "Trader log-in"},
    };
    // Shop 2's pages are German, while shop 3, shop 1, no shop and the trader log-in are English;
    // each case is checked by the lang attribute and one phrase.
    for (const auto& c : cases) {
        const TServerReply r = Get(c.Path);
        EXPECT_EQ(LangOf(r.Body), c.Lang) << c.Path;
        EXPECT_NE(r.Body.find(c.Word), std::string::npos) << c.Path;
    }
}

struct TFormatCase {
    const char* Name;
    std::string Shown;
    std::string Expected;
};

TEST(WebFormats, MoneyCarriesItsCurrencyAndTimesTheirShopsZone) {
    // 123456 cents is 1,234.56 in English with the currency first, and 1.234,56 in German with it
    // after. A summer noon in Berlin is two hours ahead. An unknown zone leaves the time as given,
    // and text that is no time comes back escaped.
    const TFormatCase cases[] = {
        {"English amount", THtml::Amount(123456, "EUR", "en"), "EUR 1,234.56"},
        {"German amount", THtml::Amount(123456, "EUR", "de"), "1.234,56 EUR"},
        {"negative cents", THtml::Amount(-50, "GBP", "en"), "GBP -0.50"},
        {"whole millions", THtml::Amount(100000000, "EUR", "en"), "EUR 1,000,000.00"},
        {"London in winter", THtml::ShopTime("2026-12-13 12:05:09", "Europe/London", "en"),
         "2026-12-13 12:05 GMT"},
        {"Berlin in summer", THtml::ShopTime("2026-07-01 12:00:00", "Europe/Berlin", "de"),
         "01.07.2026 14:00 CEST"},
        {"unknown zone", THtml::ShopTime("2026-07-01 12:00:00", "Nowhere/Town", "en"),
         "2026-07-01 12:00 UTC"},
        {"unreadable time", THtml::ShopTime("<soon>", "Europe/Berlin", "en"), "&lt;soon&gt;"},
    };
    for (const TFormatCase& c : cases)
        EXPECT_EQ(c.Shown, c.Expected) << c.Name;
}

// Success and failure look different and are announced: a status politely, an error at once.
TEST_F(WebShell, SuccessAndErrorNoticesAreStyledAndAnnouncedApart) {
    TClientBrowser emil(Server->Port());
    ASSERT_TRUE(emil.LogIn(TAccountSeeder::MailAccount, TAccountSeeder::MailAccountSecret));
    // Posts a secret change with the given current secret, keeping the new secret fixed.
    const auto change = [&](const std::string& current) {
        return emil.Post(
            "/web/account/secret",
            TFormData::Encode({{"token", emil.Token}, {"current", current}, {"new", "new-secret-1"}}));
    };
    // A wrong current secret gets a 400 at once with an alert notice. The right one redirects, and
    // the page it leads to shows a status notice and no alert.
    const auto wrong = change("wrong-one");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 400);
    EXPECT_NE(wrong->body.find("<div class=\"notice notice-error\" role=\"alert\">"), std::string::npos);

    const auto changed = change(TAccountSeeder::MailAccountSecret);
    ASSERT_TRUE(changed);
    ASSERT_EQ(changed->status, 303);
    const auto shown = emil.Follow(changed);
    EXPECT_NE(shown->body.find("<div class=\"notice notice-ok\" role=\"status\">"), std::string::npos);
    EXPECT_EQ(shown->body.find("role=\"alert\""), std::string::npos);
}

// Every form's answer leads on to a page of its own: reloading that page sends nothing again.
class PostRedirectGet : public WebShell {};

// One payout form post must create one request and one SMS, however often the page it redirects to
// is loaded.
TEST_F(PostRedirectGet, ReloadingAPayoutsAnswerAsksForNoSecondPayout) {
    TClientBrowser maria(Server->Port());
    ASSERT_TRUE(maria.LogIn(TAccountSeeder::PhoneAccount, TAccountSeeder::PhoneAccountSecret));
    const long long requests = Count("payout_requests");
    const long long messages = Count("client_messages");
    const auto asked =
        maria.Post("/web/account/payout", TFormData::Encode({{"token", maria.Token}, {"amount", "20.00"}}));
    ASSERT_TRUE(asked);
    ASSERT_EQ(asked->status, 303);
    EXPECT_EQ(asked->get_header_value("Location").rfind("/web/account?", 0), 0u);

    std::string code;
    // Each of the three loads must show the same eight-character request code; the first load only
    // records it.
    for (int reload = 0; reload < 3; ++reload) {
        const auto page = maria.Follow(asked);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        const std::string shown = TextAfter(page->body, "id=\"request-code\" class=\"big\">", 8);
        EXPECT_EQ(shown.size(), 8u);
        EXPECT_TRUE(code.empty() || shown == code) << "reload " << reload;
        code = shown;
    }
    EXPECT_EQ(Count("payout_requests"), requests + 1);
    EXPECT_EQ(Count("client_messages"), messages + 1) << "one receipt code by SMS";
}

TEST_F(PostRedirectGet, ReloadingAPrebetCodesAnswerMakesNoSecondCode) {
    // Builds an 'm<event>=<outcome>' pick for the earliest upcoming match of the large set with
    // bet type 1. Rows ends the value with ';', which the post drops.
    const std::string pick =
        Rows("SELECT 'm' || e.id || '=' || o.id FROM events e JOIN outcomes o ON o.event_id = e.id"
             " AND o.bet_type = 1 WHERE e.fixture_set_id = " +
             std::to_string(TFixtureSeeder::LargeSetId) + " AND e.kickoff > '" + TClock::Now() +
             "' ORDER BY e.kickoff, o.id LIMIT 1");
    httplib::Client client("127.0.0.1", Server->Port());
    const auto made = client.Post("/web/prebet", "shop=2&" + pick.substr(0, pick.size() - 1), FormType);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->status, 303);
    const std::string location = made->get_header_value("Location");
    // The redirect keeps shop 2 and ends with the code; the checks below take its last six
    // characters as the code shown in bold.
    EXPECT_EQ(location.rfind("/web/prebet?shop=2&code=", 0), 0u) << location;
    for (int reload = 0; reload < 2; ++reload) {
        const auto page = client.Get(location);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(
            page->body.find("id=\"prebet-code\" class=\"big\"><b>" + location.substr(location.size() - 6)),
            std::string::npos);
        EXPECT_EQ(LangOf(page->body), "de");
        EXPECT_NE(page->body.find("Gültig bis <b>"), std::string::npos) << "the expiry in the shop's time";
        // ' CE' matches both CET and CEST, so the check holds in either season.
        EXPECT_NE(page->body.find(" CE"), std::string::npos) << "Berlin's zone named";
        EXPECT_NE(page->body.find("href=\"/web/prebet?shop=2\">Weiteren Code erstellen"), std::string::npos);
    }
    // Only the post made a code; the two reloads added none.
    EXPECT_EQ(Count("prebet_codes"), 1);
}

class CustomerPages : public WebShell {};

// The grand coupon holds two thousand matches: one day of it at a time, a screen at a time.
TEST_F(CustomerPages, TheLargeSetIsShownADayAndAScreenAtATime) {
    // The first page of the large set must show between 1 and 60 matches, stay under 100000 bytes,
    // and offer day links. It must use no checkboxes, since each match takes one pick.
    const std::string set = "/web/prebet?cat=" + std::to_string(TFixtureSeeder::LargeSetId);
    const TServerReply first = Get(set);
    ASSERT_EQ(first.HttpStatus, 200);
    const std::size_t matches = Occurrences(first.Body, "<fieldset>");
    EXPECT_GT(matches, 0u);
    EXPECT_LE(matches, 60u);
    EXPECT_LT(first.Body.size(), 100000u);
    EXPECT_NE(first.Body.find("<nav class=\"days\""), std::string::npos);
    EXPECT_EQ(first.Body.find("type=\"checkbox\""), std::string::npos) << "one pick per match";

    std::smatch m;
    // The hidden day field names the day being shown, and a page 2 link must exist for it.
    ASSERT_TRUE(
        std::regex_search(first.Body, m, std::regex("type=\"hidden\" name=\"day\" value=\"([0-9-]{10})\"")));
    EXPECT_NE(first.Body.find("name=\"page\" value=\"2\""), std::string::npos)
        << "a busy day goes on over pages";
    const TServerReply second = Get(set + "&day=" + m[1].str() + "&page=2");
    ASSERT_EQ(second.HttpStatus, 200);
    // The start of the first match's legend on page one must not open any legend on page two.
    const std::string firstMatch = TextAfter(first.Body, "<fieldset><legend>", 4);
    EXPECT_EQ(second.Body.find("<fieldset><legend>" + firstMatch), std::string::npos);
    EXPECT_GT(Occurrences(second.Body, "<fieldset>"), 0u);
}

// A request still waiting at the counter has paid nothing out; what a trader did is its state.
TEST_F(CustomerPages, APayoutRequestShowsWhatBecameOfIt) {
    TClientBrowser maria(Server->Port());
    ASSERT_TRUE(maria.LogIn(TAccountSeeder::PhoneAccount, TAccountSeeder::PhoneAccountSecret));
    const struct {
        const char* State;
        const char* Shown;
        bool PaidOut;
    } cases[] = {
        {"open", "waiting to be collected at the counter", false},
        {"locked", "locked after three wrong receipt codes", false},
        {"forced", "paid out without the receipt code", true},
        {"paid", "paid out", true},
    };
    for (const auto& c : cases) {
        // The same request, DEMOPAYA, is set to each state in turn and the account page is read
        // again.
        Sql(std::string("UPDATE payout_requests SET state = '") + c.State +
            "' WHERE request_code = 'DEMOPAYA'");
        const std::string page = maria.Page()->body;
        const std::size_t row = page.find("<b>DEMOPAYA</b>");
        ASSERT_NE(row, std::string::npos) << c.State;
        // Only the cells of that request's row, up to its closing tr tag, are searched.
        const std::string cells = page.substr(row, page.find("</tr>", row) - row);
        EXPECT_NE(cells.find(c.Shown), std::string::npos) << c.State;
        // EUR 29.70 appears only in the paid-out states, while EUR 30.00 shows in every state.
        EXPECT_EQ(cells.find("EUR 29.70") != std::string::npos, c.PaidOut) << c.State << ": " << cells;
        EXPECT_NE(cells.find("EUR 30.00"), std::string::npos) << c.State;
    }
}

TEST_F(CustomerPages, BalanceChangesArePaged) {
    // Adds 25 deposits of 100 to 124 cents, shown as EUR 1.00 to 1.24, all with the same
    // timestamp; the last one inserted must lead page one.
    for (int i = 0; i < 25; ++i)
        Sql("INSERT INTO money_audit (at, kind, reference_id, amount_cents, account_id) SELECT '2026-01-01 "
            "10:00:00',"
            " 'deposit', 0, " +
            std::to_string(100 + i) + ", id FROM client_accounts WHERE username = 'emil.m'");
    TClientBrowser emil(Server->Port());
    ASSERT_TRUE(emil.LogIn(TAccountSeeder::MailAccount, TAccountSeeder::MailAccountSecret));
    const std::string first = emil.Page()->body;
    EXPECT_NE(first.find("EUR 1.24"), std::string::npos) << "the newest";
    // The trailing < requires the amount to end there, as it does before a closing tag.
    EXPECT_EQ(first.find("EUR 1.00<"), std::string::npos) << "the oldest is on the next page";
    EXPECT_NE(first.find("href=\"/web/account?page=2#history\""), std::string::npos);

    const auto second = GetWith("/web/account?page=2", emil.Cookie);
    ASSERT_TRUE(second);
    EXPECT_NE(second->body.find("EUR 1.00<"), std::string::npos);
    EXPECT_EQ(second->body.find("EUR 1.24"), std::string::npos);
    // Page two links back to page one's history anchor.
    EXPECT_NE(second->body.find("href=\"/web/account?page=1#history\""), std::string::npos);
}

class TraderLists : public WebShell {
protected:
    // A stake of 600.00 against an allowed 500.00 from the counter logged on as ids, waiting since at.
    long long Waiting(const TLogonIds& ids, const std::string& at) {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        // The row is written with status 2 and operator 1 directly, whatever operator the session
        // has.
        db->Query("INSERT INTO authorisations (terminal_id, session_id, operator_id, fingerprint, order_body,"
                  " refusal_code, requested_cents, allowed_cents, created_at, status)"
                  " VALUES (?1, ?2, 1, 'f', '', -3516, 60000, 50000, ?3, 2)")
            .Bind(1, static_cast<std::int64_t>(ids.TerminalId))
            .Bind(2, static_cast<std::int64_t>(ids.LoginId))
            .Bind(3, at)
            .Run();
        return db->LastInsertId();
    }
};

TEST_F(TraderLists, EveryTraderPageIsInTheNavigationAndMarksItself) {
    const std::string cookie = TraderCookie("trader", "trader1234");
    const std::string nav = GetWith("/web/admin/results", cookie)->body;
    std::size_t links = 0;
    for (const char* path :
         {"/web/admin/authorisations", "/web/admin/results", "/web/admin/sms", "/web/admin/accounts",
          "/web/admin/terminals", "/web/admin/shifts"}) {
        // Each page must be linked from the results page's navigation, must mark its own link with
        // aria-current, and must offer the logout form.
        EXPECT_NE(nav.find(std::string("<a href=\"") + path + "\""), std::string::npos) << path;
        const auto page = GetWith(path, cookie);
        EXPECT_EQ(page->status, 200) << path;
        EXPECT_NE(page->body.find(std::string("<a href=\"") + path + "\" aria-current=\"page\">"),
                  std::string::npos)
            << path;
        EXPECT_NE(page->body.find("action=\"/web/admin/logout\""), std::string::npos) << path;
        ++links;
    }
    // The navigation holds as many admin links as there are paths listed, so no page is missing
    // from it or added to it.
    EXPECT_EQ(Occurrences(nav, "<li><a href=\"/web/admin/"), links);
}

TEST_F(TraderLists, AuthorisationsAreNewestFirstFilteredAndRefreshWhileWaiting) {
    // The clock is fixed at 12:00, so both requests were made within the last two minutes.
    TClock::TFixed clock(*TClock::Parse("2026-12-13 12:00:00"));
    // The older request comes from demo's counter and the newer from berlin's, which the filters
    // below place in shops 1 and 2.
    const long long older = Waiting(LogonOk("demo", "demo1234"), "2026-12-13 11:58:00");
    const long long newer = Waiting(LogonOk("berlin", "berlin1234"), "2026-12-13 11:59:00");
    const std::string cookie = TraderCookie("trader", "trader1234");
    const auto rowOf = [](const std::string& page, long long id) {
        return page.find("<th scope=\"row\">" + std::to_string(id) + "</th>");
    };
    const std::string all = GetWith("/web/admin/authorisations", cookie)->body;
    ASSERT_NE(rowOf(all, older), std::string::npos);
    EXPECT_LT(rowOf(all, newer), rowOf(all, older)) << "newest first";
    EXPECT_NE(all.find("<span class=\"count\">2</span> waiting"), std::string::npos);
    EXPECT_NE(all.find("<script src=\"/web/refresh.js\" defer></script>"), std::string::npos);
    // While requests wait, the body asks the shared script to refresh every 10 seconds.
    EXPECT_NE(all.find("<body class=\"trader\" data-refresh=\"10\">"), std::string::npos);
    // Stored times are shown in each counter's shop zone: 11:59 becomes 12:59 CET in Berlin in
    // December, while 11:58 stays 11:58 GMT in London.
    EXPECT_NE(all.find("2026-12-13 12:59 CET"), std::string::npos) << "Berlin's counter, in Berlin's time";
    EXPECT_NE(all.find("2026-12-13 11:58 GMT"), std::string::npos) << "London's counter, in London's time";

    const struct {
        const char* Query;
        bool Older, Newer;
    } filters[] = {
        {"?shop=1", true, false},
        {"?shop=2", false, true},
        {"?day=2026-12-13", true, true},
        {"?day=2026-12-12", false, false},
        {"?shop=2&day=2026-12-13", false, true},
    };
    // Each filter, alone or combined, must keep exactly the rows it names; a day with no requests
    // shows neither row.
    for (const auto& f : filters) {
        const std::string page = GetWith(std::string("/web/admin/authorisations") + f.Query, cookie)->body;
        EXPECT_EQ(rowOf(page, older) != std::string::npos, f.Older) << f.Query;
        EXPECT_EQ(rowOf(page, newer) != std::string::npos, f.Newer) << f.Query;
    }

    // A decision keeps the trader's view: the answer leads back to the same filter.
    const std::string token = TraderTokenFor(cookie);
    httplib::Client client("127.0.0.1", Server->Port());
    // Taking the newer request while filtered by shop 2 must redirect back to that filter with the
    // request and action appended. The page then confirms the take and refreshes every 30 seconds
    // instead of 10.
    const auto taken =
        client.Post("/web/admin/authorisations/decide", {{"Cookie", cookie}},
                    "id=" + std::to_string(newer) + "&action=take&shop=2&token=" + token, FormType);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 303);
    const std::string location = taken->get_header_value("Location");
    EXPECT_EQ(location, "/web/admin/authorisations?shop=2&done=" + std::to_string(newer) + "&action=take");
    const std::string after = GetWith(location, cookie)->body;
    EXPECT_NE(after.find("role=\"status\">Request " + std::to_string(newer) + " is yours to decide."),
              std::string::npos);
    EXPECT_NE(after.find("data-refresh=\"30\""), std::string::npos) << "nothing waits untaken in this view";
}
