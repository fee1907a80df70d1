/*
 * Registers the terminal scripts that look up and pay out a winning receipt, and the trader page
 * where results are entered. One auto-settler is shared by the GET results page and both terminal
 * scripts. When auto-settling is configured, it gives events past kick-off random results before
 * any receipt is checked or the results list is shown. The results page lists unsettled events
 * newest first, each with its own form. A post checks the trader's form token, then enters the
 * result in one transaction that also settles the affected bets, and redirects back to the list
 * with the filter kept.
 */
#include "payouts/PayoutRoutes.h"

#include "base/ServerConfig.h"
#include "http/Html.h"
#include "logon/TraderLogin.h"
#include "logon/TraderPage.h"
#include "logon/TraderTokens.h"
#include "payouts/Settlement.h"
#include "payouts/WinPayouts.h"
#include "storage/Database.h"

#include <httplib.h>

#include <memory>
#include <mutex>
#include <random>

namespace kalvo_server {

namespace {

// The demo's stand-in for the trader: results are drawn when someone asks about a bet or the results.
class TAutoSettler {
public:
    void Run(TRequestContext& context) {
        if (!context.Server().Config.AutoSettle)
            return;
        // The lock serializes requests, so two of them never draw results for the same event
        // together or use the generator at the same moment.
        const std::lock_guard<std::mutex> lock(FMutex);
        TDatabase& db = context.Db();
        db.InTransaction([&] { TSettlement::AutoSettle(db, FRandom); });
    }

private:
    std::mutex FMutex;
    // The generator is seeded once per settler, and the settler lives as long as the registered
    // handlers that hold it.
    std::mt19937_64 FRandom{std::random_device{}()};
};

const std::string ResultsAddress = std::string(TRouter::WebFolder) + TPayoutRoutes::ResultsPage;

std::string EventRow(const TSettlement::TUnsettledEvent& e, const std::string& token,
                     const TTraderFilter& filter) {
    const std::string id = std::to_string(e.Id);
    std::string outcomes;
    // Every outcome is a checkbox named won, so one event may have several winning outcomes
    // ticked. A post with none ticked and the result button is refused by the settlement.
    for (const auto& o : e.Outcomes)
        outcomes += "<label class=\"pick\"><input type=\"checkbox\" name=\"won\" value=\"" +
                    std::to_string(o.Id) + "\"> " + THtml::Escape(o.Name) + "</label> ";
    return "<tr><td>" + THtml::Escape(e.Code) + "</td><th scope=\"row\" id=\"event-" + id + "\">" +
           THtml::Escape(e.Title) + "</th><td>" + THtml::ShopTime(e.Kickoff, "UTC", "en") +
           "</td><td><form method=\"post\" action=\"" + ResultsAddress + "\" aria-labelledby=\"event-" + id +
           "\">" + THtml::Hidden("event", id) + THtml::Hidden("token", token) + filter.Hidden() + outcomes +
           "<button type=\"submit\" name=\"action\" value=\"result\">Won as ticked</button> "
           "<button type=\"submit\" name=\"action\" value=\"void\" "
           "class=\"danger\">Void</button></form></td></tr>";
}

// Newest kick-off first: the matches that just ended are the ones a trader has the results of.
// Results belong to no shop: every trader sees and enters all of them.
void ShowResults(TRequestContext& context, httplib::Response& res, const std::string& trader, int status,
                 const std::string& error) {
    const std::string token = TTraderTokens::For(context.Db(), trader);
    const TTraderFilter filter(context, trader);
    auto events = TSettlement::AwaitingResults(context.Db());
    std::string rows;
    std::size_t shown = 0;
    // The list is walked backwards because AwaitingResults returns the events in ascending
    // kick-off order.
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (!filter.MatchesDay(e->Kickoff))
            continue;
        rows += EventRow(*e, token, filter);
        ++shown;
    }
    std::string body = "<p>Tick the outcomes that won; every other outcome of the event loses. A result once "
                       "entered stands. Kick-off times are UTC.</p>" +
                       THtml::Hidden("token", token) + filter.Form(ResultsAddress, false) +
                       TTraderPage::Count(shown, "events waiting for their result");
    if (rows.empty())
        body += "<p>No event is waiting for its result.</p>";
    else
        body += THtml::TableBox("Events waiting for their result",
                                "<table>" + THtml::HeaderRow({"Code", "Event", "Kick-off", "Result"}) + rows +
                                    "</table>");
    TTraderPage::TContent content("Results", ResultsAddress, body);
    // An error from a post outranks the success notice; entered arrives only through the redirect
    // query that follows a successful post.
    if (!error.empty())
        content.Say(TNoticeKind::Error, error);
    else if (const auto entered = context.Form().Int("entered"))
        content.Say(TNoticeKind::Success,
                    "Result of event " + std::to_string(*entered) + " entered; its bets are settled.");
    TTraderPage::Show(res, token, content, status);
}

std::string EnterResult(TRequestContext& context) {
    const TFormData& form = context.Form();
    const auto eventId = form.Int("event");
    if (!eventId)
        return "No event was named.";
    const std::string action = form.Value("action");
    if (action != "result" && action != "void")
        return "Unknown action.";
    std::vector<std::int64_t> won;
    // Every won pair is collected in form order, and one non-numeric value rejects the whole post
    // before the database is touched.
    for (const auto& [name, value] : form.Pairs()) {
        if (name != "won")
            continue;
        const auto id = TFormData::ParseInt(value);
        if (!id)
            return "An outcome named is not a number.";
        won.push_back(*id);
    }
    std::string error;
    TDatabase& db = context.Db();
    db.InTransaction([&] {
        // A void ignores any ticked outcomes and passes none. An empty string in return means the
        // result was entered.
        error = TSettlement::SetResult(db, *eventId, action == "void" ? std::vector<std::int64_t>{} : won,
                                       action == "void");
    });
    return error;
}

// A result entered answers with the way back to the list, so reloading the answer enters nothing again.
void PostResult(TRequestContext& context, httplib::Response& res, const std::string& trader) {
    // The token is checked before anything is written, and a stale form gets a 403 and the list
    // again.
    if (!TTraderTokens::Matches(context.Db(), trader, context.Form().Value("token")))
        return ShowResults(context, res, trader, 403,
                           "This form was out of date; nothing was entered. Please enter the result again.");
    const std::string error = EnterResult(context);
    if (!error.empty())
        return ShowResults(context, res, trader, 400, error);
    // Keeping the trader's filter in the redirect brings the trader back to the same list, and
    // entered names the event for the success notice.
    const std::string filter = TTraderFilter(context, trader).Query();
    TTraderPage::Redirect(res, ResultsAddress,
                          (filter.empty() ? "" : filter + "&") +
                              "entered=" + std::to_string(context.Form().Int("event").value_or(0)));
}

std::string Receipt(TRequestContext& context) {
    return context.Form().Value("RECEIPT");
}

} // namespace

