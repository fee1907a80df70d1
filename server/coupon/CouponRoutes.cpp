/*
 * Answers the coupon's read-only list requests. Each handler registered in Register builds a
 * TFixtureQueries over the request's database. It checks form fields through helpers that refuse
 * with an empty list and return nullopt, then writes numbered records whose keys end in "_1", "_2"
 * and so on. Each caller returns at the first nullopt, so a reply carries one refusal and no
 * records after it. Match and offer records go through TRecordWriter, which words them with the
 * counter's TCouponWords; winner-event and price lists are written directly.
 */
#include "coupon/CouponRoutes.h"

#include "coupon/CouponWords.h"
#include "coupon/FixtureQueries.h"
#include "coupon/OddsText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>

namespace kalvo_server {

namespace {

// The three accepted odds types. OddsType checks them as the range DecimalOdds to UsOdds, so they
// must stay consecutive numbers.
constexpr int DecimalOdds = 1;
constexpr int UkOdds = 2;
constexpr int UsOdds = 3;

// A refusal of a list request still says that the list is empty: the terminal reads ITEM_COUNT of
// every list reply, and some forms read it strictly.
void RefuseList(TReply& reply, int code, const std::string& message) {
    reply.Refuse(code, message);
    reply.Set("ITEM_COUNT", 0);
}

// A whole number the request must carry; refuses the request otherwise.
std::optional<std::int64_t> Number(const TFormData& form, const char* name, TReply& reply) {
    // An empty result from form.Int is refused with ITEM_COUNT 0 and a message naming the field;
    // the empty optional is passed back so the caller stops writing.
    const std::optional<std::int64_t> value = form.Int(name);
    if (!value)
        RefuseList(reply, ErrCode::BadRequest, std::string(name) + " must be a whole number.");
    return value;
}

// name defaults to "oddstype"; the two-up print list reads the same value from "ot". A whole
// number outside 1 to 3, such as 0 or 4, gets UnknownOddsType rather than BadRequest.
std::optional<int> OddsType(const TFormData& form, TReply& reply, const char* name = "oddstype") {
    const auto type = Number(form, name, reply);
    if (!type)
        return std::nullopt;
    if (*type < DecimalOdds || *type > UsOdds) {
        RefuseList(reply, ErrCode::UnknownOddsType,
                   std::string(name) + " must be 1 (decimal), 2 (UK) or 3 (US).");
        return std::nullopt;
    }
    return static_cast<int>(*type);
}

// cat names the fixture set, and an id with no row is refused. The set returned always has OnOffer
// 0, because Set does not count events.
std::optional<TFixtureSet> KnownSet(TFixtureQueries& fixtures, const TFormData& form, TReply& reply) {
    const auto id = Number(form, "cat", reply);
    if (!id)
        return std::nullopt;
    std::optional<TFixtureSet> set = fixtures.Set(*id);
    if (!set)
        RefuseList(reply, ErrCode::UnknownFixtureSet, "There is no fixture set " + std::to_string(*id) + ".");
    return set;
}

// An open event of the given set and offer type named by evid.
std::optional<TOpenEvent> KnownEvent(TFixtureQueries& fixtures, const TFormData& form, std::int64_t setId,
                                     const char* offerCode, TReply& reply) {
    const auto id = Number(form, "evid", reply);
    if (!id)
        return std::nullopt;
    // OpenEvent yields only events still open with a kickoff after the query's instant. So a
    // closed, started, unknown, other-set or other-offer event all get the same UnknownEvent
    // refusal.
    std::optional<TOpenEvent> event = fixtures.OpenEvent(*id);
    if (!event || event->SetId != setId || event->OfferCode != offerCode) {
        RefuseList(reply, ErrCode::UnknownEvent, "Event " + std::to_string(*id) + " is not on offer here.");
        return std::nullopt;
    }
    return event;
}

// The two replies that carry home/draw/away records name the odds texts differently: the match
// list puts the notation after the outcome ("ODDS1UK"), the list of a fixture's offers before it
// ("ODDSUK1").
enum class TTextKeys { NotationLast, NotationFirst };

// N counts records, and Event raises it before writing, so the first record's keys end in "_1".
// OddsType decides whether a UK or US text follows the decimal one; TextKeys decides where its
// notation sits in the key.
struct TRecordWriter {
    TReply& Reply;
    int OddsType;
    TTextKeys TextKeys;
    const TCouponWords& Words;
    int N = 0;

