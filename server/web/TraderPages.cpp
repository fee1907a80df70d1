#include "web/TraderPages.h"

#include "betting/Authorisations.h"
#include "betting/BetBook.h"
#include "betting/BetOrder.h"
#include "storage/Database.h"
#include "http/Html.h"
#include "logon/TraderLogin.h"
#include "logon/TraderTokens.h"

#include <httplib.h>

#include <memory>
#include <optional>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";

std::string Button(const std::string& hidden, const std::string& action, const std::string& caption,
                   const std::string& extra = {}) {
    return "<form method=\"post\" action=\"/web/" + std::string(TTraderPages::DecidePage) + "\">" + hidden +
           extra + "<button name=\"action\" value=\"" + action + "\">" + caption + "</button></form>";
}

std::string RequestRow(const TAuthorisations::TOpenRequest& r, const std::string& token) {
    const std::string id = std::to_string(r.Id);
    const std::string hidden = "<input type=\"hidden\" name=\"id\" value=\"" + id +
                               "\"><input type=\"hidden\" name=\"token\" value=\"" + token + "\">";
    const bool waiting = r.Status == TAuthorisations::Waiting;
    std::string decisions = waiting ? Button(hidden, "take", "Take") : std::string();
    decisions += Button(hidden, "accept", "Accept");
    decisions += Button(hidden, "lower", "Accept lower",
                        "<input name=\"amount\" size=\"8\" value=\"" + THtml::Money(r.AllowedCents) + "\">");
    decisions += Button(hidden, "refuse", "Refuse");
    return "<tr><td>" + id + "</td><td>" + std::to_string(r.TerminalId) + "</td><td>" +
           THtml::Escape(r.CreatedAt) + "</td><td>" +
           (r.RefusalCode == BetCode::StakeAboveLimit ? "stake" : "possible win") +
           "</td><td class=\"num\">" + THtml::Money(r.RequestedCents) + "</td><td class=\"num\">" +
           THtml::Money(r.AllowedCents) + "</td><td>" + (waiting ? "waiting" : "with a trader") +
           "</td><td>" + decisions + "</td></tr>";
}

void ShowList(TRequestContext& context, httplib::Response& res, const std::string& token,
              const std::string& notice) {
    const auto open = TAuthorisations::ListOpen(context.Db());
    // The token stands on the page also when no form does, for tools that post decisions themselves.
    std::string body =
        "<h1>Stakes waiting for authorisation</h1><input type=\"hidden\" name=\"token\" value=\"" + token +
        "\">";
    if (!notice.empty())
        body += "<p class=\"notice\">" + THtml::Escape(notice) + "</p>";
    if (open.empty()) {
        body += "<p>Nothing is waiting.</p>";
    } else {
        body += "<table><tr><th>Request</th><th>Terminal</th><th>Asked (UTC)</th><th>Limit on</th>"
                "<th>Stake asked</th><th>Allowed</th><th>State</th><th>Decision</th></tr>";
        for (const auto& r : open)
            body += RequestRow(r, token);
        body += "</table>";
    }
    body += "<p><a href=\"/web/" + std::string(TTraderPages::ListPage) + "\">Refresh</a></p>" +
            TraderLogoutForm(token);
    ProtectTraderPage(res);
    res.set_content(THtml::Page("Authorisations", body), HtmlType);
}

std::string Decide(TRequestContext& context, std::int64_t id, const std::string& trader) {
    const TFormData& form = context.Form();
    const std::string action = form.Value("action");
    using TDecision = TAuthorisations::TDecision;
    if (action == "take")
        return TAuthorisations::Decide(context.Db(), id, TDecision::Take, 0, trader);
    if (action == "accept")
        return TAuthorisations::Decide(context.Db(), id, TDecision::Accept, 0, trader);
    if (action == "refuse")
        return TAuthorisations::Decide(context.Db(), id, TDecision::Refuse, 0, trader);
    if (action != "lower")
        return "Unknown decision.";
    const auto amount = ParseAmountCents(form.Value("amount"));
    if (!amount)
        return "The lower amount is not a valid amount.";
    return TAuthorisations::Decide(context.Db(), id, TDecision::AcceptLower, *amount, trader);
}

std::string Done(const std::string& action, std::int64_t id) {
    const std::string request = "Request " + std::to_string(id);
    return action == "take" ? request + " is yours to decide." : request + " decided.";
}

void DecideAndShow(TRequestContext& context, httplib::Response& res, const std::string& trader) {
    if (!TTraderTokens::Matches(context.Db(), trader, context.Form().Value("token"))) {
        res.status = 403;
        ProtectTraderPage(res);
        res.set_content(THtml::Page("Authorisations",
                                    "<div class=\"box\"><p>This form is out of date. Please open the <a "
                                    "href=\"/web/" +
                                        std::string(TTraderPages::ListPage) +
                                        "\">list</a> again and decide there.</p></div>"),
                        HtmlType);
        return;
    }
    const auto id = context.Form().Int("id");
    const std::string error = id ? Decide(context, *id, trader) : "No request was named.";
    if (!error.empty())
        res.status = 400;
    ShowList(context, res, TTraderTokens::For(context.Db(), trader),
             error.empty() ? Done(context.Form().Value("action"), *id) : error);
}

} // namespace

void TTraderPages::Register(TRouter& router) {
    router.Page(ListPage, [](TRequestContext& context, httplib::Response& res) {
        const auto trader = TraderOf(context);
        if (!trader)
            return AskTraderLogin(context, res);
        ShowList(context, res, TTraderTokens::For(context.Db(), *trader), {});
    });
    router.PagePost(DecidePage, [](TRequestContext& context, httplib::Response& res) {
        const auto trader = TraderOf(context);
        if (!trader)
            return AskTraderLogin(context, res);
        DecideAndShow(context, res, *trader);
    });
}

} // namespace kalvo_server
