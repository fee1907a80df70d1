#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace kalvo_server {

class TDatabase;

// A shop's week of fixtures for the coupon: football, basketball, tennis and ice hockey leagues with
// invented sides, kick-offs over the coming days counted from the day of seeding (so the demo never
// goes stale), matches with and without a draw, minimum accumulators of 1 to 3, correct-score and
// half-full lines and further offers on some matches, two sets of outrights and the specials set, and
// one set of 2,000 matches for the performance check. The same day always gives the same data.
class TFixtureSeeder {
public:
    static constexpr int NorthernPremierSetId = 11;
    static constexpr int BasketballSetId = 13;
    static constexpr int LargeSetId = 16;
    static constexpr int LargeSetSize = 2000;
    static constexpr int FootballOutrightsSetId = 21;
    static constexpr int OtherOutrightsSetId = 22;
    static constexpr int SpecialsSetId = 999999;
    // The "any other score" line carries this id, which the terminal names by a text of its own. Only
    // one market carries it: an outcome id names one outcome.
    static constexpr std::int64_t AnyOtherScoreId = 999999;

    // Runs inside the caller's transaction; kick-offs count from the UTC day of `now`.
    static void Seed(TDatabase& db, std::time_t now);
    // One more set of `size` matches made like the large set's, with event codes from firstCode on; for
    // measuring how the coupon's costs grow with the size of a set.
    static void AddMatchSet(TDatabase& db, std::time_t now, int setId, const std::string& name, int size,
                            int firstCode);
};

} // namespace kalvo_server