    void Add(const std::string& key, const std::string& value) {
        Reply.Add(key + "_" + std::to_string(N), value);
    }

    // COMPID is written for every side, 0 when the outcome is missing, while the other keys of a
    // missing side are left out. With UK odds the draw's text goes under "ODDSXUK_n" for
    // NotationLast and under "ODDSUKX_n" for NotationFirst.
    void Outcome(const char* side, const char* label, const TOutcomeRow& o) {
        const std::string s = side;
        Add("COMPID" + s, std::to_string(o.Id));
        if (o.Id == 0)
            return;
        Add("OBJDESC1" + s, label);
        Add("OBJDESC2" + s, o.Name);
        Add("OBJDESC3" + s, o.SelText);
        Add("ODDS" + s, TOddsText::Decimal(o.Price.Cents));
        if (OddsType == DecimalOdds)
            return;
        const std::string notation = OddsType == UkOdds ? "UK" : "US";
        const std::string& text = OddsType == UkOdds ? o.Price.Uk : o.Price.Us;
        Add(TextKeys == TTextKeys::NotationLast ? "ODDS" + s + notation : "ODDS" + notation + s, text);
    }

    void Event(const TEventRow& row) {
        // Wording works on a copy, so the caller's row keeps its English texts.
        const TEventRow e = Words.Worded(row);
        ++N;
        Add("FIXNAME", e.Title);
        Add("OTCODE", e.OfferCode);
        Add("OTNAME", e.OfferName);
        Add("OTSHORTNAME", e.OfferShortName);
        // A match's correct-score and half-full markets are asked for by the match's own event id.
        // These keys carry that id when the market has outcomes, and 0 otherwise.
        Add("CS_EVID", std::to_string(e.HasCorrectScore ? e.Id : 0));
        Add("HF_EVID", std::to_string(e.HasHalfFull ? e.Id : 0));
        Add("KICKOFFVAL", KickoffValue(e.Kickoff));
        // The largest MinFolds of the three outcomes, but never below 1: minimums 0, 3 and 2 give
        // 3, and three missing outcomes give 1.
        Add("MIN_ACC", std::to_string(std::max({1, e.Home.MinFolds, e.Draw.MinFolds, e.Away.MinFolds})));
        Add("EVENTCODE", e.Code);
        Add("FIXTUREID", std::to_string(e.FixtureId));
        Add("EVENTID", std::to_string(e.Id));
        // Tells the terminal whether the event has a draw outcome at all.
        Add("ACTIVEX", e.Draw.Id != 0 ? "1" : "0");
        Outcome("1", "1", e.Home);
        Outcome("X", "X", e.Draw);
        Outcome("2", "2", e.Away);
    }
};

// Writes every notation of each price, whatever odds type was asked for. An empty market gives
// ITEM_COUNT 0 and no records.
void PriceLines(TReply& reply, const std::vector<TLineRow>& lines) {
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(lines.size()));
    int n = 0;
    for (const TLineRow& line : lines) {
        const std::string i = "_" + std::to_string(++n);
        reply.Add("COMPID" + i, std::to_string(line.Id));
        reply.Add("RES" + i, line.Name);
        reply.Add("ODDS" + i, TOddsText::Decimal(line.Price.Cents));
        reply.Add("ODDSUK" + i, line.Price.Uk);
        reply.Add("ODDSUS" + i, line.Price.Us);
    }
}

// Sets with nothing open for bets are left out.
void FixtureSets(TFixtureQueries& fixtures, TReply& reply) {
    std::vector<TFixtureSet> sets = fixtures.Sets();
    // Removed before ITEM_COUNT is set, so the count matches the records written.
    std::erase_if(sets, [](const TFixtureSet& s) { return s.OnOffer == 0; });
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(sets.size()));
    int n = 0;
    for (const TFixtureSet& set : sets) {
        const std::string i = "_" + std::to_string(++n);
        reply.Add("LIGANUM" + i, std::to_string(set.Id));
        reply.Add("LIGANAME" + i, set.Name);
        reply.Add("FIXNUM" + i, std::to_string(set.OnOffer));
        reply.Add("EVENT_TYPE" + i, std::to_string(set.Kind));
    }
}

