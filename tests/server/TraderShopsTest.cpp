/*
 * Checks that a trader tied to one shop sees and decides only that shop's rows on the trader
 * pages, while a trader with no shop recorded sees both shops. SetUp adds the limited trader
 * "shopa" by copying the seeded trader's password fields. It then adds one waiting authorisation,
 * SMS, client payout and shift for each of shops A and B, and keeps the ids of the rows that the
 * decision test posts. The page test fetches every page for each trader and compares row texts,
 * shop B's name and the count line. The decision test posts through Decide, which fetches a fresh
 * form token for every post.
 */
#include "ServerFixture.h"

#include "base/Clock.h"
#include "storage/Database.h"

#include <httplib.h>

using namespace kalvo_server;

namespace {

constexpr const char* FormType = "application/x-www-form-urlencoded";
constexpr const char* ShopBName = "Kalvo Wettbuero Mitte";

// SeesShopB is the expected answer to every shop B check in the page test: its rows, shop B's name
// and which count line appears.
struct TTrader {
    const char* Name;
    bool SeesShopB;
};
// "shopa" answers for shop A (1) alone; the seeded "trader" has no shop recorded, so every shop.
const TTrader Traders[] = {{"shopa", false}, {"trader", true}};

} // namespace

// Two shops, A (1) and B (2), each with a row on every trader page, and two traders.
class TraderShops : public TServerFixture {
protected:
    // Settled bets are needed because each SMS row below takes its bet_id from MIN(id) of bets.
    // Client accounts supply maria.k, whom the shop B account copies, and the shop A payout that
    // PayoutA reads.
    TraderShops() {
        SeedSettledBets = true;
        SeedClientAccounts = true;
    }

    void SetUp() override {
        TServerFixture::SetUp();
        // The copy keeps the seeded trader's salt, hash and iterations, so shopa logs on with the
        // same password; the next insert ties shopa to shop 1 alone.
        Sql("INSERT INTO traders (username, password_salt, password_hash, password_iterations)"
            " SELECT 'shopa', password_salt, password_hash, password_iterations FROM traders"
            " WHERE username = 'trader'");
        Sql("INSERT INTO trader_shops (trader_id, shop_id) SELECT id, 1 FROM traders WHERE username = "
            "'shopa'");
        // demo's and berlin's logons give the shop A and shop B requests; 61111 and 62222 cents
        // are what the page test finds as 611.11 and 622.22.
        AuthA = WaitingRequest(LogonOk("demo", "demo1234"), 61111);
        AuthB = WaitingRequest(LogonOk("berlin", "berlin1234"), 62222);
        // Terminal 1 carries shop A's message and terminal 3 carries shop B's, matching the texts
        // the page test looks for.
        for (const char* row : {"1, 'sms of shop A'", "3, 'sms of shop B'"})
            Sql("INSERT INTO sms_outbox (bet_id, terminal_id, message, mobile, created_at) SELECT MIN(id), " +
                std::string(row) + ", '+4915100000', '" + TClock::Now() + "' FROM bets");
        // berta.b copies maria.k's secret fields and opening time but belongs to shop 2, and gets
        // a 10.00 payout request of her own so shop B has a row on the accounts page.
        Sql("INSERT INTO client_accounts (username, username_key, secret_salt, secret_hash, "
            "secret_iterations,"
            " shop_id, opened_at) SELECT 'berta.b', 'BERTA.B', secret_salt, secret_hash, secret_iterations, "
            "2,"
            " opened_at FROM client_accounts WHERE username = 'maria.k'");
        Sql("INSERT INTO payout_requests (account_id, shop_id, request_code, amount_cents, charge_cents,"
            " net_cents, created_at) SELECT id, 2, 'BERTAPAY', 1000, 0, 1000, opened_at FROM client_accounts"
            " WHERE username = 'berta.b'");
        // Each id query relies on exactly one payout request per shop: the seeded one in shop 1
        // and berta.b's in shop 2.
        PayoutA = One("SELECT id FROM payout_requests WHERE shop_id = 1");
        PayoutB = One("SELECT id FROM payout_requests WHERE shop_id = 2");
        // Terminal 5 opens a shift in shop 1 and terminal 3 opens one in shop 2, both on the day
        // the shifts case asks for, so each shop's day page has a row.
        Sql("INSERT INTO shifts (terminal_id, shop_id, opened_by, opened_at, open_rnd, float_cents)"
            " VALUES (5, 1, 1, '2026-12-13 09:00:00', 1, 10000), (3, 2, 3, '2026-12-13 09:00:00', 2, 10000)");
    }

