#pragma once

#include "seed/Seeder.h"

namespace kalvo_server {

class TDatabase;

// The demo fixtures bets are placed on (two fixture sets of matches with home/draw/away prices,
// kick-offs from a few hours ahead, one accumulator-only match and one match already under way) and
// the demo trader who decides authorisations on the admin page.
class TBettingSeeder {
public:
    static constexpr const char* TraderName = "trader";
    static constexpr const char* TraderPassword = "trader1234";
    // Ids the demo and the tests rely on: event n has the outcomes 10n+1 (home), 10n+2 (draw) and
    // 10n+3 (away).
    static constexpr int FirstEventId = 101;
    static constexpr int EventCount = 10;
    static constexpr int AccumulatorOnlyEventId = 109;
    static constexpr int StartedEventId = 110;

    // Runs inside the caller's transaction.
    static void Seed(TDatabase& db, const TSeedOptions& options);
    static std::string UkText(int price);
    static std::string UsText(int price);
};

} // namespace kalvo_server
