/*
 * Applies the rows of a fixture feed in file order, sending each kind to its own method: set rows
 * write fixture_sets, match and outright rows write events, and price rows write outcomes. Feed
 * ids are looked up and recorded through TFeedIds. A row can therefore name a set or event only
 * after an earlier row or an earlier import stored it, and a repeated row updates in place. A
 * match's further offers DC, OU and BTS become child events, made on their first price, whose
 * number is the match's number with the offer code appended. Each Import resets FSummary, which
 * counts what was added or changed.
 */
#include "feed/FixtureFeed.h"

#include "feed/FeedIds.h"
#include "feed/FeedSelection.h"
#include "base/Clock.h"
#include "betting/BetOrder.h"
#include "coupon/OddsText.h"
#include "storage/Database.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace kalvo_server {

namespace {

constexpr std::int64_t MatchKind = 1;
constexpr std::int64_t WinnerKind = 2;
constexpr std::int64_t MaxPrice = 100000; // 1000.00

// Field counts run from least to most inclusive; form fills the message, as in 'a match row is
// match,ID,SET,NUMBER,KICKOFF,HOME,AWAY'.
void Expect(const TFeedRow& row, size_t least, size_t most, const char* form) {
    if (row.Fields.size() < least || row.Fields.size() > most)
        throw TFeedError(row.Line, std::string("a ") + row.Fields[0] + " row is " + form);
}

const std::string& FeedId(const TFeedRow& row, size_t field) {
    const std::string& id = row.Fields[field];
    // Every byte must be above the space and not DEL, so ids with blanks, tabs or control
    // characters are refused.
    const bool plain = std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c != 0x7f; });
    if (id.empty() || id.size() > 40 || !plain)
        throw TFeedError(row.Line, "'" + id + "' is not a feed id (1 to 40 characters, no blanks)");
    return id;
}

std::string Text(const TFeedRow& row, size_t field, const char* what) {
    const std::string& text = row.Fields[field];
    // The limit counts bytes, so a name in multibyte UTF-8 reaches it with fewer than 100 letters.
    if (text.empty() || text.size() > 100)
        throw TFeedError(row.Line, std::string("the ") + what + " wants 1 to 100 characters");
    return text;
}

// "+DAYS HH:MM": that time (UTC) so many days after the day of the import, for sample and test feeds
// that must not go stale.
std::optional<std::string> RelativeTime(const std::string& text) {
    int days = 0;
    int hour = 0;
    int minute = 0;
    int consumed = 0;
    // %n records how many characters matched, so trailing text such as '+2 18:30x' fails; the days
    // < 0 test stops a signed count like '+-1'.
    if (std::sscanf(text.c_str(), "+%3d %2d:%2d%n", &days, &hour, &minute, &consumed) != 3 ||
        static_cast<size_t>(consumed) != text.size() || days < 0 || hour > 23 || minute > 59)
        return std::nullopt;
    constexpr std::time_t Day = 86400;
    const std::time_t now = std::chrono::system_clock::to_time_t(TClock::Current());
    // now - now % Day is midnight UTC of the import day, so importing '+2 18:30' at any hour gives
    // 18:30 two days later.
    return TClock::Format(
        std::chrono::system_clock::from_time_t(now - now % Day + days * Day + hour * 3600 + minute * 60));
}

// "YYYY-MM-DD HH:MM" or with seconds, UTC; or relative to the day of the import.
std::string Kickoff(const TFeedRow& row, size_t field) {
    std::string text = row.Fields[field];
    if (const auto relative = RelativeTime(text))
        return *relative;
    // A 16-character time gets its seconds so that it can be compared with what TClock::Format
    // writes. Because the round trip must give the text back, the kickoff returned by either
    // branch is exactly Format's output.
    if (text.size() == 16)
        text += ":00";
    const auto at = TClock::Parse(text);
    if (!at || TClock::Format(*at) != text)
        throw TFeedError(row.Line,
                         "'" + row.Fields[field] + "' is not a UTC time as YYYY-MM-DD HH:MM or +DAYS HH:MM");
    return text;
}