void MatchFixtures(TFixtureQueries& fixtures, const TFormData& form, const TCouponWords& words,
                   TReply& reply) {
    // cat is checked before oddstype, so a request wrong in both is refused for the set.
    const auto set = KnownSet(fixtures, form, reply);
    if (!set)
        return;
    const auto oddsType = OddsType(form, reply);
    if (!oddsType)
        return;
    const std::vector<TEventRow> matches = fixtures.Matches(set->Id);
    reply.Set("LigaName", set->Name);
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(matches.size()));
    TRecordWriter records{reply, *oddsType, TTextKeys::NotationLast, words};
    for (const TEventRow& e : matches)
        records.Event(e);
}

void WinnerEvents(TFixtureQueries& fixtures, const TFixtureSet& set, TReply& reply) {
    // FIXID is the event's own id, which Specials accepts as evid.
    const std::vector<TOpenEvent> events = fixtures.Winners(set.Id);
    reply.Set("LigaName", set.Name);
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(events.size()));
    int n = 0;
    for (const TOpenEvent& e : events) {
        const std::string i = "_" + std::to_string(++n);
        reply.Add("FIXNAME" + i, e.Title);
        reply.Add("FIXID" + i, std::to_string(e.Id));
        reply.Add("KICKOFFVAL" + i, KickoffValue(e.Kickoff));
    }
}

// Without evid: the winner events of the set; with it: the competitors of that event.
void Specials(TFixtureQueries& fixtures, const TFormData& form, TReply& reply) {
    const auto set = KnownSet(fixtures, form, reply);
    if (!set)
        return;
    // The presence of evid alone picks the branch; an evid that is present but not a whole number
    // is refused inside KnownEvent.
    if (!form.Has("evid")) {
        WinnerEvents(fixtures, *set, reply);
        return;
    }
    const auto event = KnownEvent(fixtures, form, set->Id, "WIN", reply);
    if (!event)
        return;
    reply.Set("LigaName", set->Name);
    reply.Set("FIXNAME", event->Title);
    // Outright competitors are names, so these lines are not passed through TCouponWords.
    PriceLines(reply, fixtures.Lines(event->Id, BetType::Outright));
}

// The correct-score or half-full market of a match is known by the match's own event id.
void MarketLines(TFixtureQueries& fixtures, const TFormData& form, int betType, const TCouponWords& words,
                 TReply& reply) {
    const auto set = KnownSet(fixtures, form, reply);
    if (!set)
        return;
    // The market hangs off the match-result event, so evid must name an open "X" event of this
    // set.
    const auto event = KnownEvent(fixtures, form, set->Id, "X", reply);
    if (!event)
        return;
    reply.Set("LigaName", set->Name);
    reply.Set("FIXNAME", event->Title);
    // Line names such as "Draw 1-1" are worded for the counter's region.
    PriceLines(reply, words.Worded(fixtures.Lines(event->Id, betType)));
}

