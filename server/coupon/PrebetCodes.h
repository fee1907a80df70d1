#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kalvo_server {

class TDatabase;

// Coupons that customers make at home and the counter loads by a short code. A code is made of
// letters and digits that cannot be mistaken for one another when read out or typed (no O/0, I/1/L,
// S/5, Z/2, B/8) and lasts a set number of hours.
class TPrebetCodes {
public:
    static constexpr std::size_t CodeLength = 6;
    static constexpr const char* Alphabet = "ACDEFHJKMNPRTWXY34679";
    static constexpr std::size_t MaxSelections = 20;

    // Why picks make no code; the page words it in its shop's language.
    struct TRefusal {
        enum class TReason { NoPicks, TooManyPicks, NotOnOffer, TwoOfOneMatch };
        TReason Reason;
        // The outcome not on offer, or the title of the match picked twice.
        std::string Subject;
    };

    // Stores the picked outcomes under a fresh code; every outcome must belong to a home/draw/away
    // offer still open for bets, one per fixture. Codes that have expired are deleted on the way.
    // Runs in the caller's transaction.
    static std::variant<std::string, TRefusal>
    Create(TDatabase& db, const std::vector<std::int64_t>& outcomeIds, int lifetimeHours);
    // What Create would refuse of these picks, without making a code: a page that carries picks from
    // screen to screen holds them to the same rules on the way.
    static std::optional<TRefusal> Check(TDatabase& db, const std::vector<std::int64_t>& outcomeIds);
    // The outcomes stored under a live code, in the order they were picked; nothing for an unknown,
    // malformed or expired code.
    static std::optional<std::vector<std::int64_t>> Selections(TDatabase& db, const std::string& code);
    static std::optional<std::string> Expiry(TDatabase& db, const std::string& code);
    // Notes that a terminal loaded the code onto its coupon.
    static void RecordLoad(TDatabase& db, const std::string& code, std::int64_t terminalId);
    // The live code this terminal loaded last that holds every placed outcome; it is
    // used up by the bet, so a later bet of the terminal claims it only when it is loaded again.
    static std::string ClaimForBet(TDatabase& db, std::int64_t terminalId,
                                   const std::vector<std::int64_t>& placedOutcomeIds);
    // Upper case, surrounding blanks dropped; empty when it cannot be a code.
    static std::string Normalise(const std::string& text);
};

} // namespace kalvo_server