    // A stake above the counter's limit, waiting for a trader.
    long long WaitingRequest(const TLogonIds& at, long long cents) {
        // The operator comes from the session row whose id is at.LoginId, so that logon must
        // exist; the allowed amount is fixed at 50000 cents, and the new row's id is returned for
        // the decision tests.
        TDatabasePool::TLease db = Server->Pool().Acquire();
        db->Query("INSERT INTO authorisations (terminal_id, session_id, operator_id, fingerprint, order_body,"
                  " refusal_code, requested_cents, allowed_cents, created_at)"
                  " SELECT ?1, ?2, operator_id, 'f', '', -3516, ?3, 50000, ?4 FROM sessions WHERE id = ?2")
            .Bind(1, static_cast<std::int64_t>(at.TerminalId))
            .Bind(2, static_cast<std::int64_t>(at.LoginId))
            .Bind(3, static_cast<std::int64_t>(cents))
            .Bind(4, TClock::Now())
            .Run();
        return db->LastInsertId();
    }

    std::string Page(const std::string& cookie, const std::string& path) {
        httplib::Client client("127.0.0.1", Server->Port());
        const auto page = client.Get(path, {{"Cookie", cookie}});
        // A failed or non-200 fetch is a non-fatal failure; the empty body returned then makes the
        // caller's text checks fail as well, instead of reading a missing result.
        EXPECT_TRUE(page && page->status == 200) << path;
        return page ? page->body : std::string();
    }

    httplib::Result Decide(const std::string& cookie, const std::string& tokenPage, const std::string& path,
                           const std::string& body) {
        httplib::Client client("127.0.0.1", Server->Port());
        // Each post fetches a new form token from tokenPage with the same cookie and appends it to
        // the form body.
        return client.Post(path, {{"Cookie", cookie}}, body + "&token=" + TraderTokenFor(cookie, tokenPage),
                           FormType);
    }

public:
    // The rows of shop A and B that the decision posts name.
    long long AuthA = 0, AuthB = 0, PayoutA = 0, PayoutB = 0;
};

TEST_F(TraderShops, TraderPagesListOnlyTheTradersShops) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Paths;
        const char* RowOfA;
        const char* RowOfB;
        const char* CountOnlyA; // what the page counts: for the limited trader and for the other
        const char* CountBoth;
    };
    const TCase cases[] = {
        {"authorisations",
         {"/web/admin/authorisations"},
         "611.11",
         "622.22",
         "<span class=\"count\">1</span> waiting for a trader",
         "<span class=\"count\">2</span> waiting for a trader"},
        {"sms outbox",
         {"/web/admin/sms"},
         "sms of shop A",
         "sms of shop B",
         "<span class=\"count\">1</span> waiting to be handed",
         "<span class=\"count\">2</span> waiting to be handed"},
        {"account payouts",
         {"/web/admin/accounts"},
         "maria.k",
         "berta.b",
         "<span class=\"count\">1</span> open, waiting",
         "<span class=\"count\">2</span> open, waiting"},
        {"counters",
         {"/web/admin/terminals"},
         "Spare counter",
         "Theke 1",
         "1 of 3 counters logged on",
         "2 of 5 counters logged on"},
        {"shifts",
         {"/web/admin/shifts?shop=1&day=2026-12-13", "/web/admin/shifts?shop=2&day=2026-12-13"},
         "Spare counter",
         "Theke 1",
         "",
         ""},
    };
    for (const TTrader& trader : Traders) {
        const std::string cookie = TraderCookie(trader.Name, "trader1234");
        ASSERT_FALSE(cookie.empty()) << trader.Name;
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", " + trader.Name);
            std::string body;
            // All paths of a case are joined into one body, so the shifts case checks shop 1's and
            // shop 2's day pages together.
            for (const std::string& path : c.Paths)
                body += Page(cookie, path);
            EXPECT_NE(body.find(c.RowOfA), std::string::npos);
            EXPECT_EQ(body.find(c.RowOfB) != std::string::npos, trader.SeesShopB);
            EXPECT_EQ(body.find(ShopBName) != std::string::npos, trader.SeesShopB)
                << "shop B is neither a row nor a choice of the shop list";
            // The shifts case leaves both counts empty, and find of an empty string returns 0 for
            // any body, so this check always holds there.
            EXPECT_NE(body.find(trader.SeesShopB ? c.CountBoth : c.CountOnlyA), std::string::npos);
        }
    }
}

