/*
 * Serves the three keyboard-entry scripts by turning form fields into queries on TFixtureQueries
 * and TPrebetCodes and writing the answers as reply keys. Each script either refuses and sets
 * ITEM_COUNT to 0, or sets ITEM_COUNT and writes that many records. TOfferWriter lays out one
 * home/draw/away offer, and its key suffix separates the single-event answer from the numbered
 * pre-bet records. The pre-bet script notes the load in its own transaction, and only after at
 * least one of its offers is found open.
 */
#include "coupon/KeyEntryRoutes.h"

#include "coupon/CouponWords.h"
#include "coupon/FixtureQueries.h"
#include "coupon/OddsText.h"
#include "coupon/PrebetCodes.h"
#include "storage/Transaction.h"

#include <algorithm>
#include <cctype>

namespace kalvo_server {

namespace {

// An event code is these four match digits plus an alpha code of up to three letters, so EventCode
// takes four to seven characters.
constexpr std::size_t MatchDigits = 4;
constexpr std::size_t MaxAlphaCode = 3;
// The match offer's own letter: "0123X" is the plain match, as is "0123".
constexpr const char* MatchOfferCode = "X";

// A refused list still carries ITEM_COUNT, set to 0, so a reader that counts records finds none.
void RefuseList(TReply& reply, int code, const std::string& message) {
    reply.Refuse(code, message);
    reply.Set("ITEM_COUNT", 0);
}

// Four digits, then up to three letters; upper-cased. Empty when the text is anything else.
std::string EventCode(const std::string& text) {
    if (text.size() < MatchDigits || text.size() > MatchDigits + MaxAlphaCode)
        return {};
    std::string code;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Positions 0 to 3 must be digits and the rest letters, each upper-cased as it goes.
        // "0123x" becomes "0123X" and then, since X is the plain match letter, "0123". "0123ab"
        // stays "0123AB".
        if (i < MatchDigits ? !std::isdigit(c) : !std::isalpha(c))
            return {};
        code += static_cast<char>(std::toupper(c));
    }
    if (code.substr(MatchDigits) == MatchOfferCode)
        code.resize(MatchDigits);
    return code;
}

// The keys of one offer; suffix "" for the single event of EVENTLISTURL, "_n" for a pre-bet record.
class TOfferWriter {
public:
    TOfferWriter(TReply& reply, std::string suffix, const TCouponWords& words)
        : FReply(reply), FSuffix(std::move(suffix)), FWords(words) {}

    // Puts the offer's texts into the terminal's words, then writes its keys. BetTypeCode is the
    // letters after the four match digits, so it is empty for a plain match code.
    void Offer(const TEventRow& row) {
        const TEventRow e = FWords.Worded(row);
        Add("League", e.SetName);
        Add("Teams", e.Title);
        Add("BetTypeName", e.OfferName);
        Add("BetTypeCode", e.Code.size() > MatchDigits ? e.Code.substr(MatchDigits) : std::string());
        Add("EventID", std::to_string(e.Id));
        Add("EventGroupID", std::to_string(e.FixtureId));
        // The offer's minimum folds is the largest of its outcomes' values and is never below 1:
        // outcomes asking 0, 2 and 0 give 2.
        Add("MinFolds", std::to_string(std::max({1, e.Home.MinFolds, e.Draw.MinFolds, e.Away.MinFolds})));
        Add("KICKOFFVAL", KickoffValue(e.Kickoff));
        Add("EndBetDate", e.Kickoff);
        // Active_X is "1" only when the offer has a draw outcome.
        Add("Active_X", e.Draw.Id != 0 ? "1" : "0");
        Outcome("1", e.Home);
        Outcome("X", e.Draw);
        Outcome("2", e.Away);
    }

    void Add(const std::string& key, const std::string& value) { FReply.Add(key + FSuffix, value); }

private:
    // An absent outcome (Id 0) still gets its id and description keys, with ObjectID "0", but no
    // odds keys. The decimal text is built from the stored hundredths, while the UK and US texts
    // are the stored ones.
    void Outcome(const std::string& side, const TOutcomeRow& o) {
        Add("ObjectID_" + side, std::to_string(o.Id));
        Add("ObjDescription_" + side, o.Name);
        Add("ObjDescription2_" + side, side);
        Add("ObjDescription3_" + side, o.SelText);
        if (o.Id == 0)
            return;
        Add("Odds" + side, TOddsText::Decimal(o.Price.Cents));
        Add("Odds_UK" + side, o.Price.Uk);
        Add("Odds_US" + side, o.Price.Us);
    }

    TReply& FReply;
    std::string FSuffix;
    const TCouponWords& FWords;
};

struct TListKeys {
    const char* Code;
    const char* Description;
};

void OfferTypeList(const std::vector<TOfferType>& types, std::initializer_list<TListKeys> keys,
                   TReply& reply) {
    // Items are numbered from 1 and every key pair is written for each item, so with two pairs the
    // first type appears as both OTCODE_1 and CATOFFER_1.
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(types.size()));
    int n = 0;
    for (const TOfferType& t : types) {
        const std::string i = "_" + std::to_string(++n);
        for (const TListKeys& k : keys) {
            reply.Add(k.Code + i, t.Code);
            reply.Add(k.Description + i, t.Name);
        }
    }
}

