#include "web/PrebetPage.h"

#include "base/Clock.h"
#include "base/ServerConfig.h"
#include "coupon/FixtureQueries.h"
#include "coupon/PrebetCodes.h"
#include "http/Html.h"
#include "storage/Database.h"
#include "storage/Transaction.h"
#include "web/CustomerPage.h"

#include <httplib.h>

#include <algorithm>
#include <variant>

namespace kalvo_server {

namespace {

// What one screen of a day's matches holds: enough to scroll through on a phone, small enough to load
// over a slow line.
constexpr std::size_t MatchesPerPage = 60;

struct TView {
    TShopInfo Shop;
    const TCustomerWords& Words;
    std::string Address; // the page's own address for this shop
};

TView ViewOf(TRequestContext& context) {
    TShopInfo shop = TCustomerPage::ShopOf(context);
    const TCustomerWords& words = TCustomerPage::Words(shop);
    const std::string address = TCustomerPage::PrebetAddress(shop);
    return TView{std::move(shop), words, address};
}

void Show(httplib::Response& res, const TView& view, const std::string& title, const std::string& body,
          int status = 200, const std::string& error = {}) {
    TCustomerPage::Show(res, view.Shop, title, view.Address, body, status,
                        error.empty() ? TNoticeKind::None : TNoticeKind::Error, error);
}

std::string LocalDay(const std::string& storedUtc, const std::string& zone) {
    const auto time = TClock::Parse(storedUtc);
    return time ? TClock::FormatIn(*time, zone).substr(0, 10) : storedUtc.substr(0, 10);
}

std::string SetLinks(TFixtureQueries& fixtures, const TView& view, std::int64_t chosen) {
    std::string links;
    for (const TFixtureSet& set : fixtures.Sets()) {
        if (set.Kind != SetKind::Matches || set.OnOffer == 0)
            continue;
        links += "<li><a href=\"" + view.Address + "&amp;cat=" + std::to_string(set.Id) + "\"" +
                 (set.Id == chosen ? " aria-current=\"page\"" : "") + ">" + THtml::Escape(set.Name) + " (" +
                 std::to_string(set.OnOffer) + ")</a></li>";
    }
    if (links.empty())
        return "<p>" + std::string(view.Words.NoSets) + "</p>";
    return "<h2 id=\"sets\">" + std::string(view.Words.Sets) +
           "</h2><ul class=\"sets\" aria-labelledby=\"sets\">" + links + "</ul>";
}

std::string Choice(const TEventRow& e, const char* caption, const TOutcomeRow& o) {
    if (o.Id == 0)
        return {};
    return "<label class=\"pick\"><input type=\"radio\" name=\"m" + std::to_string(e.Id) + "\" value=\"" +
           std::to_string(o.Id) + "\"> " + caption + " <span>" + THtml::Escape(o.Price.Uk) +
           "</span></label>";
}

// One match as a group of its own: the title names the choices, which a phone lays out side by side.
std::string MatchRow(const TEventRow& e, const TView& view) {
    const std::string id = std::to_string(e.Id);
    return "<li><fieldset><legend>" + THtml::Escape(e.Code) + " &middot; " + THtml::Escape(e.Title) +
           "<span class=\"when\">" + view.Words.Kickoff + " " +
           THtml::ShopTime(e.Kickoff, view.Shop.TimeZone, view.Words.Lang) +
           "</span></legend><div class=\"picks\">" + Choice(e, "1", e.Home) + Choice(e, "X", e.Draw) +
           Choice(e, "2", e.Away) + "<label class=\"pick\"><input type=\"radio\" name=\"m" + id +
           "\" value=\"\" checked> " + view.Words.NoPick + "</label></div></fieldset></li>";
}

std::string Pager(const std::string& address, std::size_t page, std::size_t pages,
                  const TCustomerWords& words) {
    if (pages <= 1)
        return {};
    std::string pager = "<nav class=\"pager\" aria-label=\"" + std::string(words.PageOf) + "\">";
    for (std::size_t p = 1; p <= pages; ++p)
        pager += "<a href=\"" + address + "&amp;page=" + std::to_string(p) + "\"" +
                 (p == page ? " aria-current=\"page\"" : "") + ">" + words.PageOf + " " + std::to_string(p) +
                 "</a>";
    return pager + "</nav>";
}

// One day of a set at a time (the first day with open matches unless the address names another), a
// screen of matches at a time: a set can hold thousands.
std::string MatchForm(TFixtureQueries& fixtures, const TFixtureSet& set, const TView& view,
                      const TFormData& form) {
    const std::vector<TEventRow> all = fixtures.Matches(set.Id);
    std::vector<std::string> days;
    for (const TEventRow& e : all)
        if (const std::string day = LocalDay(e.Kickoff, view.Shop.TimeZone);
            days.empty() || days.back() != day)
            days.push_back(day);
    std::string day = form.Value("day");
    if (std::find(days.begin(), days.end(), day) == days.end())
        day = days.empty() ? std::string() : days.front();
    const std::string setAddress = view.Address + "&amp;cat=" + std::to_string(set.Id);
    std::string body =
        "<h2>" + THtml::Escape(set.Name) + "</h2><nav class=\"days\" aria-label=\"" + view.Words.Days + "\">";
    for (const std::string& d : days)
        body += "<a href=\"" + setAddress + "&amp;day=" + d + "\"" +
                (d == day ? " aria-current=\"page\"" : "") + ">" +
                (view.Words.Lang == std::string("de") ? d.substr(8, 2) + "." + d.substr(5, 2) + "." : d) +
                "</a>";
    body += "</nav>";
    std::vector<const TEventRow*> shown;
    for (const TEventRow& e : all)
        if (LocalDay(e.Kickoff, view.Shop.TimeZone) == day)
            shown.push_back(&e);
    if (shown.empty())
        return body + "<p>" + view.Words.NoMatches + "</p>";
    const std::size_t pages = (shown.size() + MatchesPerPage - 1) / MatchesPerPage;
    const std::size_t page = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max<std::int64_t>(1, form.Int("page").value_or(1))), 1, pages);
    const std::string dayAddress = setAddress + "&amp;day=" + day;
    body += "<form method=\"post\" action=\"/web/" + std::string(TPrebetPage::Name) + "\">" +
            THtml::Hidden("shop", std::to_string(view.Shop.Id));
    body += "<ol class=\"matches\">";
    for (std::size_t i = (page - 1) * MatchesPerPage; i < std::min(shown.size(), page * MatchesPerPage); ++i)
        body += MatchRow(*shown[i], view);
    body += "</ol>" + Pager(dayAddress, page, pages, view.Words);
    return body + "<p><button type=\"submit\">" + view.Words.MakeCode + "</button></p></form>";
}

