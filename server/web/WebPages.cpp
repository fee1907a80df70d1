/*
 * Serves the counter's browser pages: a localised welcome page, a coupon help page, a per-terminal
 * ledger with today's totals and recent bets, and the shared stylesheet, refresh script and newest
 * version text. The language comes from a region number through WordsFor. The main page takes the
 * region from the query or from the newest open session at the same remote address. The ledger
 * takes it from the shop of the terminal whose page token the request carries. The ledger is shown
 * only for a token tied to a live session, and any other request gets a 403 page.
 */
#include "web/WebPages.h"

#include "base/Clock.h"
#include "base/ServerConfig.h"
#include "http/Html.h"
#include "logon/PageTokens.h"
#include "logon/Shops.h"
#include "sms/ShopReceipt.h"

#include <httplib.h>

#include <string>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";

// The words of the pages in each region's language: region 2 reads German, every other one English.
struct TWords {
    // Lang is the page's language and also the formatting language for times and amounts. Welcome
    // and the two header fields are raw HTML inserted unescaped. The headers must keep five and
    // seven columns to match the cells that Totals and RecentBets write.
    const char* Lang;
    const char* MainTitle;
    const char* Welcome;
    const char* ServerTime;
    const char* Ledger;
    const char* Terminal;
    const char* Today;
    const char* TotalsHeader;
    const char* RecentBets;
    const char* NoBets;
    const char* BetsHeader;
    const char* ShownAt;
};

// Initialisation is by position in TWords' field order, so adding or moving a field means changing
// both tables.
const TWords English = {
    "en",
    "Kalvo Betting",
    "<div class=\"box\"><p>Welcome to the counter. Log on with your operator name and password; the buttons "
    "on "
    "the right open each task.</p><ul><li><b>Enter Bet</b> builds a coupon from today's fixtures.</li>"
    "<li><b>Win Payout</b> pays a winning receipt.</li><li><b>Deposit</b> and <b>Account Payout</b> move "
    "money in and out of client accounts.</li><li><b>Ledger</b> shows this counter's recent bets and "
    "totals.</li></ul></div>",
    "Server time",
    "Ledger",
    "terminal",
    "Today",
    "<th scope=\"col\">Bets</th><th scope=\"col\">Stakes</th><th scope=\"col\">Stake tax</th>"
    "<th scope=\"col\">Potential wins</th><th scope=\"col\">Open liability</th>",
    "Recent bets",
    "No bets placed at this counter yet.",
    "<th scope=\"col\">Receipt</th><th scope=\"col\">Placed</th><th scope=\"col\">Selections</th>"
    "<th scope=\"col\">Stake</th><th scope=\"col\">Odds</th><th scope=\"col\">Potential win</th>"
    "<th scope=\"col\">Status</th>",
    "Shown at",
};

const TWords German = {
    "de",
    "Kalvo Wetten",
    "<div class=\"box\"><p>Willkommen an der Theke. Melden Sie sich mit Benutzername und Passwort an; die "
    "Schaltflächen rechts öffnen die einzelnen Aufgaben.</p><ul><li><b>Wette erfassen</b> stellt einen "
    "Wettschein aus den heutigen Spielen zusammen.</li><li><b>Gewinnauszahlung</b> zahlt einen "
    "Gewinnbeleg aus.</li><li><b>Einzahlung</b> und <b>Kontoauszahlung</b> bewegen Geld auf und von "
    "Kundenkonten.</li><li><b>Kassenbuch</b> zeigt die letzten Wetten und Summen dieser Theke.</li></ul>"
    "</div>",
    "Serverzeit",
    "Kassenbuch",
    "Terminal",
    "Heute",
    "<th scope=\"col\">Wetten</th><th scope=\"col\">Einsätze</th><th scope=\"col\">Wettsteuer</th>"
    "<th scope=\"col\">Mögliche Gewinne</th><th scope=\"col\">Offene Haftung</th>",
    "Letzte Wetten",
    "An dieser Theke wurden noch keine Wetten platziert.",
    "<th scope=\"col\">Beleg</th><th scope=\"col\">Platziert</th><th scope=\"col\">Auswahlen</th>"
    "<th scope=\"col\">Einsatz</th><th scope=\"col\">Quote</th><th scope=\"col\">Möglicher Gewinn</th>"
    "<th scope=\"col\">Status</th>",
    "Angezeigt um",
};

const TWords& WordsFor(std::int64_t region) {
    // Any region other than 2, unknown ones included, falls back to English.
    return region == 2 ? German : English;
}

std::string LocalisedPage(const TWords& words, std::string_view title, std::string_view body) {
    // Only language and title are set; the rest of the shell keeps its defaults.
    TPageShell shell;
    shell.Lang = words.Lang;
    shell.Title = std::string(title);
    return THtml::RenderPage(shell, body);
}

