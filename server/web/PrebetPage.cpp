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
#include <map>
#include <set>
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

// The side of a match an outcome stands for ("1", "X", "2") and the outcome itself.
std::pair<const char*, const TOutcomeRow*> SideOf(const TEventRow& e, std::int64_t outcomeId) {
    if (e.Home.Id == outcomeId)
        return {"1", &e.Home};
    if (e.Draw.Id == outcomeId)
        return {"X", &e.Draw};
    return {"2", &e.Away};
}

std::string Choice(const TEventRow& e, const char* caption, const TOutcomeRow& o, std::int64_t picked) {
    if (o.Id == 0)
        return {};
    return "<label class=\"pick\"><input type=\"radio\" name=\"m" + std::to_string(e.Id) + "\" value=\"" +
           std::to_string(o.Id) + "\"" + (o.Id == picked ? " checked" : "") + "> " + caption + " <span>" +
           THtml::Escape(o.Price.Uk) + "</span></label>";
}

// One match as a group of its own: the title names the choices, which a phone lays out side by side.
std::string MatchRow(const TEventRow& e, const TView& view, std::int64_t picked) {
    const std::string id = std::to_string(e.Id);
    return "<li><fieldset><legend>" + THtml::Escape(e.Code) + " &middot; " + THtml::Escape(e.Title) +
           "<span class=\"when\">" + view.Words.Kickoff + " " +
           THtml::ShopTime(e.Kickoff, view.Shop.TimeZone, view.Words.Lang) +
           "</span></legend><div class=\"picks\">" + Choice(e, "1", e.Home, picked) +
           Choice(e, "X", e.Draw, picked) + Choice(e, "2", e.Away, picked) +
           "<label class=\"pick\"><input type=\"radio\" name=\"m" + id + "\" value=\"\"" +
           (picked == 0 ? " checked" : "") + "> " + view.Words.NoPick + "</label></div></fieldset></li>";
}

// Moving to another screen submits the form by GET, so the picks made so far go along in the address and
// the page needs no script; "Make code" posts the same form.
std::string ScreenButton(const char* name, const std::string& value, bool current,
                         const std::string& caption) {
    return "<button type=\"submit\" class=\"secondary\" formmethod=\"get\" name=\"" + std::string(name) +
           "\" value=\"" + value + "\"" + (current ? " aria-current=\"page\"" : "") + ">" + caption +
           "</button>";
}

std::string Pager(std::size_t page, std::size_t pages, const TCustomerWords& words) {
    if (pages <= 1)
        return {};
    std::string pager = "<nav class=\"pager\" aria-label=\"" + std::string(words.PageOf) + "\">";
    for (std::size_t p = 1; p <= pages; ++p)
        pager += ScreenButton("page", std::to_string(p), p == page, words.PageOf + (" " + std::to_string(p)));
    return pager + "</nav>";
}

std::string DayNav(const std::vector<std::string>& days, const std::string& day, const TView& view) {
    std::string nav = "<nav class=\"days\" aria-label=\"" + std::string(view.Words.Days) + "\">";
    const bool german = view.Words.Lang == std::string("de");
    for (const std::string& d : days)
        nav += ScreenButton("day", d, d == day, german ? d.substr(8, 2) + "." + d.substr(5, 2) + "." : d);
    // After the day buttons: the first pair of a name wins, so a pressed day button goes before this one.
    return nav + "</nav>" + THtml::Hidden("day", day);
}

// The picks so far as one screen shows them: ticked on its own matches, listed for the others.
struct TScreenPicks {
    std::map<std::int64_t, std::int64_t> Here; // event id -> picked outcome (0: none)
    std::vector<std::pair<TEventRow, std::int64_t>> Elsewhere;

    TScreenPicks(TFixtureQueries& fixtures, const std::vector<std::int64_t>& picks,
                 const std::vector<const TEventRow*>& screen) {
        for (const TEventRow* e : screen)
            Here[e->Id] = 0;
        for (const std::int64_t id : picks) {
            std::optional<TEventRow> e = fixtures.OfferOfOutcome(id);
            if (!e)
                continue; // its match has started since: the page's check says so
            if (const auto here = Here.find(e->Id); here != Here.end())
                here->second = id;
            else
                Elsewhere.emplace_back(std::move(*e), id);
        }
    }
    std::size_t Count() const {
        return Elsewhere.size() + static_cast<std::size_t>(std::count_if(
                                      Here.begin(), Here.end(), [](const auto& p) { return p.second != 0; }));
    }
};

// The picks made on other screens, each to be kept or taken back, and how many picks the code would hold.
std::string Chosen(const TScreenPicks& picks, const TView& view) {
    std::string body = "<fieldset class=\"chosen\"><legend>" + std::string(view.Words.YourPicks) + ": " +
                       std::to_string(picks.Count()) + "</legend>";
    if (!picks.Elsewhere.empty()) {
        body += "<div class=\"picks\">";
        for (const auto& [e, id] : picks.Elsewhere) {
            const auto [side, outcome] = SideOf(e, id);
            body += "<label class=\"pick\"><input type=\"checkbox\" name=\"pick\" value=\"" +
                    std::to_string(id) + "\" checked> " + THtml::Escape(e.Code) + " &middot; " +
                    THtml::Escape(e.Title) + ": " + side + " <span>" + THtml::Escape(outcome->Price.Uk) +
                    "</span></label>";
        }
        body += "</div>";
    }
    return body + "<p><button type=\"submit\">" + view.Words.MakeCode + "</button></p></fieldset>";
}

