/*
 * Binds the counter's shift and receipt-desk requests to TShiftBook and TBetDesk, and builds the
 * traders' HTML page listing one shop's shifts for one day. The page picks the shop from the form
 * or the trader's first covered shop, and the day from the form or the shop's today. It then lists
 * the shifts opened in that day's bounds in the shop's zone, or a line saying there are none.
 */
#include "shifts/ShiftRoutes.h"

#include "base/Clock.h"
#include "http/Html.h"
#include "logon/Shops.h"
#include "logon/TraderLogin.h"
#include "logon/TraderPage.h"
#include "logon/TraderShops.h"
#include "logon/TraderTokens.h"
#include "shifts/BetDesk.h"
#include "shifts/ShiftBook.h"
#include "storage/Database.h"

#include <httplib.h>

#include <chrono>
#include <vector>

namespace kalvo_server {

namespace {

// Escapes the text, so names and comments cannot add markup.
std::string Cell(const std::string& text) {
    return "<td>" + THtml::Escape(text) + "</td>";
}

// NULL shows as an empty cell: an open shift has no expected, counted or difference amount yet.
std::string MoneyCell(TStatement& q, int column) {
    return q.IsNull(column) ? "<td></td>" : "<td class=\"num\">" + THtml::Money(q.Int(column)) + "</td>";
}

// A drawer that did not balance stands out: its difference in bold with a sign.
std::string DifferenceCell(TStatement& q, int column) {
    if (q.IsNull(column) || q.Int(column) == 0)
        return MoneyCell(q, column);
    // Only a positive difference gets a "+" added here.
    const std::string sign = q.Int(column) > 0 ? "+" : "";
    return "<td class=\"num\"><strong>" + sign + THtml::Money(q.Int(column)) + "</strong></td>";
}

std::string ShopOptions(const std::vector<TShopInfo>& shops, std::int64_t chosen) {
    std::string options;
    for (const TShopInfo& shop : shops)
        options += "<option value=\"" + std::to_string(shop.Id) + "\"" +
                   (shop.Id == chosen ? " selected" : "") + ">" + THtml::Escape(shop.Name) + "</option>";
    return options;
}

// The shops the trader answers for; the page opens on the first of them.
std::vector<TShopInfo> ShopsOf(TDatabase& db, const TTraderShops& access) {
    std::vector<TShopInfo> shops;
    for (TShopInfo& shop : TShops::All(db))
        if (access.Covers(shop.Id))
            shops.push_back(std::move(shop));
    return shops;
}

// A day is "YYYY-MM-DD" in the shop's zone; anything else means the shop's today.
std::string Day(const std::string& typed, const std::string& zone) {
    // A typed day is kept only if TClock::DayIn can place it in the zone. Otherwise the first ten
    // characters of the current local time are used.
    if (TClock::DayIn(typed, zone))
        return typed;
    return TClock::FormatIn(TClock::Current(), zone).substr(0, 10);
}

std::string ShiftRows(TDatabase& db, std::int64_t shopId, const std::string& day, const std::string& zone) {
    // The bounds are not checked here, because Day has already made sure the day parses in this
    // zone.
    const auto bounds = TClock::DayIn(day, zone);
    TStatement& q = db.Query(
        "SELECT s.id, t.name, s.opened_at, COALESCE(s.closed_at, ''), s.float_cents, s.expected_cents,"
        " s.counted_cents, s.difference_cents, COALESCE(s.comment, '') FROM shifts s"
        " JOIN terminals t ON t.id = s.terminal_id WHERE s.shop_id = ? AND s.opened_at >= ?"
        " AND s.opened_at < ? ORDER BY s.opened_at");
    q.Bind(1, shopId).Bind(2, bounds->first).Bind(3, bounds->second);
    std::string rows;
    while (q.Step()) {
        rows += "<tr>" + Cell(std::to_string(q.Int(0))) + Cell(q.Text(1)) +
                "<td>" + THtml::ShopTime(q.Text(2), zone, "en") + "</td>" +
                (q.Text(3).empty() ? Cell("open") : "<td>" + THtml::ShopTime(q.Text(3), zone, "en") + "</td>") +
                MoneyCell(q, 4) + MoneyCell(q, 5) +
                MoneyCell(q, 6) + DifferenceCell(q, 7) + Cell(q.Text(8)) + "</tr>";
    }
    return rows;
}

void ShowShifts(TRequestContext& context, httplib::Response& res, const std::string& trader) {
    TDatabase& db = context.Db();
    const TTraderShops access = TTraderShops::Of(db, trader);
    const std::vector<TShopInfo> shops = ShopsOf(db, access);
    // A shop not in the trader's list keeps the zone at UTC and later gets no rows.
    const std::int64_t shop = context.Form().Int("shop").value_or(shops.empty() ? 0 : shops.front().Id);
    std::string zone = "UTC";
    for (const TShopInfo& info : shops)
        if (info.Id == shop)
            zone = info.TimeZone;
    const std::string day = Day(context.Form().Value("day"), zone);
    std::string body =
        "<form method=\"get\" action=\"/web/" + std::string(TShiftRoutes::ShiftsPage) +
        "\"><label for=\"shift-shop\">Shop</label> <select id=\"shift-shop\" name=\"shop\">" +
        ShopOptions(shops, shop) +
        "</select> <label for=\"shift-day\">Day</label> <input id=\"shift-day\" name=\"day\""
        " type=\"date\" value=\"" +
        THtml::Escape(day) + "\"> <button>Show</button></form>";
    // Another shop's shifts read as those of a shop that does not exist: none.
    const std::string rows = access.Covers(shop) ? ShiftRows(db, shop, day, zone) : std::string();
    // An uncovered shop and a day without shifts both give empty rows and the same message.
    if (rows.empty()) {
        body += "<p>No shift was opened in this shop on this day.</p>";
    } else {
        body += THtml::TableBox("Shifts of the day",
                                "<table>" +
                                    THtml::HeaderRow({"Shift", "Counter", "Opened", "Closed", "Float",
                                                      "Expected", "Counted", "Difference", "Comment"}) +
                                    rows + "</table>") +
                "<p class=\"note\">A difference in bold is cash the drawer did not hold as "
                       "expected: above nought more, below less.</p>";
    }
    TTraderPage::Show(res, TTraderTokens::For(db, trader),
                      TTraderPage::TContent("Shifts", "/web/" + std::string(TShiftRoutes::ShiftsPage), body));
}

} // namespace

// Registers seven session requests, each passing the database, session, form and reply on to the
// matching TShiftBook or TBetDesk method. It also registers the shifts page, which first requires
// a trader login.
void TShiftRoutes::Register(TRouter& router) {
    router.SessionScript("shiftstate", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TShiftBook::State(context.Db(), session, reply);
    });
    router.SessionScript("shiftopen", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TShiftBook::Open(context.Db(), session, context.Form(), reply);
    });
    router.SessionScript("cashmove", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TShiftBook::MoveCash(context.Db(), session, context.Form(), reply);
    });
    router.SessionScript("shiftclose", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TShiftBook::Close(context.Db(), session, context.Form(), reply);
    });
    router.SessionScript("betcheck", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TBetDesk::Check(context.Db(), session, context.Form(), reply);
    });
    router.SessionScript("betcancel", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TBetDesk::Cancel(context.Db(), session, context.Form(), reply);
    });
    router.SessionScript("reprint", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TBetDesk::Reprint(context.Db(), session, context.Form(), reply);
    });
    router.Page(ShiftsPage, [](TRequestContext& context, httplib::Response& res) {
        const auto trader = TraderOf(context);
        if (!trader)
            return AskTraderLogin(context, res);
        ShowShifts(context, res, *trader);
    });
}

} // namespace kalvo_server
