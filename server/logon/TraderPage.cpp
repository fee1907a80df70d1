/*
 * Renders every trader page in one shell and builds the per-request filter that the lists use.
 * Show fills the shell, adds navigation and log-out only when given a form token, and sets the
 * protective headers; Redirect answers 303 with the same headers. TTraderFilter reads the trader's
 * shop access, keeps only the covered shops, and loads every terminal's shop. It takes shop and
 * day from the request only when they are valid, and Matches, Form, Hidden and Query all read that
 * state.
 */
#include "logon/TraderPage.h"

#include "base/Clock.h"
#include "http/RequestContext.h"
#include "logon/TraderLogin.h"
#include "storage/Database.h"

#include <httplib.h>

namespace kalvo_server {

namespace {

bool IsDay(const std::string& text) {
    // This checks the shape only: "9999-99-99" passes and "2026-1-5" does not. Any other value
    // leaves the day filter open.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// ZoneOf returns a reference to this, so it must outlive every call.
const std::string Utc = "UTC";

} // namespace

const std::vector<TNavLink>& TTraderPage::Navigation() {
    static const std::vector<TNavLink> links = {
        {"/web/admin/authorisations", "Authorisations"},
        {"/web/admin/results", "Results"},
        {"/web/admin/sms", "SMS outbox"},
        {"/web/admin/accounts", "Accounts"},
        {"/web/admin/terminals", "Counters"},
        {"/web/admin/shifts", "Shifts"},
    };
    return links;
}

void TTraderPage::Show(httplib::Response& res, const std::string& formToken, const TContent& content,
                       int status) {
    TPageShell shell;
    shell.Layout = TPageShell::TLayout::Trader;
    shell.Title = content.Title;
    shell.Site = "Kalvo traders";
    shell.Current = content.Current;
    if (!formToken.empty()) {
        shell.Nav = Navigation();
        // The log-out form needs the token, so a page without one shows neither the log-out nor
        // the links.
        shell.HeaderExtra = TraderLogoutForm(formToken);
    }
    shell.NoticeKind = content.NoticeKind;
    shell.Notice = content.Notice;
    shell.RefreshSeconds = content.RefreshSeconds;
    shell.Footer = "Kalvo traders' desk. Times are shown in each shop's time zone.";
    ProtectTraderPage(res);
    res.status = status;
    res.set_content(THtml::RenderPage(shell, content.Body), "text/html; charset=utf-8");
}

void TTraderPage::Redirect(httplib::Response& res, const std::string& path, const std::string& query) {
    ProtectTraderPage(res);
    res.status = 303;
    // An empty query adds no '?'.
    res.set_header("Location", query.empty() ? path : path + "?" + query);
}

std::string TTraderPage::Count(std::size_t n, const std::string& what) {
    // The number holds digits only, so only the caption needs escaping.
    return "<p><span class=\"count\">" + std::to_string(n) + "</span> " + THtml::Escape(what) + "</p>";
}

TTraderFilter::TTraderFilter(TRequestContext& context, const std::string& trader)
    : FAccess(TTraderShops::Of(context.Db(), trader)) {
    // FShops keeps All's id order, so Form lists shops by id, and FIndex maps each id to its
    // position.
    for (TShopInfo& shop : TShops::All(context.Db()))
        if (FAccess.Covers(shop.Id))
            FShops.push_back(std::move(shop));
    for (std::size_t i = 0; i < FShops.size(); ++i)
        FIndex[FShops[i].Id] = i;
    // Every terminal is loaded, so ShopOfTerminal answers any id, and Matches does the access
    // check.
    TStatement& q = context.Db().Query("SELECT id, shop_id FROM terminals");
    while (q.Step())
        FTerminalShops[q.Int(0)] = q.Int(1);
    q.Reset();
    // A shop outside the trader's access is dropped as if none were given. For a trader of shops 1
    // and 2, shop=7 shows both.
    if (const auto shop = context.Form().Int("shop"); shop && FIndex.count(*shop))
        FShop = shop;
    if (const std::string day = context.Form().Value("day"); IsDay(day))
        FDay = day;
}

const std::string& TTraderFilter::ZoneOf(std::int64_t shopId) const {
    const auto at = FIndex.find(shopId);
    return at == FIndex.end() ? Utc : FShops[at->second].TimeZone;
}

std::string TTraderFilter::ShopName(std::int64_t shopId) const {
    const auto at = FIndex.find(shopId);
    // An unknown shop shows as its number.
    return at == FIndex.end() ? std::to_string(shopId) : FShops[at->second].Name;
}

std::int64_t TTraderFilter::ShopOfTerminal(std::int64_t terminalId) const {
    const auto at = FTerminalShops.find(terminalId);
    return at == FTerminalShops.end() ? 0 : at->second;
}

bool TTraderFilter::MatchesDay(const std::string& storedUtc, const std::string& zone) const {
    if (FDay.empty())
        return true;
    const auto time = TClock::Parse(storedUtc);
    // An unparsable time matches no chosen day. Otherwise the stored UTC time is converted into
    // the zone and its date is compared, so 23:30 UTC counts as the next day in a zone two hours
    // ahead.
    return time && TClock::FormatIn(*time, zone).substr(0, 10) == FDay;
}

bool TTraderFilter::Matches(std::int64_t shopId, const std::string& storedUtc) const {
    // Access is checked first, so a hand-made shop= value never widens the view.
    if (!FAccess.Covers(shopId) || (FShop && *FShop != shopId))
        return false;
    return MatchesDay(storedUtc, ZoneOf(shopId));
}

std::string TTraderFilter::Form(const std::string& action, bool withShop) const {
    std::string form = "<form method=\"get\" action=\"" + THtml::Escape(action) +
                       "\" class=\"filters\" aria-label=\"Filter\">";
    if (withShop) {
        form += "<div class=\"field\"><label for=\"filter-shop\">Shop</label><select id=\"filter-shop\" "
                "name=\"shop\"><option value=\"\">All shops</option>";
        for (const TShopInfo& shop : FShops)
            form += "<option value=\"" + std::to_string(shop.Id) + "\"" +
                    (FShop == shop.Id ? " selected" : "") + ">" + THtml::Escape(shop.Name) + "</option>";
        form += "</select></div>";
    }
    form +=
        "<div class=\"field\"><label for=\"filter-day\">Day</label><input type=\"date\" id=\"filter-day\" "
        "name=\"day\" value=\"" +
        FDay + "\"></div><button type=\"submit\">Show</button>";
    // "Show all" appears only while a filter narrows the list.
    if (FShop || !FDay.empty())
        form += "<a class=\"button secondary\" href=\"" + THtml::Escape(action) + "\">Show all</a>";
    return form + "</form>";
}

std::string TTraderFilter::Hidden() const {
    std::string fields;
    if (FShop)
        fields += THtml::Hidden("shop", std::to_string(*FShop));
    if (!FDay.empty())
        fields += THtml::Hidden("day", FDay);
    return fields;
}

std::string TTraderFilter::Query() const {
    std::string query;
    if (FShop)
        query = "shop=" + std::to_string(*FShop);
    if (!FDay.empty())
        query += (query.empty() ? "" : "&") + std::string("day=") + FDay;
    return query;
}

} // namespace kalvo_server
