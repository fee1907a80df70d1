/*
 * Lists the open authorisation requests for stakes refused at a shop's limit and carries out a
 * trader's decision on one of them. ShowList reads every open request, keeps those the
 * TTraderFilter matches, and gives each row its own small POST forms carrying the request id, the
 * trader's token and the filter fields. A POST reaches DecideAndShow, which checks the token and
 * turns the pressed button into a TAuthorisations decision. On success it redirects to the list
 * with done and action in the query, so the list can say what happened. On failure it renders the
 * list again with the error and status 400 or 403.
 */
#include "web/TraderPages.h"

#include "betting/Authorisations.h"
#include "betting/BetBook.h"
#include "betting/BetOrder.h"
#include "http/Html.h"
#include "logon/Shops.h"
#include "logon/TraderLogin.h"
#include "logon/TraderPage.h"
#include "logon/TraderTokens.h"
#include "storage/Database.h"

#include <httplib.h>

#include <optional>

namespace kalvo_server {

namespace {

// The list address serves both as the filter form's target and as the redirect target after a
// decision.
const std::string ListAddress = std::string(TRouter::WebFolder) + TTraderPages::ListPage;
// While a stake waits for someone to take it the list comes back soon; otherwise now and then, so a
// new request shows without a click but a trader typing a lower amount is rarely interrupted.
constexpr int RefreshWhileWaiting = 10;
// Seconds, used as the page's refresh time when no request is waiting.
constexpr int RefreshOtherwise = 30;

// Each decision is its own form, so only that button's action and its extra inputs are posted,
// together with the hidden id, token and filter fields. style is raw attribute text added to the
// button tag, for example " class=\"danger\"".
std::string Button(const std::string& hidden, const std::string& action, const std::string& caption,
                   const std::string& extra = {}, const char* style = "") {
    return "<form method=\"post\" action=\"/web/" + std::string(TTraderPages::DecidePage) + "\">" + hidden +
           extra + "<button type=\"submit\" name=\"action\" value=\"" + action + "\"" + style + ">" +
           caption + "</button></form>";
}

// Pairs a request with the shop resolved from its terminal, so filtering, shop name, time zone and
// currency all use the same shop.
struct TRow {
    TAuthorisations::TOpenRequest Request;
    std::int64_t ShopId = 0;
};

std::string RequestRow(const TRow& row, const std::string& token, const TTraderFilter& filter,
                       const std::string& currency) {
    const TAuthorisations::TOpenRequest& r = row.Request;
    const std::string id = std::to_string(r.Id);
    const std::string hidden = THtml::Hidden("id", id) + THtml::Hidden("token", token) + filter.Hidden();
    const bool waiting = r.Status == TAuthorisations::Waiting;
    // Take is offered only while the request waits; once someone has taken it, only accept, lower
    // and refuse remain.
    std::string decisions = waiting ? Button(hidden, "take", "Take") : std::string();
    decisions += Button(hidden, "accept", "Accept");
    // The amount field is prefilled with the allowed amount. The request id keeps each row's label
    // and input ids unique on a page that has many rows.
    decisions += Button(hidden, "lower", "Accept lower",
                        "<label for=\"lower-" + id + "\">Lower stake</label><input id=\"lower-" + id +
                            "\" name=\"amount\" size=\"8\" inputmode=\"decimal\" value=\"" +
                            THtml::Money(r.AllowedCents) + "\">");
    decisions += Button(hidden, "refuse", "Refuse", {}, " class=\"danger\"");
    // The "Limit on" column reads "stake" only for StakeAboveLimit, and every other refusal code
    // is shown as "possible win".
    return "<tr><th scope=\"row\">" + id + "</th><td>" + THtml::Escape(filter.ShopName(row.ShopId)) +
           "</td><td>" + std::to_string(r.TerminalId) + "</td><td>" +
           THtml::ShopTime(r.CreatedAt, filter.ZoneOf(row.ShopId), "en") + "</td><td>" +
           (r.RefusalCode == BetCode::StakeAboveLimit ? "stake" : "possible win") +
           "</td><td class=\"num\">" + THtml::Amount(r.RequestedCents, currency, "en") +
           "</td><td class=\"num\">" + THtml::Amount(r.AllowedCents, currency, "en") + "</td><td>" +
           (waiting ? "waiting" : "with a trader") + "</td><td>" + decisions + "</td></tr>";
}

// Newest first, narrowed to the trader's shop and day.
std::vector<TRow> Rows(TDatabase& db, const TTraderFilter& filter) {
    std::vector<TRow> rows;
    const auto open = TAuthorisations::ListOpen(db);
    // Walks ListOpen's result from back to front; a request is kept only if the filter accepts its
    // terminal's shop and creation time.
    for (auto r = open.rbegin(); r != open.rend(); ++r)
        if (const std::int64_t shop = filter.ShopOfTerminal(r->TerminalId);
            filter.Matches(shop, r->CreatedAt))
            rows.push_back({*r, shop});
    return rows;
}

// Reads the done and action values that DecideAndShow put in the redirect. Example:
// done=42&action=lower gives "Request 42 authorised.", while a missing id or an unknown action
// gives no message.
std::string Done(const TFormData& form) {
    const auto id = form.Int("done");
    const std::string action = form.Value("action");
    if (!id)
        return {};
    const std::string request = "Request " + std::to_string(*id);
    if (action == "take")
        return request + " is yours to decide.";
    if (action == "accept" || action == "lower")
        return request + " authorised.";
    if (action == "refuse")
        return request + " refused.";
    return {};
}

void ShowList(TRequestContext& context, httplib::Response& res, const std::string& trader,
              const TTraderFilter& filter, int status, const std::string& error) {
    TDatabase& db = context.Db();
    const std::string token = TTraderTokens::For(db, trader);
    const std::vector<TRow> rows = Rows(db, filter);
    std::size_t waiting = 0;
    for (const TRow& r : rows)
        waiting += r.Request.Status == TAuthorisations::Waiting;
    // The token stands on the page also when no form does, for tools that post decisions themselves.
    std::string body = THtml::Hidden("token", token) + filter.Form(ListAddress) +
                       TTraderPage::Count(waiting, "waiting for a trader") +
                       TTraderPage::Count(rows.size() - waiting, "taken by a trader");
    if (rows.empty()) {
        body += "<p>Nothing is waiting.</p>";
    } else {
        std::string table = "<table>" + THtml::HeaderRow({"Request", "Shop", "Terminal", "Asked", "Limit on",
                                                          "Stake asked", "Allowed", "State", "Decision"});
        for (const TRow& r : rows) {
            // Currency is looked up per row, since rows may come from different shops; an unknown
            // shop gives empty currency text.
            const auto shop = TShops::Find(db, r.ShopId);
            table += RequestRow(r, token, filter, shop ? shop->Currency : std::string());
        }
        body += THtml::TableBox("Stakes waiting for authorisation", table + "</table>");
    }
    TTraderPage::TContent content("Stakes waiting for authorisation", ListAddress, body);
    // An error replaces the success note, so a failed POST never shows the previous redirect's
    // message.
    if (!error.empty())
        content.Say(TNoticeKind::Error, error);
    else
        content.Say(TNoticeKind::Success, Done(context.Form()));
    // Example: two waiting requests give a 10-second refresh, and none gives 30.
    content.RefreshSeconds = waiting > 0 ? RefreshWhileWaiting : RefreshOtherwise;
    content.Body += "<p class=\"note\">The list reloads itself every " +
                    std::to_string(content.RefreshSeconds) + " seconds while nobody types in it.</p>";
    TTraderPage::Show(res, token, content, status);
}

std::string Decide(TRequestContext& context, std::int64_t id, const std::string& trader,
                   const TTraderShops& shops) {
    const TFormData& form = context.Form();
    const std::string action = form.Value("action");
    using TDecision = TAuthorisations::TDecision;
    // Returns Decide's text, which DecideAndShow reads as an error when it is not empty. The
    // amount matters only for AcceptLower.
    const auto decide = [&](TDecision decision, std::int64_t amountCents) {
        return TAuthorisations::Decide(context.Db(), id, decision, amountCents, trader, shops);
    };
    if (action == "take")
        return decide(TDecision::Take, 0);
    if (action == "accept")
        return decide(TDecision::Accept, 0);
    if (action == "refuse")
        return decide(TDecision::Refuse, 0);
    // Any action other than the four buttons is refused before the database is touched.
    if (action != "lower")
        return "Unknown decision.";
    // The lower amount is parsed before deciding, so a bad amount leaves the request as it was.
    const auto amount = ParseAmountCents(form.Value("amount"));
    if (!amount)
        return "The lower amount is not a valid amount.";
    return decide(TDecision::AcceptLower, *amount);
}

// A decision taken answers with the way back to the list, so reloading the answer decides nothing again.
void DecideAndShow(TRequestContext& context, httplib::Response& res, const std::string& trader) {
    // The filter is rebuilt from the posted hidden fields, so an error page keeps the trader's
    // narrowing.
    const TTraderFilter view(context, trader);
    // A token that does not match decides nothing and answers 403 with the list.
    if (!TTraderTokens::Matches(context.Db(), trader, context.Form().Value("token")))
        return ShowList(context, res, trader, view, 403,
                        "This form was out of date; nothing was decided. Please decide again.");
    const auto id = context.Form().Int("id");
    // A missing or non-numeric id is an error; otherwise the decision's own text, empty on
    // success, decides the path.
    const std::string error = id ? Decide(context, *id, trader, view.Shops()) : "No request was named.";
    if (!error.empty())
        return ShowList(context, res, trader, view, 400, error);
    const std::string filter = view.Query();
    // Example: a filter query of f and id 42 accepted gives "f&done=42&action=accept"; with no
    // filter it starts at done.
    TTraderPage::Redirect(res, ListAddress,
                          (filter.empty() ? "" : filter + "&") + "done=" + std::to_string(*id) +
                              "&action=" + context.Form().Value("action"));
}

} // namespace

void TTraderPages::Register(TRouter& router) {
    router.Page(ListPage, [](TRequestContext& context, httplib::Response& res) {
        const auto trader = TraderOf(context);
        if (!trader)
            return AskTraderLogin(context, res);
        // A plain GET shows the list with status 200 and no error.
        ShowList(context, res, *trader, TTraderFilter(context, *trader), 200, {});
    });
    // Decisions are accepted only as POSTs, which return a redirect or the list with an error.
    router.PagePost(DecidePage, [](TRequestContext& context, httplib::Response& res) {
        const auto trader = TraderOf(context);
        if (!trader)
            return AskTraderLogin(context, res);
        DecideAndShow(context, res, *trader);
    });
}

} // namespace kalvo_server
