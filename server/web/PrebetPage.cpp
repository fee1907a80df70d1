#include "web/PrebetPage.h"

#include "storage/Database.h"
#include "coupon/FixtureQueries.h"
#include "http/Html.h"
#include "coupon/PrebetCodes.h"
#include "base/ServerConfig.h"
#include "storage/Transaction.h"

#include <httplib.h>

#include <variant>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";
constexpr const char* Title = "Make a pre-bet code";

std::string SetLinks(TFixtureQueries& fixtures) {
    std::string body = "<div class=\"box\"><p>Choose a fixture set, tick the outcomes you want and press "
                       "<b>Make code</b>. Read the code out at the counter within " +
                       std::string("the time shown with it.</p><ul>");
    for (const TFixtureSet& set : fixtures.Sets()) {
        if (set.Kind != SetKind::Matches || set.OnOffer == 0)
            continue;
        body += "<li><a href=\"/web/" + std::string(TPrebetPage::Name) + "?cat=" + std::to_string(set.Id) +
                "\">" + THtml::Escape(set.Name) + "</a> (" + std::to_string(set.OnOffer) + ")</li>";
    }
    return body + "</ul></div>";
}

std::string Choice(const TEventRow& e, const char* label, const TOutcomeRow& o) {
    if (o.Id == 0)
        return "<td></td>";
    return "<td><label><input type=\"radio\" name=\"m" + std::to_string(e.Id) + "\" value=\"" +
           std::to_string(o.Id) + "\"> " + label + " " + THtml::Escape(o.Price.Uk) + "</label></td>";
}

std::string MatchForm(TFixtureQueries& fixtures, const TFixtureSet& set) {
    std::string body = "<h2>" + THtml::Escape(set.Name) + "</h2><form method=\"post\" action=\"/web/" +
                       TPrebetPage::Name +
                       "\"><table><tr><th>No.</th><th>Match</th><th>Kick-off (UTC)</th>"
                       "<th>1</th><th>X</th><th>2</th><th></th></tr>";
    for (const TEventRow& e : fixtures.Matches(set.Id)) {
        body += "<tr><td>" + THtml::Escape(e.Code) + "</td><td>" + THtml::Escape(e.Title) + "</td><td>" +
                THtml::Escape(e.Kickoff.substr(0, 16)) + "</td>" + Choice(e, "1", e.Home) +
                Choice(e, "X", e.Draw) + Choice(e, "2", e.Away) +
                "<td><label><input type=\"radio\" name=\"m" + std::to_string(e.Id) +
                "\" value=\"\" checked> none</label></td></tr>";
    }
    return body + "</table><p><button type=\"submit\">Make code</button></p></form>";
}

void ShowPage(TRequestContext& context, httplib::Response& res) {
    TFixtureQueries fixtures(context.Db());
    std::string body = SetLinks(fixtures);
    if (context.Form().Has("cat")) {
        const std::optional<std::int64_t> id = context.Form().Int("cat");
        const std::optional<TFixtureSet> set = id ? fixtures.Set(*id) : std::nullopt;
        if (!set || set->Kind != SetKind::Matches) {
            res.status = 404;
            body += "<p>There is no such fixture set.</p>";
        } else {
            body += MatchForm(fixtures, *set);
        }
    }
    res.set_content(THtml::Page(Title, body), HtmlType);
}

// The picks are the answered radio groups ("m" + event id = outcome id); "none" sends no value.
std::optional<std::vector<std::int64_t>> Picks(const TFormData& form) {
    std::vector<std::int64_t> picks;
    for (const auto& [name, value] : form.Pairs()) {
        if (name.empty() || name[0] != 'm' || value.empty())
            continue;
        const std::optional<std::int64_t> id = TFormData::ParseInt(value);
        if (!id)
            return std::nullopt;
        picks.push_back(*id);
    }
    return picks;
}

void MakeCode(TRequestContext& context, httplib::Response& res) {
    const auto picks = Picks(context.Form());
    if (!picks) {
        res.status = 400;
        res.set_content(THtml::Page(Title, "<p>The form was not understood.</p>"), HtmlType);
        return;
    }
    if (!context.Server().PrebetCodes.Spend(context.RemoteAddress())) {
        res.status = 429;
        res.set_header("Retry-After", "600");
        res.set_content(THtml::Page(Title, "<p>Too many codes were made from here. Please try again later."
                                           "</p><p><a href=\"/web/prebet\">Back</a></p>"),
                        HtmlType);
        return;
    }
    TDatabase& db = context.Db();
    TTransaction transaction(db);
    const auto made = TPrebetCodes::Create(db, *picks, context.Server().Config.PrebetHours);
    if (const auto* refusal = std::get_if<TPrebetCodes::TRefusal>(&made)) {
        res.status = 400;
        res.set_content(THtml::Page(Title, "<p>" + THtml::Escape(refusal->Message) +
                                               "</p><p><a href=\"/web/prebet\">Back</a></p>"),
                        HtmlType);
        return;
    }
    transaction.Commit();
    const std::string& code = std::get<std::string>(made);
    const std::string expiry = TPrebetCodes::Expiry(db, code).value_or("");
    const std::string body = "<div class=\"box\"><p>Your pre-bet code:</p><p id=\"prebet-code\" "
                             "class=\"code\"><b>" +
                             code + "</b></p><p>" + std::to_string(picks->size()) +
                             " selection(s). Read the code out at the counter before " +
                             THtml::Escape(expiry.substr(0, 16)) +
                             " UTC; matches that have started by then are left out.</p></div>";
    res.set_content(THtml::Page(Title, body), HtmlType);
}

} // namespace

void TPrebetPage::Register(TRouter& router) {
    router.Page(Name, ShowPage);
    router.PagePost(Name, MakeCode);
}

} // namespace kalvo_server
