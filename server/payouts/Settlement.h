#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;

// Results of events and what they make of the bets. Every call runs inside the caller's transaction.
class TSettlement {
public:
    struct TOutcome {
        std::int64_t Id = 0;
        std::string Name;
    };
    struct TUnsettledEvent {
        std::int64_t Id = 0;
        std::string Code;
        std::string Title;
        std::string Kickoff;
        std::vector<TOutcome> Outcomes;
    };

    // Events whose kick-off is past and that have no result yet, earliest first.
    static std::vector<TUnsettledEvent> AwaitingResults(TDatabase& db);

    // The named outcomes of the event won and its others lost; with voided, every outcome is void.
    // Settles every open bet that this result completes. Empty on success, else why nothing was written.
    static std::string SetResult(TDatabase& db, std::int64_t eventId, const std::vector<std::int64_t>& won,
                                 bool voided);

    // Draws one winning outcome for every event awaiting its result (the demo's stand-in for a trader).
    static int AutoSettle(TDatabase& db, std::mt19937_64& random);

    // Settles one open bet when every selection has its result; a bet with a selection that lost is
    // lost at once.
    static void SettleBet(TDatabase& db, std::int64_t betId);
};

} // namespace kalvo_server
