#pragma once

#include <optional>
#include <string>

namespace kalvo_server {

// What a feed's price row makes of an offer and a selection on a match between home and away, or on a
// winner event: the outcome the coupon shows, in the form the seeded fixtures have.
struct TFeedSelection {
    std::string Offer; // the event's offer code: X (also for correct score and half/full), DC, OU, BTS, WIN
    int BetType = 1;   // 1 result or further offer, 2 outright, 3 correct score, 5 half-time/full-time
    std::string Market;
    std::string Name;
    std::string SelText;
    int OutcomeCode = 0; // 4 home side, 2 draw, 1 away side; 0 for score lines; -1 the outcome's own id

    // Empty, with why in reason, for a selection the offer does not have.
    static std::optional<TFeedSelection> OfMatch(const std::string& offer, const std::string& selection,
                                                 const std::string& home, const std::string& away,
                                                 std::string& reason);
    static TFeedSelection OfWinner(const std::string& competitor);
};

} // namespace kalvo_server