void FixtureOffers(TFixtureQueries& fixtures, const TFormData& form, const TCouponWords& words,
                   TReply& reply) {
    // Here evid names the fixture, and the fixture's match-result event must carry the same id.
    const auto fixtureId = Number(form, "evid", reply);
    if (!fixtureId)
        return;
    const auto oddsType = OddsType(form, reply);
    if (!oddsType)
        return;
    const std::vector<TEventRow> offers = fixtures.Offers(*fixtureId);
    // Offers sorts the "X" offer first, so front() is the match result when it is open. A fixture
    // whose match result is closed or started is refused even if other offers of it remain open.
    if (offers.empty() || offers.front().Id != *fixtureId || offers.front().OfferCode != "X") {
        RefuseList(reply, ErrCode::UnknownEvent,
                   "Fixture " + std::to_string(*fixtureId) + " is not on offer.");
        return;
    }
    // CATID and LigaName come from the set of the first event.
    reply.Set("CATID", offers.front().SetId);
    reply.Set("LigaName", offers.front().SetName);
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(offers.size()));
    TRecordWriter records{reply, *oddsType, TTextKeys::NotationFirst, words};
    for (const TEventRow& e : offers)
        records.Event(e);
}

// A set of the given kind; a set of the other kind has nothing this list could show.
std::optional<TFixtureSet> KnownSetOfKind(TFixtureQueries& fixtures, const TFormData& form, int kind,
                                          TReply& reply) {
    // A refusal from KnownSet passes through as nullopt; only a found set of the other kind is
    // refused here.
    std::optional<TFixtureSet> set = KnownSet(fixtures, form, reply);
    if (set && set->Kind != kind) {
        RefuseList(reply, ErrCode::UnknownFixtureSet,
                   "Fixture set " + std::to_string(set->Id) + " has no " +
                       (kind == SetKind::Matches ? "match fixtures." : "winner events."));
        return std::nullopt;
    }
    return set;
}

// The offer codes of a print list: "0" is the match result alone, anything else a comma-separated
// list of known codes. An outright is not an offer of a match, so it is no code here either.
std::optional<std::set<std::string>> OfferCodes(TFixtureQueries& fixtures, const TFormData& form,
                                                TReply& reply) {
    const std::string text = form.Value("ot");
    if (text == "0")
        return std::set<std::string>{"X"};
    std::set<std::string> codes;
    std::size_t start = 0;
    // Each piece runs to the next comma or to the end. For "X,OU" the loop takes "X", then "OU",
    // then start becomes 5 and it stops. An empty piece is refused, so an empty ot or a trailing
    // comma as in "X," fails; repeated codes collapse in the set.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string code = text.substr(start, end - start);
        // WIN is refused before the database is asked, whatever offer_types holds.
        if (code.empty() || code == "WIN" || !fixtures.IsOfferCode(code)) {
            RefuseList(reply, ErrCode::BadOfferCodes,
                       "ot must be 0 or a comma-separated list of offer codes; \"" + code + "\" is none.");
            return std::nullopt;
        }
        codes.insert(code);
        start = end + 1;
    }
    return codes;
}

void PrintOddsList(TFixtureQueries& fixtures, const TFormData& form, const TCouponWords& words,
                   TReply& reply) {
    const auto set = KnownSetOfKind(fixtures, form, SetKind::Matches, reply);
    if (!set)
        return;
    const auto oddsType = OddsType(form, reply);
    if (!oddsType)
        return;
    const auto codes = OfferCodes(fixtures, form, reply);
    if (!codes)
        return;
    std::vector<TEventRow> offers = fixtures.SetOffers(set->Id);
    // SetOffers already leaves out WIN events; each remaining event is kept only if its offer code
    // was asked for.
    std::erase_if(offers, [&](const TEventRow& e) { return !codes->contains(e.OfferCode); });
    reply.Set("LigaName", set->Name);
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(offers.size()));
    TRecordWriter records{reply, *oddsType, TTextKeys::NotationLast, words};
    for (const TEventRow& e : offers)
        records.Event(e);
}

