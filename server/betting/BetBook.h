#pragma once

#include "betting/BetFigures.h"
#include "betting/BetOrder.h"
#include "http/Reply.h"
#include "http/Sessions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kalvo_server {

class TCommitGroup;
class TDatabase;
class TTextTable;

// Refusal codes of PLACE and ZRTAUTHURL besides those of BetOrder.h.
namespace BetCode {
inline constexpr int UnknownSelection = -3503;
inline constexpr int EventClosed = -3504;
inline constexpr int PriceChanged = -3505;
inline constexpr int TooFewSelections = -3507;
inline constexpr int RepeatedRnd = -3509;
inline constexpr int UnknownAuthorisation = -3510;
inline constexpr int SameMatchTwice = -3511;
inline constexpr int StakeAboveLimit = -3516;
inline constexpr int WinAboveLimit = -3522;
inline constexpr int BelowMinimumStake = -3523;
} // namespace BetCode

// What a terminal may take.
struct TTerminalTerms {
    std::int64_t MinStakeCents = 0;
    std::int64_t MaxStakeCents = 0;
    std::int64_t MaxWinCents = 0;
    bool AuthorizeEnabled = false;
    TBetTerms Bet;
    // The tz database name of the counter's shop.
    std::string TimeZone;
    // The region of the counter's shop: the language its receipts are worded in.
    int Region = 1;
};

// A selection of an order as the fixtures have it.
struct TPricedSelection {
    TOrderSelection Order;
    std::string EventCode;
    std::string Title;
    std::string Name;
    double Price = 0.0;
};

// The bets: checking a PLACE request against the fixtures and the terminal's limits, placing it with
// its selections in one transaction, and recognising a request sent again.
class TBetBook {
public:
    // Places in the next group of writes committed together, running it on db when its turn comes.
    // Receipt captions are worded from texts, in the language of the counter's region.
    static void Place(TDatabase& db, TCommitGroup& commits, const TTextTable& texts, const TSession& session,
                      const TFormData& form, TReply& reply);
    // Checks an order not seen before against the fixtures and the terminal's limits and places it,
    // inside the caller's transaction. A refusal is set on the reply, or the placed bet's receipt
    // figures; over a limit, a trader's authorisation is offered only when offerAuthorisation allows
    // it. betId is the placed bet or 0.
    // Returns whether anything was written, i.e. whether the caller must commit.
    static bool PlaceNew(TDatabase& db, const TTextTable& texts, const TSession& session,
                         const TPlaceOrder& order, bool offerAuthorisation, TReply& reply,
                         std::int64_t& betId);

    // Places an order a trader authorised, for the authorised stake, when every price is still the one
    // asked, every event open and the stake no lower than the counter's minimum. Runs inside the
    // caller's transaction. The bet keeps the order's RND and fingerprint, so the
    // original request sent again is answered with this bet. Returns the bet id, or why it cannot be placed.
    static std::variant<std::int64_t, TOrderError> PlaceAuthorised(TDatabase& db, const TTextTable& texts,
                                                                   const TSession& session, TPlaceOrder order,
                                                                   std::int64_t stakeCents,
                                                                   std::int64_t authorisationId);
    // Sets the receipt figures of a placed bet on a reply, exactly as its placing answered them.
    static void ReplayBet(TDatabase& db, std::int64_t betId, TReply& reply);

    static std::optional<TTerminalTerms> Terms(TDatabase& db, std::int64_t terminalId);
    // The tax and bonus terms a bet was placed under.
    static std::optional<TBetTerms> PlacedTerms(TDatabase& db, std::int64_t betId);
    // The tz database name of the terminal's shop; receipts and kick-offs are shown in its time.
    static std::string ShopTimeZone(TDatabase& db, std::int64_t terminalId);

private:
    static std::variant<std::vector<TPricedSelection>, TOrderError>
    CheckSelections(TDatabase& db, const TPlaceOrder& order, bool checkPrices);
    struct TPlaced {
        std::int64_t Id = 0;
        // The receipt figures as stored with the bet.
        std::string Reply;
    };
    static TPlaced Insert(TDatabase& db, const TTextTable& texts, const TSession& session,
                          const TPlaceOrder& order, const std::string& fingerprint,
                          const std::vector<TPricedSelection>& selections, const TBetFigures& figures,
                          const TTerminalTerms& terms, double totalOdds,
                          std::optional<std::int64_t> authorisationId);
};

} // namespace kalvo_server