// Without cat every offer type with its alpha code; with it the types that open events of that
// fixture set carry, for choosing what a printed list shows. The offer type form asks without cat
// before any set is chosen and reads the set keys, so that answer carries both.
void AlphaCodes(TFixtureQueries& fixtures, const TFormData& form, const TCouponWords& words, TReply& reply) {
    if (!form.Has("cat")) {
        OfferTypeList(words.Worded(fixtures.OfferTypes()), {{"OTCODE", "OTDESC"}, {"CATOFFER", "CODESC"}},
                      reply);
        return;
    }
    // A cat that is present must be a whole number naming an existing set. A set that exists but
    // has no open events gives ITEM_COUNT 0 rather than a refusal.
    const std::optional<std::int64_t> set = form.Int("cat");
    if (!set) {
        RefuseList(reply, ErrCode::BadRequest, "cat must be a whole number.");
        return;
    }
    if (!fixtures.Set(*set)) {
        RefuseList(reply, ErrCode::UnknownFixtureSet,
                   "There is no fixture set " + std::to_string(*set) + ".");
        return;
    }
    OfferTypeList(words.Worded(fixtures.OfferTypes(*set)), {{"CATOFFER", "CODESC"}}, reply);
}

void EventByCode(TFixtureQueries& fixtures, const TFormData& form, const TCouponWords& words, TReply& reply) {
    // An evcode that is not four digits followed by up to three letters is refused before any
    // query.
    const std::string code = EventCode(form.Value("evcode"));
    if (code.empty()) {
        RefuseList(reply, ErrCode::BadRequest,
                   "evcode must be a four-digit match number, optionally followed by an offer code.");
        return;
    }
    const std::optional<TEventRow> offer = fixtures.OfferByCode(code);
    if (!offer) {
        RefuseList(reply, ErrCode::UnknownEvent, "Match " + code + " is not on offer.");
        return;
    }
    reply.Set("ITEM_COUNT", 1);
    TOfferWriter(reply, "", words).Offer(*offer);
}

void PrebetEvents(TRequestContext& context, const TSession& session, TReply& reply) {
    // Normalise rejects a malformed code before the database is touched. Selections then yields
    // nothing for an unknown or expired code, and that case gets the same refusal.
    const std::string code = TPrebetCodes::Normalise(context.Form().Value("code"));
    if (code.empty()) {
        RefuseList(reply, ErrCode::BadRequest, "That is not a pre-bet code.");
        return;
    }
    TDatabase& db = context.Db();
    const auto picks = TPrebetCodes::Selections(db, code);
    if (!picks) {
        RefuseList(reply, ErrCode::UnknownPrebetCode, "Pre-bet code " + code + " is unknown or has expired.");
        return;
    }
    // Matches that have started since the code was made are left out; the rest can still be bet.
    TFixtureQueries fixtures(db);
    std::vector<std::pair<std::int64_t, TEventRow>> offers;
    // Each picked outcome is kept with its offer, in pick order, only while OfferOfOutcome still
    // finds it. Outcomes it no longer finds are dropped without a message.
    for (const std::int64_t outcome : *picks)
        if (std::optional<TEventRow> offer = fixtures.OfferOfOutcome(outcome))
            offers.emplace_back(outcome, std::move(*offer));
    if (offers.empty()) {
        RefuseList(reply, ErrCode::UnknownPrebetCode,
                   "Every match of pre-bet code " + code + " has started.");
        return;
    }
    // The load is noted only once at least one offer has been found, and it is committed in its
    // own transaction, so a refused load leaves nothing for ClaimForBet to find.
    TTransaction transaction(db);
    TPrebetCodes::RecordLoad(db, code, session.TerminalId);
    transaction.Commit();
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(offers.size()));
    const TCouponWords& words = TCouponWords::OfTerminal(db, session.TerminalId);
    int n = 0;
    for (const auto& [outcome, offer] : offers) {
        // Record n gets the suffix "_n", counting from 1. Besides the offer keys it carries the
        // event code and the outcome that was picked.
        TOfferWriter records(reply, "_" + std::to_string(++n), words);
        records.Offer(offer);
        records.Add("EventCode", offer.Code);
        records.Add("SelectedObjectID", std::to_string(outcome));
    }
}

} // namespace

void TKeyEntryRoutes::Register(TRouter& router) {
    // Each script builds its own TFixtureQueries over the request's database and words the answer
    // for the session's terminal.
    router.SessionScript("alphacodes", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TFixtureQueries fixtures(context.Db());
        AlphaCodes(fixtures, context.Form(), TCouponWords::OfTerminal(context.Db(), session.TerminalId),
                   reply);
    });
    router.SessionScript("eventlist", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TFixtureQueries fixtures(context.Db());
        EventByCode(fixtures, context.Form(), TCouponWords::OfTerminal(context.Db(), session.TerminalId),
                    reply);
    });
    router.SessionScript("prebetevents", PrebetEvents);
}

} // namespace kalvo_server
