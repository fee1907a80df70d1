/*
 * Builds the counter's HTML pages and registers them with the router under their page names. The
 * main and coupon pages are fixed help text. The ledger page reads the terminal id from the form
 * and shows the ledger only when that terminal has an open session from the caller's address. It
 * then joins a header line, today's totals and the recent bets, each built by its own query
 * helper. version.txt answers in plain text rather than a page.
 */
#include "WebPages.h"

#include "Clock.h"
#include "Html.h"
#include "ServerConfig.h"

#include <httplib.h>

#include <string>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";

void MainPage(TRequestContext&, httplib::Response& res) {
    std::string body = "<div class=\"box\"><p>Welcome to the counter. Log on with your operator name and "
                       "password; the buttons on the right open each task.</p>"
                       "<ul><li><b>Enter Bet</b> builds a coupon from today's fixtures.</li>"
                       "<li><b>Win Payout</b> pays a winning receipt.</li>"
                       "<li><b>Deposit</b> and <b>Account Payout</b> move money in and out of client "
                       "accounts.</li>"
                       "<li><b>Ledger</b> shows this counter's recent bets and totals.</li></ul></div>";
    // Server time is escaped like every other text placed in the page.
    body += "<p class=\"note\">Server time " + THtml::Escape(TClock::Now()) + " UTC</p>";
    res.set_content(THtml::Page("Kalvo Betting", body), HtmlType);
}

void CouponPage(TRequestContext&, httplib::Response& res) {
    const std::string body =
        "<div class=\"box\"><p>Choose a fixture set on the left to list its matches.</p>"
        "<p>Tick 1, X or 2 beside a match to add it to the coupon, type the stake and press "
        "<b>Enter Bet</b>.</p><p>A coupon holds up to 20 selections, one per match.</p></div>";
    res.set_content(THtml::Page("Coupon", body), HtmlType);
}

struct TTerminalInfo {
    std::string Name;
    std::string ShopName;
    std::string Currency;
};

// Yields the terminal and its shop only while a session of that terminal is still open (ended_at
// is NULL) and came from the same remote address. A missing terminal, an ended session or another
// address all give nullopt.
std::optional<TTerminalInfo> TerminalWithLiveSession(TDatabase& db, std::int64_t terminalId,
                                                     const std::string& remote) {
    TStatement& q =
        db.Query("SELECT t.name, s.name, s.currency FROM terminals t JOIN shops s ON s.id = t.shop_id"
                 " WHERE t.id = ?1 AND EXISTS (SELECT 1 FROM sessions x WHERE x.terminal_id = t.id"
                 " AND x.ended_at IS NULL AND x.remote_addr = ?2)");
    q.Bind(1, terminalId).Bind(2, remote);
    if (!q.Step())
        return std::nullopt;
    // The selected columns t.name, s.name and s.currency fill the struct fields in that order.
    TTerminalInfo info{q.Text(0), q.Text(1), q.Text(2)};
    q.Reset();
    return info;
}

std::string Totals(TDatabase& db, std::int64_t terminalId, const std::string& currency) {
    TStatement& q =
        db.Query("SELECT COUNT(*), COALESCE(SUM(stake_cents), 0), COALESCE(SUM(stake_tax_cents), 0),"
                 " COALESCE(SUM(potential_win_cents), 0),"
                 " COALESCE(SUM(CASE WHEN status = 'open' THEN potential_win_cents ELSE 0 END), 0)"
                 " FROM bets WHERE terminal_id = ?1 AND placed_at >= ?2 AND status <> 'cancelled'");
    // Today's bets count from midnight of TClock::Today onward. Cancelled bets are left out of
    // every column, and open liability sums potential wins of bets still open.
    q.Bind(1, terminalId).Bind(2, TClock::Today() + " 00:00:00");
    // An aggregate query yields one row even for an empty day, and COALESCE turns empty sums into
    // 0, so the result of Step is not checked.
    q.Step();
    const std::string cur = THtml::Escape(currency) + " ";
    std::string html = "<h2>Today</h2><table><tr><th>Bets</th><th>Stakes</th><th>Stake tax</th>"
                       "<th>Potential wins</th><th>Open liability</th></tr><tr>";
    html += "<td class=\"num\">" + std::to_string(q.Int(0)) + "</td>";
    // Columns 1 to 4 are cent amounts, each shown after the escaped currency and a space.
    for (int c = 1; c <= 4; ++c)
        html += "<td class=\"num\">" + cur + THtml::Money(q.Int(c)) + "</td>";
    html += "</tr></table>";
    q.Reset();
    return html;
}