std::string EventNumber(const TFeedRow& row, size_t field) {
    const std::string& number = row.Fields[field];
    // Kept as text; OfferEvent appends the offer code to it for a match's further offers, so 1234
    // gives 1234DC.
    if (number.empty() || number.size() > 8 || number.find_first_not_of("0123456789") != std::string::npos)
        throw TFeedError(row.Line, "'" + number + "' is not an event number (1 to 8 digits)");
    return number;
}

// The set must already have a feed id, so within one file its set row has to come before the
// events that name it.
std::int64_t SetOf(TDatabase& db, const TFeedRow& row, size_t field, std::int64_t kind) {
    const auto id = TFeedIds::Find(db, "set", FeedId(row, field));
    if (!id)
        throw TFeedError(row.Line, "set '" + row.Fields[field] + "' is not in this feed or an earlier one");
    TStatement& q = db.Query("SELECT kind FROM fixture_sets WHERE id = ?1");
    q.Bind(1, *id);
    // A missing fixture_sets row reads as kind 0 and is refused in the same way as the other kind.
    const std::int64_t found = q.Step() ? q.Int(0) : 0;
    q.Reset();
    if (found != kind)
        throw TFeedError(row.Line, "set '" + row.Fields[field] + "' is a set of " +
                                       (found == MatchKind ? "matches" : "winner events"));
    return *id;
}

// An event number names one event open for bets: the counter types it.
void ExpectFreeNumber(TDatabase& db, const TFeedRow& row, const std::string& number, std::int64_t own) {
    // Rows with the event's own id, or with that id as their fixture_id, are left out, so updating
    // an event and its child events does not find its own number taken. own is 0 for an event not
    // yet stored, and settled events free their number.
    TStatement& q =
        db.Query("SELECT id FROM events WHERE event_code = ?1 AND status <> 'settled' AND id <> ?2"
                 " AND fixture_id <> ?2");
    q.Bind(1, number).Bind(2, own);
    const bool taken = q.Step();
    q.Reset();
    if (taken)
        throw TFeedError(row.Line, "event number " + number + " is taken by another open event");
}

// Holds the event columns that PutEvent compares and that OfferEvent copies to a child event;
// Offer is X for a match and WIN for a winner event.
struct TStoredEvent {
    std::int64_t Id = 0;
    std::int64_t Set = 0;
    std::string Code;
    std::string Title;
    std::string Kickoff;
    std::string Offer;
    bool Settled = false;
};