// One record per competitor, each carrying its event, so the terminal can start a new event block
// whenever EVENTID changes.
void PrintTwoUpList(TFixtureQueries& fixtures, const TFormData& form, TReply& reply) {
    // A set of matches has no winner events, so it is refused rather than listed empty.
    const auto set = KnownSetOfKind(fixtures, form, SetKind::Winners, reply);
    if (!set)
        return;
    // The odds type is checked here under the name "ot", while the records below carry all three
    // notations.
    if (!OddsType(form, reply, "ot"))
        return;
    reply.Set("LigaName", set->Name);
    reply.Set("ITEM_COUNT", 0);
    int n = 0;
    // n counts competitors across all events, so the ITEM_COUNT set after the loop is the number
    // of records, not of events.
    for (const TOpenEvent& e : fixtures.Winners(set->Id)) {
        const std::string kickoff = KickoffValue(e.Kickoff);
        for (const TLineRow& line : fixtures.Lines(e.Id, BetType::Outright)) {
            const std::string i = "_" + std::to_string(++n);
            reply.Add("EVENTID" + i, std::to_string(e.Id));
            reply.Add("EVENTNAME" + i, e.Title);
            reply.Add("KICKOFFVAL" + i, kickoff);
            reply.Add("COMPID" + i, std::to_string(line.Id));
            reply.Add("RESULT" + i, line.Name);
            reply.Add("ODDS" + i, TOddsText::Decimal(line.Price.Cents));
            reply.Add("ODDSUK" + i, line.Price.Uk);
            reply.Add("ODDSUS" + i, line.Price.Us);
        }
    }
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(n));
}

// The coupon asks for a market's prices as a session request, the print dialog with a plain query
// that names no session. Prices are what the public coupon page shows anyway, so the query is
// answered; a request that names a session that has ended still answers 103. Without a session
// nothing names the counter, so the lines are worded in English.
void Prices(TRequestContext& context, int betType, TReply& reply) {
    // Only a request that names a session but has none is refused; one without loginid is answered
    // without a session.
    if (context.Form().Has("loginid") && !context.Session()) {
        reply.SessionRefused();
        return;
    }
    const auto& session = context.Session();
    TFixtureQueries fixtures(context.Db());
    // Region 1 gets the English words, as every region except the German one does.
    MarketLines(fixtures, context.Form(), betType,
                session ? TCouponWords::OfTerminal(context.Db(), session->TerminalId) : TCouponWords::Of(1),
                reply);
}

// OfTerminal hands back one of TCouponWords' static objects, so the reference stays valid after
// the call.
const TCouponWords& WordsOf(TRequestContext& context, const TSession& session) {
    return TCouponWords::OfTerminal(context.Db(), session.TerminalId);
}

} // namespace

// cs and hf register through Script and receive no session, so Prices checks the session itself.
// Only offers, printlist and groupevents word their texts for the counter.
void TCouponRoutes::Register(TRouter& router) {
    router.SessionScript("leagues", [](TRequestContext& context, const TSession&, TReply& reply) {
        TFixtureQueries fixtures(context.Db());
        FixtureSets(fixtures, reply);
    });
    router.SessionScript("offers", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TFixtureQueries fixtures(context.Db());
        MatchFixtures(fixtures, context.Form(), WordsOf(context, session), reply);
    });
    router.SessionScript("specials", [](TRequestContext& context, const TSession&, TReply& reply) {
        TFixtureQueries fixtures(context.Db());
        Specials(fixtures, context.Form(), reply);
    });
    router.Script("cs", [](TRequestContext& context, TReply& reply) {
        Prices(context, BetType::CorrectScore, reply);
    });
    router.Script("hf", [](TRequestContext& context, TReply& reply) {
        Prices(context, BetType::HalfFull, reply);
    });
    router.SessionScript("printlist", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TFixtureQueries fixtures(context.Db());
        PrintOddsList(fixtures, context.Form(), WordsOf(context, session), reply);
    });
    router.SessionScript("specialsall", [](TRequestContext& context, const TSession&, TReply& reply) {
        TFixtureQueries fixtures(context.Db());
        PrintTwoUpList(fixtures, context.Form(), reply);
    });
    router.SessionScript("groupevents", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TFixtureQueries fixtures(context.Db());
        FixtureOffers(fixtures, context.Form(), WordsOf(context, session), reply);
    });
}

} // namespace kalvo_server