// The browser view asks for the main page without a session, right after its terminal logged on: the
// region is the address's own (regionid=N) or that of the newest live session from the same machine.
std::int64_t MainPageRegion(TRequestContext& context) {
    // A regionid in the address wins even when no session exists.
    if (const auto region = context.Form().Int("regionid"))
        return *region;
    TStatement& q =
        context.Db().Query("SELECT s.region_id FROM sessions x JOIN terminals t ON t.id = x.terminal_id"
                           " JOIN shops s ON s.id = t.shop_id WHERE x.ended_at IS NULL AND x.remote_addr = ?1"
                           " ORDER BY x.started_at DESC, x.id DESC LIMIT 1");
    q.Bind(1, context.RemoteAddress());
    // With no open session from this address the region is 1, which gives English. The id breaks
    // ties between sessions started at the same time.
    const std::int64_t region = q.Step() ? q.Int(0) : 1;
    q.Reset();
    return region;
}

void MainPage(TRequestContext& context, httplib::Response& res) {
    const TWords& words = WordsFor(MainPageRegion(context));
    std::string body = words.Welcome;
    // Server time is shown in UTC, since the main page may not know the shop.
    body += "<p class=\"note\">" + std::string(words.ServerTime) + " " +
            THtml::ShopTime(TClock::Now(), "UTC", words.Lang) + "</p>";
    res.set_content(LocalisedPage(words, words.MainTitle, body), HtmlType);
}

void CouponPage(TRequestContext&, httplib::Response& res) {
    const std::string body =
        "<div class=\"box\"><p>Choose a fixture set on the left to list its matches.</p>"
        "<p>Tick 1, X or 2 beside a match to add it to the coupon, type the stake and press "
        "<b>Enter Bet</b>.</p><p>A coupon holds up to 20 selections, one per match.</p></div>";
    // The coupon help is English in every region.
    res.set_content(THtml::Page("Coupon", body), HtmlType);
}

struct TTerminalInfo {
    std::string Name;
    TShopInfo Shop;
};

// A terminal without a shop gives no info at all; a shop found with no terminal row gives an empty
// name.
std::optional<TTerminalInfo> TerminalInfo(TDatabase& db, std::int64_t terminalId) {
    const auto shop = TShops::OfTerminal(db, terminalId);
    if (!shop)
        return std::nullopt;
    TStatement& q = db.Query("SELECT name FROM terminals WHERE id = ?1");
    q.Bind(1, terminalId);
    TTerminalInfo info{q.Step() ? q.Text(0) : std::string(), *shop};
    q.Reset();
    return info;
}

// The terminal whose ledger the address names: its token must be valid for a live session on the
// machine asking, and a terminal id in the query, when given, must be that session's.
std::optional<std::int64_t> LedgerTerminal(TRequestContext& context) {
    // The prefix matches the ledger/ plus token route registered below.
    const auto session = TPageTokens::OfRequest(context, std::string(TRouter::WebFolder) + "ledger/");
    if (!session)
        return std::nullopt;
    // A terminalid that is present but not an integer reads as empty and so differs from the
    // session's id, and the ledger is refused.
    if (context.Form().Has("terminalid") && context.Form().Int("terminalid") != session->TerminalId)
        return std::nullopt;
    return session->TerminalId;
}

std::string Totals(TDatabase& db, std::int64_t terminalId, const TShopInfo& shop, const TWords& words) {
    // Today's bets are those placed since midnight of TClock::Today(), with cancelled bets left
    // out. Open liability sums potential wins of open bets only, and COALESCE turns an empty day
    // into zeros.
    TStatement& q =
        db.Query("SELECT COUNT(*), COALESCE(SUM(stake_cents), 0), COALESCE(SUM(stake_tax_cents), 0),"
                 " COALESCE(SUM(potential_win_cents), 0),"
                 " COALESCE(SUM(CASE WHEN status = 'open' THEN potential_win_cents ELSE 0 END), 0)"
                 " FROM bets WHERE terminal_id = ?1 AND placed_at >= ?2 AND status <> 'cancelled'");
    q.Bind(1, terminalId).Bind(2, TClock::Today() + " 00:00:00");
    // An aggregate without GROUP BY returns exactly one row, so the Step result is not checked.
    q.Step();
    std::string table = "<table><tr>" + std::string(words.TotalsHeader) + "</tr><tr>";
    table += "<td class=\"num\">" + std::to_string(q.Int(0)) + "</td>";
    // Column 0 is a count shown as a plain number, and columns 1 to 4 are cent amounts shown as
    // money.
    for (int c = 1; c <= 4; ++c)
        table += "<td class=\"num\">" + THtml::Amount(q.Int(c), shop.Currency, words.Lang) + "</td>";
    q.Reset();
    return "<h2>" + std::string(words.Today) + "</h2>" +
           THtml::TableBox(words.Today, table + "</tr></table>");
}