// A decision sent by hand for another shop's row is answered as one for a row that does not exist.
TEST_F(TraderShops, DecisionsOnAnotherShopsRowsAreRefusedAndChangeNothing) {
    struct TCase {
        const char* Name;
        const char* TokenPage;
        const char* Path;
        const char* Action;
        // Member pointers let one case table name the id fields of both kinds of row; the loop
        // reads them with this->*.
        long long TraderShops::*RowOfA;
        long long TraderShops::*RowOfB;
        const char* State; // of the row whose id ends it
        const char* NoSuchRow;
    };
    const TCase cases[] = {
        {"authorisation accepted", "/web/admin/authorisations", "/web/admin/authorisations/decide", "accept",
         &TraderShops::AuthA, &TraderShops::AuthB,
         "SELECT CAST(status AS TEXT) FROM authorisations WHERE id = ", "There is no authorisation request"},
        {"account payout cancelled", "/web/admin/accounts", "/web/admin/accounts/payout", "cancel",
         &TraderShops::PayoutA, &TraderShops::PayoutB,
         "SELECT p.state || ' ' || CAST(a.balance_cents AS TEXT) FROM payout_requests p"
         " JOIN client_accounts a ON a.id = p.account_id WHERE p.id = ",
         "No payout request has this number"},
    };
    const std::string limited = TraderCookie("shopa", "trader1234");
    const std::string every = TraderCookie("trader", "trader1234");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto post = [&](const std::string& cookie, long long id) {
            return Decide(cookie, c.TokenPage, c.Path, "id=" + std::to_string(id) + "&action=" + c.Action);
        };
        const auto state = [&](long long id) { return OneText(c.State + std::to_string(id)); };
        const long long a = this->*c.RowOfA;
        const long long b = this->*c.RowOfB;
        const std::string stateOfA = state(a);
        const std::string stateOfB = state(b);

        // 999999 serves as an id that no row has. A post by the limited trader for shop B's row
        // must be answered the same way and must leave that row as it was.
        const auto nowhere = post(limited, 999999);
        const auto refused = post(limited, b);
        ASSERT_TRUE(nowhere && refused);
        EXPECT_EQ(refused->status, nowhere->status);
        EXPECT_NE(refused->body.find(c.NoSuchRow), std::string::npos);
        EXPECT_EQ(refused->body.find(ShopBName), std::string::npos);
        EXPECT_EQ(state(b), stateOfB);

        // These run only after the refusals. The limited trader's own row is decided with a 303
        // and changes. The unrestricted trader's decision on shop B's row then shows that the
        // earlier refusal came from the shop, not the row.
        EXPECT_EQ(post(limited, a)->status, 303);
        EXPECT_NE(state(a), stateOfA);
        EXPECT_EQ(post(every, b)->status, 303);
        EXPECT_NE(state(b), stateOfB);
    }
}