// One day of a set at a time (the first day with open matches unless the address names another), a
// screen of matches at a time: a set can hold thousands.
std::string MatchForm(TFixtureQueries& fixtures, const TFixtureSet& set, const TView& view,
                      const TFormData& form, const std::vector<std::int64_t>& picks) {
    const std::vector<TEventRow> all = fixtures.Matches(set.Id);
    std::vector<std::string> days;
    for (const TEventRow& e : all)
        if (const std::string day = LocalDay(e.Kickoff, view.Shop.TimeZone);
            days.empty() || days.back() != day)
            days.push_back(day);
    std::string day = form.Value("day");
    if (std::find(days.begin(), days.end(), day) == days.end())
        day = days.empty() ? std::string() : days.front();
    std::string body = "<h2>" + THtml::Escape(set.Name) + "</h2><form method=\"post\" action=\"/web/" +
                       std::string(TPrebetPage::Name) + "\">" +
                       THtml::Hidden("shop", std::to_string(view.Shop.Id)) +
                       THtml::Hidden("cat", std::to_string(set.Id)) + DayNav(days, day, view);
    std::vector<const TEventRow*> shown;
    for (const TEventRow& e : all)
        if (LocalDay(e.Kickoff, view.Shop.TimeZone) == day)
            shown.push_back(&e);
    const std::size_t pages = std::max<std::size_t>(1, (shown.size() + MatchesPerPage - 1) / MatchesPerPage);
    const std::size_t page = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max<std::int64_t>(1, form.Int("page").value_or(1))), 1, pages);
    const std::vector<const TEventRow*> screen(
        shown.begin() + static_cast<std::ptrdiff_t>(std::min(shown.size(), (page - 1) * MatchesPerPage)),
        shown.begin() + static_cast<std::ptrdiff_t>(std::min(shown.size(), page * MatchesPerPage)));
    const TScreenPicks chosen(fixtures, picks, screen);
    if (screen.empty())
        body += "<p>" + std::string(view.Words.NoMatches) + "</p>";
    else {
        body += "<ol class=\"matches\">";
        for (const TEventRow* e : screen)
            body += MatchRow(*e, view, chosen.Here.at(e->Id));
        body += "</ol>" + Pager(page, pages, view.Words);
    }
    return body + Chosen(chosen, view) + "</form>";
}

// What the customer has picked so far: the picks of other screens (pick=<outcome id>) that this screen
// does not answer, then this screen's answers (m<event id>=<outcome id>; "none" sends no outcome and so
// takes back a pick of its match). Nothing when a value is not a number.
std::optional<std::vector<std::int64_t>> Picks(TFixtureQueries& fixtures, const TFormData& form) {
    std::set<std::int64_t> answered;
    std::vector<std::int64_t> carried;
    std::vector<std::int64_t> here;
    for (const auto& [name, value] : form.Pairs()) {
        const bool screen = !name.empty() && name[0] == 'm';
        if (!screen && name != "pick")
            continue;
        if (screen)
            if (const std::optional<std::int64_t> event = TFormData::ParseInt(name.substr(1)))
                answered.insert(*event);
        if (screen && value.empty())
            continue;
        const std::optional<std::int64_t> id = TFormData::ParseInt(value);
        if (!id)
            return std::nullopt;
        (screen ? here : carried).push_back(*id);
    }
    std::vector<std::int64_t> picks;
    // More carried picks than a code may hold are refused for their number alone: a forged form of
    // thousands costs no look-up each.
    if (carried.size() > TPrebetCodes::MaxSelections)
        picks = carried;
    else
        for (const std::int64_t id : carried)
            if (const std::optional<TEventRow> e = fixtures.OfferOfOutcome(id); !e || !answered.count(e->Id))
                picks.push_back(id);
    picks.insert(picks.end(), here.begin(), here.end());
    return picks;
}

std::string PickList(TDatabase& db, const std::vector<std::int64_t>& outcomes, const TView& view) {
    TFixtureQueries fixtures(db);
    std::string rows;
    for (const std::int64_t id : outcomes) {
        const std::optional<TEventRow> e = fixtures.OfferOfOutcome(id);
        if (!e)
            continue;
        const auto [side, outcome] = SideOf(*e, id);
        rows += "<tr><td>" + THtml::Escape(e->Code) + "</td><td>" + THtml::Escape(e->Title) + "</td><td>" +
                THtml::ShopTime(e->Kickoff, view.Shop.TimeZone, view.Words.Lang) + "</td><td>" + side + " " +
                THtml::Escape(outcome->Price.Uk) + "</td></tr>";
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
    const auto picks = Picks(fixtures, context.Form());
    if (!picks)
        return Show(res, view, view.Words.PrebetTitle, body, 400, view.Words.FormNotUnderstood);
    const auto refusal = picks->empty() ? std::nullopt : TPrebetCodes::Check(context.Db(), *picks);
    Show(res, view, view.Words.PrebetTitle, body + MatchForm(fixtures, *set, view, context.Form(), *picks),
         refusal ? 400 : 200, refusal ? RefusalWords(*refusal, view.Words) : std::string());
}

// A refusal stores nothing, so it answers on the spot; a code made answers with the way to its own page.
void MakeCode(TRequestContext& context, httplib::Response& res) {
    const TView view = ViewOf(context);
    const std::string back = "<p><a href=\"" + view.Address + "\">" + view.Words.MakeAnother + "</a></p>";
    TFixtureQueries fixtures(context.Db());
    const auto picks = Picks(fixtures, context.Form());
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