std::string RecentBets(TDatabase& db, std::int64_t terminalId, const std::string& currency) {
    // Newest bets come first, and id DESC orders bets placed at the same moment. LIMIT caps the
    // table at LedgerRows rows.
    TStatement& q = db.Query("SELECT receipt_number, placed_at, selection_count, stake_cents, total_odds,"
                             " potential_win_cents, status FROM bets WHERE terminal_id = ?1"
                             " ORDER BY placed_at DESC, id DESC LIMIT ?2");
    q.Bind(1, terminalId).Bind(2, TWebPages::LedgerRows);
    std::string rows;
    while (q.Step()) {
        char odds[32];
        // Total odds are shown with two decimals, e.g. 2.5 becomes "2.50".
        std::snprintf(odds, sizeof odds, "%.2f", q.Float(4));
        rows += "<tr><td>" + std::to_string(q.Int(0)) + "</td><td>" + THtml::Escape(q.Text(1)) +
                "</td><td class=\"num\">" + std::to_string(q.Int(2)) + "</td><td class=\"num\">" +
                THtml::Money(q.Int(3)) + "</td><td class=\"num\">" + odds + "</td><td class=\"num\">" +
                THtml::Money(q.Int(5)) + "</td><td>" + THtml::Escape(q.Text(6)) + "</td></tr>";
    }
    // When not a single row was read, a short notice replaces the empty table.
    if (rows.empty())
        return "<h2>Recent bets</h2><p>No bets placed at this counter yet.</p>";
    return "<h2>Recent bets (" + THtml::Escape(currency) +
           ")</h2><table><tr><th>Receipt</th><th>Placed (UTC)</th><th>Selections</th><th>Stake</th>"
           "<th>Odds</th><th>Potential win</th><th>Status</th></tr>" +
           rows + "</table>";
}

void LedgerPage(TRequestContext& context, httplib::Response& res) {
    // An empty optional, zero or a negative id skips the session query and ends in the 403 page.
    const auto terminalId = context.Form().Int("terminalid");
    // The address carries nothing but the terminal id, so the ledger is shown only to the machine
    // that holds that terminal's live session.
    const std::optional<TTerminalInfo> info =
        terminalId && *terminalId > 0
            ? TerminalWithLiveSession(context.Db(), *terminalId, context.RemoteAddress())
            : std::nullopt;
    // The refusal page names nothing of the terminal; it only asks the operator to log on again.
    if (!info) {
        res.status = 403;
        res.set_content(THtml::Page("Ledger",
                                    "<div class=\"box\"><p>The ledger is shown only at a counter that "
                                    "is logged on. Please log on and open the ledger again.</p></div>"),
                        HtmlType);
        return;
    }
    std::string body = "<p>" + THtml::Escape(info->ShopName) + " &mdash; " + THtml::Escape(info->Name) +
                       " (terminal " + std::to_string(*terminalId) + ")</p>";
    body += Totals(context.Db(), *terminalId, info->Currency);
    body += RecentBets(context.Db(), *terminalId, info->Currency);
    body += "<p class=\"note\">Shown at " + THtml::Escape(TClock::Now()) + " UTC</p>";
    res.set_content(THtml::Page("Ledger", body), HtmlType);
}

} // namespace

void TWebPages::Register(TRouter& router) {
    router.Page("main", &MainPage);
    router.Page("coupon", &CouponPage);
    router.Page("ledger", &LedgerPage);
    // Sends the configured newest version followed by CRLF as plain text.
    router.Page("version.txt", [](TRequestContext& context, httplib::Response& res) {
        res.set_content(context.Server().Config.NewestVersion + "\r\n", "text/plain; charset=utf-8");
    });
}

} // namespace kalvo_server