std::string RecentBets(TDatabase& db, std::int64_t terminalId, const TShopInfo& shop, const TWords& words) {
    TStatement& q = db.Query("SELECT receipt_number, placed_at, selection_count, stake_cents, total_odds,"
                             " potential_win_cents, status FROM bets WHERE terminal_id = ?1"
                             " ORDER BY placed_at DESC, id DESC LIMIT ?2");
    // Returns at most LedgerRows bets, newest first, with the id ordering bets placed in the same
    // second.
    q.Bind(1, terminalId).Bind(2, TWebPages::LedgerRows);
    std::string rows;
    while (q.Step()) {
        char odds[32];
        // Odds get two decimals, for example 2.5 shows as "2.50".
        std::snprintf(odds, sizeof odds, "%.2f", q.Float(4));
        // The receipt number shown is built from the terminal id and the stored number; the status
        // text from the database is escaped.
        rows += "<tr><td>" + TShopReceipt::Number(terminalId, q.Int(0)) + "</td><td>" +
                THtml::ShopTime(q.Text(1), shop.TimeZone, words.Lang) + "</td><td class=\"num\">" +
                std::to_string(q.Int(2)) + "</td><td class=\"num\">" +
                THtml::Amount(q.Int(3), shop.Currency, words.Lang) + "</td><td class=\"num\">" + odds +
                "</td><td class=\"num\">" + THtml::Amount(q.Int(5), shop.Currency, words.Lang) + "</td><td>" +
                THtml::Escape(q.Text(6)) + "</td></tr>";
    }
    q.Reset();
    const std::string heading = words.RecentBets;
    // With no bets, a sentence replaces the table.
    if (rows.empty())
        return "<h2>" + heading + "</h2><p>" + words.NoBets + "</p>";
    return "<h2>" + heading + "</h2>" +
           THtml::TableBox(heading,
                           "<table><tr>" + std::string(words.BetsHeader) + "</tr>" + rows + "</table>");
}

void LedgerPage(TRequestContext& context, httplib::Response& res) {
    // no-store tells the browser and caches to keep no copy of the ledger.
    res.set_header("Cache-Control", "no-store");
    const auto terminalId = LedgerTerminal(context);
    const std::optional<TTerminalInfo> info =
        terminalId ? TerminalInfo(context.Db(), *terminalId) : std::nullopt;
    // Both a missing token and a terminal without a shop answer the same English 403 page.
    if (!info) {
        res.status = 403;
        res.set_content(THtml::Page("Ledger",
                                    "<div class=\"box\"><p>The ledger is shown only at a counter that "
                                    "is logged on. Please log on and open the ledger again.</p></div>"),
                        HtmlType);
        return;
    }
    // The language follows the terminal's shop region, not the address.
    const TWords& words = WordsFor(info->Shop.Region);
    std::string body = "<p>" + THtml::Escape(info->Shop.Name) + " &mdash; " + THtml::Escape(info->Name) +
                       " (" + words.Terminal + " " + std::to_string(*terminalId) + ")</p>";
    body += Totals(context.Db(), *terminalId, info->Shop, words);
    body += RecentBets(context.Db(), *terminalId, info->Shop, words);
    body += "<p class=\"note\">" + std::string(words.ShownAt) + " " +
            THtml::ShopTime(TClock::Now(), info->Shop.TimeZone, words.Lang) + "</p>";
    res.set_content(LocalisedPage(words, words.Ledger, body), HtmlType);
}

} // namespace

void TWebPages::Register(TRouter& router) {
    router.Page("main", &MainPage);
    router.Page("coupon", &CouponPage);
    router.Page("ledger", &LedgerPage);
    // Both ledger routes go to the same handler, which checks access itself.
    router.Page(std::string("ledger/") + TPageTokens::Pattern, &LedgerPage);
    router.Page("style.css", [](TRequestContext&, httplib::Response& res) {
        // The stylesheet and script may be cached for an hour.
        res.set_header("Cache-Control", "public, max-age=3600");
        res.set_content(std::string(THtml::StyleSheet()), "text/css; charset=utf-8");
    });
    router.Page("refresh.js", [](TRequestContext&, httplib::Response& res) {
        res.set_header("Cache-Control", "public, max-age=3600");
        res.set_content(std::string(THtml::RefreshScript()), "text/javascript; charset=utf-8");
    });
    router.Page("version.txt", [](TRequestContext& context, httplib::Response& res) {
        // Returns the configured newest version followed by CRLF, with no caching header set.
        res.set_content(context.Server().Config.NewestVersion + "\r\n", "text/plain; charset=utf-8");
    });
}

} // namespace kalvo_server
