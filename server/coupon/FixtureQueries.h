#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;

namespace SetKind {
inline constexpr int Matches = 1;
inline constexpr int Winners = 2;
} // namespace SetKind

namespace BetType {
inline constexpr int Result = 1;
inline constexpr int Outright = 2;
inline constexpr int CorrectScore = 3;
inline constexpr int HalfFull = 5;
} // namespace BetType

struct TFixtureSet {
    std::int64_t Id = 0;
    std::string Name;
    int Kind = SetKind::Matches;
    int OnOffer = 0; // events still open for bets
};

// A price as stored: the decimal in hundredths and the texts derived from it when it was stored,
// which are the texts PLACE takes.
struct TPrice {
    int Cents = 0;
    std::string Uk;
    std::string Us;
};

struct TOutcomeRow {
    std::int64_t Id = 0; // 0: the event has no such outcome
    std::string Name;
    std::string SelText;
    TPrice Price;
    int MinFolds = 0;
};

// One offer on a fixture with its home, draw and away outcomes.
struct TEventRow {
    std::int64_t Id = 0;
    std::int64_t FixtureId = 0;
    std::int64_t SetId = 0;
    std::string SetName;
    std::string Code;
    std::string Title;
    std::string Kickoff; // UTC "YYYY-MM-DD HH:MM:SS"
    std::string OfferCode;
    std::string OfferName;
    std::string OfferShortName;
    TOutcomeRow Home, Draw, Away;
    bool HasCorrectScore = false;
    bool HasHalfFull = false;
};

// A line of a market with a list of prices: a competitor, a correct score, a half-full result.
struct TLineRow {
    std::int64_t Id = 0;
    std::string Name;
    TPrice Price;
};

struct TOfferType {
    std::string Code;
    std::string Name;
};

// An event still open for bets.
struct TOpenEvent {
    std::int64_t Id = 0;
    std::int64_t FixtureId = 0;
    std::int64_t SetId = 0;
    std::string OfferCode;
    std::string Title;
    std::string Kickoff;
};

// A kick-off as the terminal reads it: its day count less the 2.0 it adds on reading.
std::string KickoffValue(const std::string& utc);

// What the coupon reads of fixtures. Only events still open for bets are offered: not settled or
// suspended, kick-off not passed, exactly as PLACE decides.
class TFixtureQueries {
public:
    explicit TFixtureQueries(TDatabase& db);

    std::vector<TFixtureSet> Sets();
    std::optional<TFixtureSet> Set(std::int64_t id);
    // The match-result offers of a set, by kick-off.
    std::vector<TEventRow> Matches(std::int64_t setId);
    // Every offer but the outrights of every match of a set: by kick-off, each match's offers in
    // the order of their offer types.
    std::vector<TEventRow> SetOffers(std::int64_t setId);
    // Every offer of a fixture but its outrights, the match result first.
    std::vector<TEventRow> Offers(std::int64_t fixtureId);
    std::vector<TOpenEvent> Winners(std::int64_t setId);
    // Whether an offer type of that code exists.
    bool IsOfferCode(const std::string& code);
    std::optional<TOpenEvent> OpenEvent(std::int64_t id);
    // The lines of an event for one bet type, in the order they were offered.
    std::vector<TLineRow> Lines(std::int64_t eventId, int betType);
    // The open home/draw/away offer known by its event code (match number and alpha code).
    std::optional<TEventRow> OfferByCode(const std::string& eventCode);
    // The open home/draw/away offer that an outcome belongs to.
    std::optional<TEventRow> OfferOfOutcome(std::int64_t outcomeId);
    std::vector<TOfferType> OfferTypes();
    // The offer types that open events of a set carry.
    std::vector<TOfferType> OfferTypes(std::int64_t setId);

private:
    TDatabase& FDb;
    std::string FNow;
};

} // namespace kalvo_server