void TPayoutRoutes::Register(TRouter& router) {
    auto settler = std::make_shared<TAutoSettler>();
    // Both terminal scripts run the settler first, so a receipt whose events have already kicked
    // off can show as won or lost.
    router.SessionScript("getwin",
                         [settler](TRequestContext& context, const TSession& session, TReply& reply) {
                             settler->Run(context);
                             TWinPayouts::GetWin(context.Db(), session, Receipt(context), reply);
                         });
    router.SessionScript("inspay",
                         [settler](TRequestContext& context, const TSession& session, TReply& reply) {
                             settler->Run(context);
                             TWinPayouts::Pay(context.Db(), session, Receipt(context), reply);
                         });
    router.Page(ResultsPage, [settler](TRequestContext& context, httplib::Response& res) {
        const auto trader = TraderOf(context);
        if (!trader)
            return AskTraderLogin(context, res);
        settler->Run(context);
        ShowResults(context, res, *trader, 200, {});
    });
    // The post handler does not auto-settle: it enters the trader's own result instead.
    router.PagePost(ResultsPage, [](TRequestContext& context, httplib::Response& res) {
        const auto trader = TraderOf(context);
        if (!trader)
            return AskTraderLogin(context, res);
        PostResult(context, res, *trader);
    });
}

} // namespace kalvo_server