std::optional<TStoredEvent> StoredEvent(TDatabase& db, std::int64_t id) {
    TStatement& q = db.Query(
        "SELECT fixture_set_id, event_code, title, kickoff, offer_code, status FROM events WHERE id = ?1");
    q.Bind(1, id);
    std::optional<TStoredEvent> e;
    if (q.Step())
        e = TStoredEvent{id, q.Int(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Text(5) == "settled"};
    q.Reset();
    return e;
}

// A match or a winner event: added, or its set, number, title and time brought up to date (with the
// events of the match's further offers, which share them).
bool PutEvent(TDatabase& db, const TFeedRow& row, const std::string& feedId, TStoredEvent wanted) {
    const auto known = TFeedIds::Find(db, "event", feedId);
    // The number check runs for new and known events alike, before anything is written.
    ExpectFreeNumber(db, row, wanted.Code, known.value_or(0));
    if (!known) {
        db.Query("INSERT INTO events (fixture_set_id, event_code, title, kickoff, offer_code)"
                 " VALUES (?1, ?2, ?3, ?4, ?5)")
            .Bind(1, wanted.Set)
            .Bind(2, wanted.Code)
            .Bind(3, wanted.Title)
            .Bind(4, wanted.Kickoff)
            .Bind(5, wanted.Offer)
            .Run();
        TFeedIds::Remember(db, "event", feedId, db.LastInsertId());
        return true;
    }
    const TStoredEvent stored = *StoredEvent(db, *known);
    // A feed id keeps its kind of event: one imported as a match cannot come back as an outright,
    // nor the other way round.
    if (stored.Offer != wanted.Offer)
        throw TFeedError(row.Line, "event '" + feedId + "' was imported as a " +
                                       (stored.Offer == "WIN" ? "winner event" : "match") + " before");
    // Both a settled event and an unchanged one return false, so the row is counted neither as
    // added nor as changed, and no error is raised.
    if (stored.Settled || (stored.Set == wanted.Set && stored.Code == wanted.Code &&
                           stored.Title == wanted.Title && stored.Kickoff == wanted.Kickoff))
        return false;
    // Updates the match and all its unsettled child events together. The row whose id equals its
    // fixture_id keeps the bare number and the others get their offer code appended, so a new
    // number 5678 gives 5678 and 5678DC.
    db.Query("UPDATE events SET fixture_set_id = ?2, event_code = ?3 || CASE WHEN id = fixture_id THEN ''"
             " ELSE offer_code END, title = ?4, kickoff = ?5 WHERE fixture_id = ?1 AND status <> 'settled'")
        .Bind(1, *known)
        .Bind(2, wanted.Set)
        .Bind(3, wanted.Code)
        .Bind(4, wanted.Title)
        .Bind(5, wanted.Kickoff)
        .Run();
    return true;
}

// The event of one of a match's further offers, made with the first price of that offer.
std::int64_t OfferEvent(TDatabase& db, const TStoredEvent& match, const std::string& offer) {
    // Match result and the score-line offers, whose selections carry offer X, are priced on the
    // match's own event.
    if (offer == "X")
        return match.Id;
    TStatement& q = db.Query("SELECT id FROM events WHERE fixture_id = ?1 AND offer_code = ?2");
    q.Bind(1, match.Id).Bind(2, offer);
    if (q.Step()) {
        const std::int64_t id = q.Int(0);
        q.Reset();
        return id;
    }
    db.Query("INSERT INTO events (fixture_set_id, event_code, title, kickoff, fixture_id, offer_code)"
             " VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .Bind(1, match.Set)
        .Bind(2, match.Code + offer)
        .Bind(3, match.Title)
        .Bind(4, match.Kickoff)
        .Bind(5, match.Id)
        .Bind(6, offer)
        .Run();
    return db.LastInsertId();
}

constexpr const char* Versus = " v ";

} // namespace

std::string TFixtureFeed::TSummary::Text() const {
    const auto part = [](const char* what, const TCounts& c) {
        return std::string(what) + ": " + std::to_string(c.Added) + " added, " + std::to_string(c.Changed) +
               " changed";
    };
    return part("sets", Sets) + "; " + part("events", Events) + "; " + part("prices", Prices);
}

TFixtureFeed::TSummary TFixtureFeed::Import(const std::vector<TFeedRow>& rows) {
    // Reset on each call, so one TFixtureFeed can import several files with a fresh count each.
    FSummary = {};
    for (const TFeedRow& row : rows) {
        const std::string& kind = row.Fields[0];
        if (kind == "set")
            Set(row);
        else if (kind == "match")
            Match(row);
        else if (kind == "outright")
            Outright(row);
        else if (kind == "price")
            Price(row);
        else
            throw TFeedError(row.Line,
                             "'" + kind + "' is not a row of a fixture feed (set, match, outright, price)");
    }
    return FSummary;
}

// set,ID,KIND,ORDER,NAME
void TFixtureFeed::Set(const TFeedRow& row) {
    Expect(row, 5, 5, "set,ID,matches|outrights,ORDER,NAME");
    const std::string& feedId = FeedId(row, 1);
    const std::string& kindText = row.Fields[2];
    if (kindText != "matches" && kindText != "outrights")
        throw TFeedError(row.Line, "a set holds matches or outrights, not '" + kindText + "'");
    const std::int64_t kind = kindText == "matches" ? MatchKind : WinnerKind;
    const auto order = ParseId(row.Fields[3]);
    if (!order || *order > 999999)
        throw TFeedError(row.Line, "'" + row.Fields[3] + "' is not a sort order (1 to 999999)");
    const std::string name = Text(row, 4, "set's name");
    const auto known = TFeedIds::Find(FDb, "set", feedId);
    if (!known) {
        FDb.Query("INSERT INTO fixture_sets (name, sort_order, kind) VALUES (?1, ?2, ?3)")
            .Bind(1, name)
            .Bind(2, *order)
            .Bind(3, kind)
            .Run();
        TFeedIds::Remember(FDb, "set", feedId, FDb.LastInsertId());
        ++FSummary.Sets.Added;
        return;
    }
    TStatement& q = FDb.Query("SELECT name, sort_order, kind FROM fixture_sets WHERE id = ?1");
    q.Bind(1, *known);
    q.Step();
    const bool same = q.Text(0) == name && q.Int(1) == *order;
    // The kind is compared on its own because an update never changes it; a different kind is an
    // error, not a change.
    const bool sameKind = q.Int(2) == kind;
    q.Reset();
    if (!sameKind)
        throw TFeedError(row.Line, "set '" + feedId + "' was imported with the other kind before");
    if (same)
        return;
    FDb.Query("UPDATE fixture_sets SET name = ?2, sort_order = ?3 WHERE id = ?1")
        .Bind(1, *known)
        .Bind(2, name)
        .Bind(3, *order)
        .Run();
    ++FSummary.Sets.Changed;
}

// match,ID,SET,NUMBER,KICKOFF,HOME,AWAY
void TFixtureFeed::Match(const TFeedRow& row) {
    Expect(row, 7, 7, "match,ID,SET,NUMBER,KICKOFF,HOME,AWAY");
    const std::string home = Text(row, 5, "home side");
    const std::string away = Text(row, 6, "away side");
    // The title is split again to name the sides of the prices.
    if (home.find(Versus) != std::string::npos || away.find(Versus) != std::string::npos)
        throw TFeedError(row.Line, "a side's name may not hold \" v \"");
    // Braced initialisers run left to right, so a row with several faults reports the set first,
    // then the number, then the kickoff.
    const TStoredEvent wanted{
        0,    SetOf(FDb, row, 2, MatchKind), EventNumber(row, 3), home + Versus + away, Kickoff(row, 4), "X",
        false};
    // Looked up before PutEvent records the feed id of a new event, so a new event counts as added
    // rather than changed.
    const bool added = !TFeedIds::Find(FDb, "event", FeedId(row, 1));
    if (PutEvent(FDb, row, row.Fields[1], wanted))
        ++(added ? FSummary.Events.Added : FSummary.Events.Changed);
}

// outright,ID,SET,NUMBER,CLOSES,TITLE
void TFixtureFeed::Outright(const TFeedRow& row) {
    Expect(row, 6, 6, "outright,ID,SET,NUMBER,CLOSES,TITLE");
    const TStoredEvent wanted{0,
                              SetOf(FDb, row, 2, WinnerKind),
                              EventNumber(row, 3),
                              Text(row, 5, "title"),
                              Kickoff(row, 4),
                              "WIN",
                              false};
    const bool added = !TFeedIds::Find(FDb, "event", FeedId(row, 1));
    if (PutEvent(FDb, row, row.Fields[1], wanted))
        ++(added ? FSummary.Events.Added : FSummary.Events.Changed);
}

// price,ID,EVENT,OFFER,SELECTION,ODDS[,MINFOLDS]
void TFixtureFeed::Price(const TFeedRow& row) {
    Expect(row, 6, 7, "price,ID,EVENT,OFFER,SELECTION,ODDS[,MIN FOLDS]");
    const std::string& feedId = FeedId(row, 1);
    // Feed event ids lead only to matches and winner events, because child events are never given
    // one; the price's offer then picks the child event.
    const auto eventId = TFeedIds::Find(FDb, "event", FeedId(row, 2));
    if (!eventId)
        throw TFeedError(row.Line, "event '" + row.Fields[2] + "' is not in this feed or an earlier one");
    const TStoredEvent event = *StoredEvent(FDb, *eventId);
    const auto price = ParseAmountCents(row.Fields[5]);
    // Odds are compared in hundredths: 1.85 passes as 185, 1.00 as 100 fails, and MaxPrice allows
    // up to 1000.00.
    if (!price || *price <= 100 || *price > MaxPrice)
        throw TFeedError(row.Line, "'" + row.Fields[5] + "' is not decimal odds above 1.00 such as 1.85");
    std::int64_t minFolds = 1;
    if (row.Fields.size() == 7) {
        const auto folds = ParseId(row.Fields[6]);
        if (!folds || *folds > 30)
            throw TFeedError(row.Line, "'" + row.Fields[6] + "' is not a number of folds from 1 to 30");
        minFolds = *folds;
    }
    std::optional<TFeedSelection> selection;
    std::string reason;
    if (event.Offer == "WIN") {
        if (row.Fields[3] != "WIN")
            throw TFeedError(row.Line, "a winner event has the offer WIN only");
        selection = TFeedSelection::OfWinner(Text(row, 4, "competitor"));
    } else {
        const size_t versus = event.Title.find(Versus);
        // Match rows forbid ' v ' in side names, so the first ' v ' in the title is the join;
        // 'Lions v Bears' gives Lions and Bears, and the 3 skips the separator.
        selection = TFeedSelection::OfMatch(row.Fields[3], row.Fields[4], event.Title.substr(0, versus),
                                            event.Title.substr(versus + 3), reason);
        if (!selection)
            throw TFeedError(row.Line, reason);
    }
    // An event with its result keeps the prices its bets were settled by.
    if (event.Settled)
        return;
    const std::int64_t target = OfferEvent(FDb, event, selection->Offer);
    // A child event settles on its own, so it is checked separately from the match.
    if (target != event.Id && StoredEvent(FDb, target)->Settled)
        return;
    const auto known = TFeedIds::Find(FDb, "price", feedId);
    TStatement& same =
        FDb.Query("SELECT id, price, min_folds FROM outcomes WHERE event_id = ?1 AND bet_type = ?2"
                  " AND name = ?3");
    same.Bind(1, target).Bind(2, selection->BetType).Bind(3, selection->Name);
    const bool exists = same.Step();
    const std::int64_t existing = exists ? same.Int(0) : 0;
    const bool unchanged = exists && same.Int(1) == *price && same.Int(2) == minFolds;
    same.Reset();
    // The price id and the selection must agree both ways. A known id must name the outcome
    // already stored under this event, bet type and name, and an unknown id may not take a
    // selection that another id already priced.
    if (known && existing != *known)
        throw TFeedError(row.Line, "price '" + feedId + "' was for another selection before");
    if (!known && exists)
        throw TFeedError(row.Line, "this selection has a price of another id already");
    // The value fits in int because it is at most MaxPrice; the UK and US odds forms are computed
    // from it.
    const int cents = static_cast<int>(*price);
    if (known) {
        if (unchanged)
            return;
        FDb.Query(
               "UPDATE outcomes SET price = ?2, price_uk = ?3, price_us = ?4, min_folds = ?5 WHERE id = ?1")
            .Bind(1, *known)
            .Bind(2, *price)
            .Bind(3, TOddsText::Uk(cents))
            .Bind(4, TOddsText::Us(cents))
            .Bind(5, minFolds)
            .Run();
        ++FSummary.Prices.Changed;
        return;
    }
    // A winner outcome goes in with code 0 from std::max and gets its own id as its code just
    // below, once the insert has made that id.
    FDb.Query(
           "INSERT INTO outcomes (event_id, bet_type, market, name, outcome_code, price, price_uk, price_us,"
           " min_folds, sel_text) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
        .Bind(1, target)
        .Bind(2, selection->BetType)
        .Bind(3, selection->Market)
        .Bind(4, selection->Name)
        .Bind(5, std::max(selection->OutcomeCode, 0))
        .Bind(6, *price)
        .Bind(7, TOddsText::Uk(cents))
        .Bind(8, TOddsText::Us(cents))
        .Bind(9, minFolds)
        .Bind(10, selection->SelText)
        .Run();
    const std::int64_t id = FDb.LastInsertId();
    // A competitor is named by its own id when it is backed.
    if (selection->OutcomeCode < 0)
        FDb.Query("UPDATE outcomes SET outcome_code = id WHERE id = ?1").Bind(1, id).Run();
    TFeedIds::Remember(FDb, "price", feedId, id);
    ++FSummary.Prices.Added;
}

} // namespace kalvo_server
