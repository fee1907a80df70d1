#include "payouts/PayoutRoutes.h"

#include "storage/Database.h"
#include "http/Html.h"
#include "base/ServerConfig.h"
#include "payouts/Settlement.h"
#include "logon/TraderLogin.h"
#include "logon/TraderTokens.h"
#include "payouts/WinPayouts.h"

#include <httplib.h>

#include <memory>
#include <mutex>
#include <random>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";

// The demo's stand-in for the trader: results are drawn when someone asks about a bet or the results.
class TAutoSettler {
public:
    void Run(TRequestContext& context) {
        if (!context.Server().Config.AutoSettle)
            return;
        const std::lock_guard<std::mutex> lock(FMutex);
        TDatabase& db = context.Db();
        db.InTransaction([&] { TSettlement::AutoSettle(db, FRandom); });
    }

private:
    std::mutex FMutex;
    std::mt19937_64 FRandom{std::random_device{}()};
};

std::string EventRow(const TSettlement::TUnsettledEvent& e, const std::string& token) {
    std::string outcomes;
    for (const auto& o : e.Outcomes)
        outcomes += "<label><input type=\"checkbox\" name=\"won\" value=\"" + std::to_string(o.Id) + "\"> " +
                    THtml::Escape(o.Name) + "</label> ";
    return "<tr><td>" + THtml::Escape(e.Code) + "</td><td>" + THtml::Escape(e.Title) + "</td><td>" +
           THtml::Escape(e.Kickoff) + "</td><td><form method=\"post\" action=\"/web/" +
           std::string(TPayoutRoutes::ResultsPage) + "\"><input type=\"hidden\" name=\"event\" value=\"" +
           std::to_string(e.Id) + "\"><input type=\"hidden\" name=\"token\" value=\"" + token + "\">" +
           outcomes +
           "<button name=\"action\" value=\"result\">Won as ticked</button> "
           "<button name=\"action\" value=\"void\">Void</button></form></td></tr>";
}

void ShowResults(TRequestContext& context, httplib::Response& res, const std::string& token,
                 const std::string& notice) {
    const auto events = TSettlement::AwaitingResults(context.Db());
    std::string body =
        "<h1>Results</h1><p>Tick the outcomes that won; every other outcome of the event "
        "loses. A result once entered stands.</p><input type=\"hidden\" name=\"token\" value=\"" +
        token + "\">";
    if (!notice.empty())
        body += "<p class=\"notice\">" + THtml::Escape(notice) + "</p>";
    if (events.empty()) {
        body += "<p>No event is waiting for its result.</p>";
    } else {
        body += "<table><tr><th>Code</th><th>Event</th><th>Kick-off (UTC)</th><th>Result</th></tr>";
        for (const auto& e : events)
            body += EventRow(e, token);
        body += "</table>";
    }
    ProtectTraderPage(res);
    res.set_content(THtml::Page("Results", body), HtmlType);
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
        error = TSettlement::SetResult(db, *eventId, action == "void" ? std::vector<std::int64_t>{} : won,
                                       action == "void");
    });
    return error;
}

void PostResult(TRequestContext& context, httplib::Response& res, const std::string& trader) {
    ProtectTraderPage(res);
    if (!TTraderTokens::Matches(context.Db(), trader, context.Form().Value("token"))) {
        res.status = 403;
        res.set_content(
            THtml::Page("Results", "<div class=\"box\"><p>This form is out of date. Please open the "
                                   "<a href=\"/web/" +
                                       std::string(TPayoutRoutes::ResultsPage) +
                                       "\">results</a> again.</p></div>"),
            HtmlType);
        return;
    }
    const std::string error = EnterResult(context);
    if (!error.empty())
        res.status = 400;
    ShowResults(context, res, TTraderTokens::For(context.Db(), trader),
                error.empty() ? "Result entered; its bets are settled." : error);
}

std::string Receipt(TRequestContext& context) {
    return context.Form().Value("RECEIPT");
}

} // namespace

void TPayoutRoutes::Register(TRouter& router) {
    auto settler = std::make_shared<TAutoSettler>();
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
        ShowResults(context, res, TTraderTokens::For(context.Db(), *trader), {});
    });
    router.PagePost(ResultsPage, [](TRequestContext& context, httplib::Response& res) {
        const auto trader = TraderOf(context);
        if (!trader)
            return AskTraderLogin(context, res);
        PostResult(context, res, *trader);
    });
}

} // namespace kalvo_server
