/*
 * Builds the traders' counters page. It first writes this process's buffered activity to the
 * database, then reads one row per counter of the trader's shops with a single query. For each row
 * it decides whether an operator still counts as logged on and renders one table row, under a
 * count of counters logged on. Counters turns query columns into TCounterRow values, and the small
 * helpers below turn one row into cells. Show assembles the page, and Register serves it only to a
 * logged-on trader.
 */
#include "web/TerminalOverview.h"

#include "base/Clock.h"
#include "http/Html.h"
#include "logon/TraderLogin.h"
#include "logon/TraderPage.h"
#include "logon/TraderShops.h"
#include "logon/TraderTokens.h"
#include "storage/Database.h"

#include <httplib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kalvo_server {

namespace {

// One counter as read by the query. The text fields are empty where the column was NULL, and the
// two error numbers are 0 there, so empty() means "never happened".
struct TCounterRow {
    std::string Shop;
    std::string Zone;
    std::int64_t Id = 0;
    std::string Name;
    bool Activated = true;
    std::optional<std::string> Operator; // set while a session is open
    std::string Since;
    std::string LastSeen;
    std::string Version;
    std::string LastRequest;
    std::string ErrorAt;
    std::int64_t ErrorStatus = 0;
    std::int64_t ErrorCode = 0;
    std::string ErrorText;
};

// The newest open session of each counter of the trader's shops, and the version its newest logon
// sent even when nobody is logged on now.
std::string CountersSql(const TTraderShops& shops) {
    // The shop filter's SQL is spliced into the JOIN condition with its placeholders starting at
    // 1, so Counters must bind from that same index. The open session is the highest-id one with
    // no end time, while the version subquery also looks at ended sessions. LEFT JOINs keep
    // counters that have no session or no activity row.
    return "SELECT sh.name, sh.time_zone, t.id, t.name, t.activated, o.username, s.started_at,"
           " COALESCE(s.last_seen_at, s.started_at),"
           " (SELECT v.app_version FROM sessions v WHERE v.terminal_id = t.id ORDER BY v.id DESC LIMIT 1),"
           " a.last_request_at, a.error_at, a.error_status, a.error_code, a.error_text"
           " FROM terminals t JOIN shops sh ON sh.id = t.shop_id" +
           shops.Sql("sh.id", 1) +
           " LEFT JOIN sessions s ON s.id = (SELECT MAX(l.id) FROM sessions l WHERE l.terminal_id = t.id"
           " AND l.ended_at IS NULL)"
           " LEFT JOIN operators o ON o.id = s.operator_id"
           " LEFT JOIN terminal_activity a ON a.terminal_id = t.id"
           " ORDER BY sh.name, t.id";
}

// Maps a NULL column to empty text, so later code can test with empty() instead of carrying
// optionals.
std::string TextOr(const TStatement& q, int column) {
    return q.IsNull(column) ? std::string() : q.Text(column);
}

std::vector<TCounterRow> Counters(TDatabase& db, const TTraderShops& shops) {
    TStatement& q = db.Query(CountersSql(shops));
    // Must use the same starting index that CountersSql passed to Sql, or the placeholders stay
    // unbound.
    shops.Bind(q, 1);
    std::vector<TCounterRow> rows;
    while (q.Step()) {
        TCounterRow r;
        r.Shop = q.Text(0);
        r.Zone = q.Text(1);
        r.Id = q.Int(2);
        r.Name = q.Text(3);
        r.Activated = q.Int(4) != 0;
        // username is NULL whenever no session is open, because both joins are LEFT JOINs, so
        // Operator being set means an open session.
        if (!q.IsNull(5))
            r.Operator = q.Text(5);
        r.Since = TextOr(q, 6);
        r.LastSeen = TextOr(q, 7);
        r.Version = TextOr(q, 8);
        r.LastRequest = TextOr(q, 9);
        r.ErrorAt = TextOr(q, 10);
        r.ErrorStatus = q.IsNull(11) ? 0 : q.Int(11);
        r.ErrorCode = q.IsNull(12) ? 0 : q.Int(12);
        r.ErrorText = TextOr(q, 13);
        rows.push_back(std::move(r));
    }
    // The statement is owned by the database and reused, so it is reset before returning.
    q.Reset();
    return rows;
}

// An open session that has been idle past the idle time has ended, even before it is next named.
bool LoggedOn(const TCounterRow& r, int idleMinutes) {
    // Without an open session nobody is logged on, whatever the times say.
    if (!r.Operator)
        return false;
    const TClock::TTime now = TClock::Current();
    // Last activity is the later of last seen and last request; an unparsable last-seen falls back
    // to now, which counts as active. Example: idle 15, last seen 10:00, last request 10:20, now
    // 10:30 gives 10 minutes, so logged on.
    TClock::TTime last = TClock::Parse(r.LastSeen).value_or(now);
    if (const auto request = TClock::Parse(r.LastRequest))
        last = std::max(last, *request);
    // An idle time of zero or less switches the timeout off.
    return idleMinutes <= 0 || now - last <= std::chrono::minutes(idleMinutes);
}

// A stored UTC time on the shop's clock, the zone named; empty stays empty.
std::string ShopTime(const std::string& stored, const std::string& zone) {
    // An empty or unparsable time gives an empty cell rather than a wrong one.
    const auto time = TClock::Parse(stored);
    if (!time)
        return {};
    return TClock::FormatIn(*time, zone) + " " + zone;
}

std::string Cell(const std::string& text) {
    return "<td>" + THtml::Escape(text) + "</td>";
}

// A counter that is not activated shows that, even if a session is still open for it.
std::string State(const TCounterRow& r, bool loggedOn) {
    if (!r.Activated)
        return "not activated";
    return loggedOn ? "logged on" : "logged off";
}

// No recorded error time means "none", whatever the number fields hold.
std::string LastError(const TCounterRow& r) {
    if (r.ErrorAt.empty())
        return "<td>none</td>";
    // A zero status shows only the code. For example, status 403 and code 7 give "status 403, code
    // 7", while status 0 and code 7 give "code 7".
    const std::string code = r.ErrorStatus != 0 ? "status " + std::to_string(r.ErrorStatus) + ", code " +
                                                      std::to_string(r.ErrorCode)
                                                : "code " + std::to_string(r.ErrorCode);
    return "<td>" + THtml::Escape(code) + (r.ErrorText.empty() ? "" : ": " + THtml::Escape(r.ErrorText)) +
           "<br><span class=\"note\">" + THtml::Escape(ShopTime(r.ErrorAt, r.Zone)) + "</span></td>";
}

std::string Row(const TCounterRow& r, int idleMinutes) {
    // Operator and session start are shown only when LoggedOn holds. That also guarantees Operator
    // is set before it is dereferenced, and a session open but idle past the limit shows blank.
    const bool on = LoggedOn(r, idleMinutes);
    return "<tr>" + Cell(r.Shop) + Cell(r.Name + " (" + std::to_string(r.Id) + ")") + Cell(State(r, on)) +
           Cell(on ? *r.Operator : "") + Cell(on ? ShopTime(r.Since, r.Zone) : "") +
           Cell(ShopTime(r.LastRequest, r.Zone)) + Cell(r.Version) + LastError(r) + "</tr>";
}

void Show(TRequestContext& context, httplib::Response& res, const std::string& trader) {
    // What this process noted lately is on the page too, not only what it wrote a few seconds ago.
    context.Server().Activity.Flush(context.Db());
    const TTraderShops shops = TTraderShops::Of(context.Db(), trader);
    const std::vector<TCounterRow> rows = Counters(context.Db(), shops);
    const int idleMinutes = context.Server().Config.SessionIdleMinutes;
    // Counters that are not activated are left out of the logged-on count but stay in the total,
    // which is rows.size().
    const auto on = std::count_if(rows.begin(), rows.end(), [&](const TCounterRow& r) {
        return r.Activated && LoggedOn(r, idleMinutes);
    });
    std::string rowsHtml;
    for (const TCounterRow& r : rows)
        rowsHtml += Row(r, idleMinutes);
    const std::string body =
        "<p>" + std::to_string(on) + " of " + std::to_string(rows.size()) + " counters logged on.</p>" +
        THtml::TableBox(shops.Every() ? "Counters of every shop" : "Counters of your shops",
                        "<table>" +
                            THtml::HeaderRow({"Shop", "Counter", "State", "Logged on by", "Since",
                                              "Last request", "Program version", "Last error"}) +
                            rowsHtml + "</table>") +
        "<p><a href=\"/web/" + std::string(TTerminalOverview::Page) + "\">Refresh</a></p>";
    // The trader's token goes into the page frame along with the content.
    TTraderPage::Show(res, TTraderTokens::For(context.Db(), trader),
                      TTraderPage::TContent("Counters", "/web/" + std::string(TTerminalOverview::Page), body));
}

} // namespace

void TTerminalOverview::Register(TRouter& router) {
    router.Page(Page, [](TRequestContext& context, httplib::Response& res) {
        // Without a logged-on trader the login prompt is answered instead of the page.
        const auto trader = TraderOf(context);
        if (!trader)
            return AskTraderLogin(context, res);
        Show(context, res, *trader);
    });
}

} // namespace kalvo_server
