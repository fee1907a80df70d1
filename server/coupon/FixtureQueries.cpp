/*
 * Reads fixture sets, events and outcomes from the database for the coupon. The constructor fixes
 * FNow once and every query binds it, so all lists built through one object agree on which events
 * are still open. Offer lists share EventSelect, which returns one row per event holding its three
 * match-result outcomes at fixed column positions that ReadEvent and ReadOutcome read. Lookups of
 * a single row Reset their statement after one Step; lists step through to the end.
 */
#include "coupon/FixtureQueries.h"

#include "base/Clock.h"
#include "storage/Database.h"

#include <cstdio>
#include <ctime>

namespace kalvo_server {

namespace {

// An event is open only if its status is 'open' and its kickoff is after the bound instant. Every
// query that uses this binds FNow as parameter 2.
constexpr const char* OpenNow = "e.status = 'open' AND e.kickoff > ?2";

// The offer and its three outcomes in one row, so a set of thousands of matches is one query.
constexpr const char* EventSelect =
    "SELECT e.id, e.fixture_id, e.fixture_set_id, s.name, e.event_code, e.title, e.kickoff, t.code, t.name,"
    " t.short_name,"
    " h.id, h.name, h.sel_text, h.price, h.price_uk, h.price_us, h.min_folds,"
    " d.id, d.name, d.sel_text, d.price, d.price_uk, d.price_us, d.min_folds,"
    " a.id, a.name, a.sel_text, a.price, a.price_uk, a.price_us, a.min_folds,"
    " EXISTS (SELECT 1 FROM outcomes c WHERE c.event_id = e.id AND c.bet_type = 3),"
    " EXISTS (SELECT 1 FROM outcomes c WHERE c.event_id = e.id AND c.bet_type = 5)"
    " FROM events e JOIN fixture_sets s ON s.id = e.fixture_set_id"
    " JOIN offer_types t ON t.code = e.offer_code"
    " LEFT JOIN outcomes h ON h.event_id = e.id AND h.bet_type = 1 AND h.outcome_code = 4"
    " LEFT JOIN outcomes d ON d.event_id = e.id AND d.bet_type = 1 AND d.outcome_code = 2"
    " LEFT JOIN outcomes a ON a.event_id = e.id AND a.bet_type = 1 AND a.outcome_code = 1";

// The price in cents, then the UK and US texts, in three adjacent columns.
TPrice ReadPrice(const TStatement& q, int column) {
    return {static_cast<int>(q.Int(column)), q.Text(column + 1), q.Text(column + 2)};
}

// Each outcome spans seven columns: id, name, selection text, three price columns and min_folds,
// so they start at 10, 17 and 24. A NULL id means the LEFT JOIN found no such outcome, and the row
// stays default-constructed.
TOutcomeRow ReadOutcome(const TStatement& q, int column) {
    TOutcomeRow o;
    if (q.IsNull(column))
        return o;
    o.Id = q.Int(column);
    o.Name = q.Text(column + 1);
    o.SelText = q.Text(column + 2);
    o.Price = ReadPrice(q, column + 3);
    o.MinFolds = static_cast<int>(q.Int(column + 6));
    return o;
}

TEventRow ReadEvent(const TStatement& q) {
    TEventRow e;
    e.Id = q.Int(0);
    e.FixtureId = q.Int(1);
    e.SetId = q.Int(2);
    e.SetName = q.Text(3);
    e.Code = q.Text(4);
    e.Title = q.Text(5);
    e.Kickoff = q.Text(6);
    e.OfferCode = q.Text(7);
    e.OfferName = q.Text(8);
    e.OfferShortName = q.Text(9);
    e.Home = ReadOutcome(q, 10);
    e.Draw = ReadOutcome(q, 17);
    e.Away = ReadOutcome(q, 24);
    // Columns 31 and 32 are EXISTS tests for outcomes of bet types 3 and 5, read as the
    // correct-score and half-full flags.
    e.HasCorrectScore = q.Int(31) != 0;
    e.HasHalfFull = q.Int(32) != 0;
    return e;
}

std::vector<TEventRow> ReadEvents(TStatement& q) {
    std::vector<TEventRow> rows;
    while (q.Step())
        rows.push_back(ReadEvent(q));
    return rows;
}

} // namespace

// The terminal's day count (days since 30 December 1899) less the 2.0 it adds on reading. Rounded up
// at the tenth decimal, so a reader that cuts off the fraction of a second still sees the right one.
std::string KickoffValue(const std::string& utc) {
    // Expects "YYYY-MM-DD HH:MM:SS". Text that does not yield all six numbers gives "0", and
    // timegm reads the fields as UTC.
    std::tm tm{};
    if (std::sscanf(utc.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) != 6)
        return "0";
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const long long seconds = static_cast<long long>(timegm(&tm));
    // 25567 is the 25569 days from 30 December 1899 to 1 January 1970, less the 2.0. Midnight of 1
    // January 1970 gives "25567.0000000000".
    const long long days = seconds / 86400 + 25567;
    // The time of day as ten decimals of a day, rounded up. One second past midnight is 1e10/86400
    // = 115740.74, written as 0000115741; noon comes out as exactly 5000000000.
    const long long fraction = ((seconds % 86400) * 10000000000LL + 86399) / 86400;
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%010lld", days, fraction);
    return text;
}

// FNow is taken once here, so all of one object's queries share a single cut-off.
TFixtureQueries::TFixtureQueries(TDatabase& db) : FDb(db), FNow(TClock::Now()) {}

std::vector<TFixtureSet> TFixtureQueries::Sets() {
    // OnOffer counts a set's open events of its own kind: 'WIN' events for kind 2 and match-result
    // 'X' events otherwise. This query binds the instant as ?1 instead of using OpenNow.
    TStatement& q =
        FDb.Query("SELECT s.id, s.name, s.kind, (SELECT COUNT(*) FROM events e WHERE e.fixture_set_id = s.id"
                  " AND e.offer_code = CASE s.kind WHEN 2 THEN 'WIN' ELSE 'X' END AND e.status = 'open'"
                  " AND e.kickoff > ?1) FROM fixture_sets s ORDER BY s.sort_order, s.id");
    q.Bind(1, FNow);
    std::vector<TFixtureSet> sets;
    while (q.Step())
        sets.push_back({q.Int(0), q.Text(1), static_cast<int>(q.Int(2)), static_cast<int>(q.Int(3))});
    return sets;
}

std::optional<TFixtureSet> TFixtureQueries::Set(std::int64_t id) {
    TStatement& q = FDb.Query("SELECT name, kind FROM fixture_sets WHERE id = ?1");
    q.Bind(1, id);
    std::optional<TFixtureSet> set;
    // OnOffer is left at 0; only Sets counts events.
    if (q.Step())
        set = TFixtureSet{id, q.Text(0), static_cast<int>(q.Int(1)), 0};
    q.Reset();
    return set;
}

std::vector<TEventRow> TFixtureQueries::Matches(std::int64_t setId) {
    // Only match-result events, ordered by kickoff and then by event code.
    TStatement& q =
        FDb.Query(std::string(EventSelect) + " WHERE e.fixture_set_id = ?1 AND e.offer_code = 'X' AND " +
                  OpenNow + " ORDER BY e.kickoff, e.event_code, e.id");
    q.Bind(1, setId).Bind(2, FNow);
    return ReadEvents(q);
}

std::vector<TEventRow> TFixtureQueries::SetOffers(std::int64_t setId) {
    // Every offer except WIN, grouped by kickoff and fixture, with a fixture's offers in
    // offer-type order.
    TStatement& q =
        FDb.Query(std::string(EventSelect) + " WHERE e.fixture_set_id = ?1 AND e.offer_code <> 'WIN' AND " +
                  OpenNow + " ORDER BY e.kickoff, e.fixture_id, t.sort_order, e.id");
    q.Bind(1, setId).Bind(2, FNow);
    return ReadEvents(q);
}

bool TFixtureQueries::IsOfferCode(const std::string& code) {
    TStatement& q = FDb.Query("SELECT 1 FROM offer_types WHERE code = ?1");
    q.Bind(1, code);
    const bool known = q.Step();
    q.Reset();
    return known;
}

std::vector<TEventRow> TFixtureQueries::Offers(std::int64_t fixtureId) {
    // Sorting by the comparison puts the "X" offer first, since false sorts before true;
    // FixtureOffers relies on this.
    TStatement& q =
        FDb.Query(std::string(EventSelect) + " WHERE e.fixture_id = ?1 AND e.offer_code <> 'WIN' AND " +
                  OpenNow + " ORDER BY e.offer_code <> 'X', t.sort_order, e.id");
    q.Bind(1, fixtureId).Bind(2, FNow);
    return ReadEvents(q);
}

std::vector<TOpenEvent> TFixtureQueries::Winners(std::int64_t setId) {
    TStatement& q =
        FDb.Query(std::string("SELECT e.id, e.fixture_id, e.fixture_set_id, e.offer_code, e.title, "
                              "e.kickoff FROM events e WHERE e.fixture_set_id = ?1"
                              " AND e.offer_code = 'WIN' AND ") +
                  OpenNow + " ORDER BY e.kickoff, e.id");
    q.Bind(1, setId).Bind(2, FNow);
    std::vector<TOpenEvent> events;
    while (q.Step())
        events.push_back({q.Int(0), q.Int(1), q.Int(2), q.Text(3), q.Text(4), q.Text(5)});
    return events;
}

std::optional<TOpenEvent> TFixtureQueries::OpenEvent(std::int64_t id) {
    // A closed or started event gives nullopt, just as an unknown id does.
    TStatement& q =
        FDb.Query(std::string("SELECT e.id, e.fixture_id, e.fixture_set_id, e.offer_code, e.title, "
                              "e.kickoff FROM events e WHERE e.id = ?1 AND ") +
                  OpenNow);
    q.Bind(1, id).Bind(2, FNow);
    std::optional<TOpenEvent> event;
    if (q.Step())
        event = TOpenEvent{q.Int(0), q.Int(1), q.Int(2), q.Text(3), q.Text(4), q.Text(5)};
    q.Reset();
    return event;
}

std::vector<TLineRow> TFixtureQueries::Lines(std::int64_t eventId, int betType) {
    // Not limited to open events, so callers check the event first; lines come in id order.
    TStatement& q = FDb.Query("SELECT id, name, price, price_uk, price_us FROM outcomes"
                              " WHERE event_id = ?1 AND bet_type = ?2 ORDER BY id");
    q.Bind(1, eventId).Bind(2, betType);
    std::vector<TLineRow> lines;
    while (q.Step())
        lines.push_back({q.Int(0), q.Text(1), ReadPrice(q, 2)});
    return lines;
}

std::optional<TEventRow> TFixtureQueries::OfferByCode(const std::string& eventCode) {
    // Only offers that have a home outcome count; among several offers with the code, the one with
    // the lowest id is returned.
    TStatement& q =
        FDb.Query(std::string(EventSelect) + " WHERE e.event_code = ?1 AND e.offer_code <> 'WIN'" +
                  " AND h.id IS NOT NULL AND " + OpenNow + " ORDER BY e.id LIMIT 1");
    q.Bind(1, eventCode).Bind(2, FNow);
    std::vector<TEventRow> rows = ReadEvents(q);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::optional<TEventRow> TFixtureQueries::OfferOfOutcome(std::int64_t outcomeId) {
    // The outcome must be of bet type 1. An unknown outcome id makes the subquery NULL, so the
    // result is empty.
    TStatement& q = FDb.Query(std::string(EventSelect) +
                              " WHERE e.id = (SELECT event_id FROM outcomes WHERE id = ?1 AND bet_type = 1)"
                              " AND e.offer_code <> 'WIN' AND " +
                              OpenNow);
    q.Bind(1, outcomeId).Bind(2, FNow);
    std::vector<TEventRow> rows = ReadEvents(q);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::vector<TOfferType> TFixtureQueries::OfferTypes() {
    TStatement& q = FDb.Query("SELECT code, name FROM offer_types ORDER BY sort_order, code");
    std::vector<TOfferType> types;
    while (q.Step())
        types.push_back({q.Text(0), q.Text(1)});
    return types;
}

std::vector<TOfferType> TFixtureQueries::OfferTypes(std::int64_t setId) {
    // Only offer types with at least one open event in the set are returned, WIN included.
    TStatement& q =
        FDb.Query(std::string("SELECT t.code, t.name FROM offer_types t WHERE EXISTS (SELECT 1 "
                              "FROM events e WHERE e.fixture_set_id = ?1 AND e.offer_code = t.code"
                              " AND ") +
                  OpenNow + ") ORDER BY t.sort_order, t.code");
    q.Bind(1, setId).Bind(2, FNow);
    std::vector<TOfferType> types;
    while (q.Step())
        types.push_back({q.Text(0), q.Text(1)});
    return types;
}

} // namespace kalvo_server