std::string PickList(TDatabase& db, const std::vector<std::int64_t>& outcomes, const TView& view) {
    TFixtureQueries fixtures(db);
    std::string rows;
    for (const std::int64_t id : outcomes) {
        const std::optional<TEventRow> e = fixtures.OfferOfOutcome(id);
        if (!e)
            continue;
        const bool home = e->Home.Id == id;
        const bool draw = e->Draw.Id == id;
        const TOutcomeRow& o = home ? e->Home : draw ? e->Draw : e->Away;
        rows += "<tr><td>" + THtml::Escape(e->Code) + "</td><td>" + THtml::Escape(e->Title) + "</td><td>" +
                THtml::ShopTime(e->Kickoff, view.Shop.TimeZone, view.Words.Lang) + "</td><td>" +
                (home   ? "1"
                 : draw ? "X"
                        : "2") +
                " " + THtml::Escape(o.Price.Uk) + "</td></tr>";
    }
    return THtml::TableBox(view.Words.YourPicks, "<table>" +
                                                     THtml::HeaderRow({view.Words.MatchNo, view.Words.Match,
                                                                       view.Words.Kickoff, view.Words.Pick}) +
                                                     rows + "</table>");
}

// The answer to a made code, on its own address: a reload shows the same code and makes none.
void CodePage(TRequestContext& context, httplib::Response& res, const TView& view) {
    TDatabase& db = context.Db();
    const std::string code = TPrebetCodes::Normalise(context.Form().Value("code"));
    const auto picks = code.empty() ? std::nullopt : TPrebetCodes::Selections(db, code);
    const auto expiry = code.empty() ? std::nullopt : TPrebetCodes::Expiry(db, code);
    const std::string another =
        "<p><a class=\"button\" href=\"" + view.Address + "\">" + view.Words.MakeAnother + "</a></p>";
    if (!picks || !expiry)
        return Show(res, view, view.Words.CodeTitle, another, 404, view.Words.NoSuchCode);
    const std::string body =
        "<div class=\"box\"><p>" + std::string(view.Words.YourCode) +
        "</p><p id=\"prebet-code\" class=\"big\"><b>" + code + "</b></p><p>" + view.Words.CodeExpires +
        " <b>" + THtml::ShopTime(*expiry, view.Shop.TimeZone, view.Words.Lang) + "</b></p></div><h2>" +
        view.Words.YourPicks + "</h2>" + PickList(db, *picks, view) + another;
    Show(res, view, view.Words.CodeTitle, body);
}

void ShowPage(TRequestContext& context, httplib::Response& res) {
    const TView view = ViewOf(context);
    if (context.Form().Has("code"))
        return CodePage(context, res, view);
    TFixtureQueries fixtures(context.Db());
    const std::optional<std::int64_t> id = context.Form().Int("cat");
    std::string body =
        "<p>" + std::string(view.Words.PrebetIntro) + "</p>" + SetLinks(fixtures, view, id.value_or(0));
    if (!context.Form().Has("cat"))
        return Show(res, view, view.Words.PrebetTitle, body);
    const std::optional<TFixtureSet> set = id ? fixtures.Set(*id) : std::nullopt;
    if (!set || set->Kind != SetKind::Matches)
        return Show(res, view, view.Words.PrebetTitle, body, 404, view.Words.NoSuchSet);
    Show(res, view, view.Words.PrebetTitle, body + MatchForm(fixtures, *set, view, context.Form()));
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

std::string RefusalWords(const TPrebetCodes::TRefusal& refusal, const TCustomerWords& words) {
    using TReason = TPrebetCodes::TRefusal::TReason;
    switch (refusal.Reason) {
    case TReason::NoPicks:
        return words.NoPicks;
    case TReason::TooManyPicks:
        return words.TooManyPicks;
    case TReason::NotOnOffer:
        return TCustomerPage::Filled(words.PickNotOnOffer, refusal.Subject);
    case TReason::TwoOfOneMatch:
        break;
    }
    return TCustomerPage::Filled(words.OnePickPerMatch, refusal.Subject);
}

// A refusal stores nothing, so it answers on the spot; a code made answers with the way to its own page.
void MakeCode(TRequestContext& context, httplib::Response& res) {
    const TView view = ViewOf(context);
    const std::string back = "<p><a href=\"" + view.Address + "\">" + view.Words.MakeAnother + "</a></p>";
    const auto picks = Picks(context.Form());
    if (!picks)
        return Show(res, view, view.Words.PrebetTitle, back, 400, view.Words.FormNotUnderstood);
    if (!context.Server().PrebetCodes.Spend(context.RemoteAddress())) {
        res.set_header("Retry-After", "600");
        return Show(res, view, view.Words.PrebetTitle, back, 429, view.Words.TooManyCodes);
    }
    TDatabase& db = context.Db();
    TTransaction transaction(db);
    const auto made = TPrebetCodes::Create(db, *picks, context.Server().Config.PrebetHours);
    if (const auto* refusal = std::get_if<TPrebetCodes::TRefusal>(&made))
        return Show(res, view, view.Words.PrebetTitle, back, 400, RefusalWords(*refusal, view.Words));
    transaction.Commit();
    res.status = 303;
    res.set_header("Location", view.Address + "&code=" + std::get<std::string>(made));
}

} // namespace

void TPrebetPage::Register(TRouter& router) {
    router.Page(Name, ShowPage);
    router.PagePost(Name, MakeCode);
}

} // namespace kalvo_server
