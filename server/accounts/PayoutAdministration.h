#pragma once

#include "logon/TraderShops.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;

// A payout request as the traders' page lists it.
struct TWaitingPayout {
    std::int64_t Id = 0;
    std::string Account;
    std::int64_t ShopId = 0;
    std::string State;
    std::int64_t AmountCents = 0;
    std::int64_t NetCents = 0;
    std::string CreatedAt;
    std::string ForcedReason;
    std::int64_t PaidTerminal = 0;
    std::string PaidAt;
};

struct TTraderAction {
    std::int64_t ShopId = 0;
    std::string At;
    std::string Trader;
    std::string Action;
    std::int64_t RequestId = 0;
    std::string StateBefore;
};

// The administration's side of account payouts. A request that ends locked (too many wrong receipt
// codes) or forced (paid at a counter without the receipt code) holds the client's money until a
// trader decides: pay confirms a forced payout, unlock lets the counter try the receipt code again,
// cancel gives the amount back to the client's balance. Each decision is one transaction with a row of
// who, when and what.
class TPayoutAdministration {
public:
    enum class TOutcome { Done, UnknownRequest, WrongState, UnknownAction };

    // Requests of shops still open, locked or forced, newest first.
    static std::vector<TWaitingPayout> Waiting(TDatabase& db, int limit, const TTraderShops& shops);
    static std::vector<TTraderAction> RecentActions(TDatabase& db, int limit, const TTraderShops& shops);
    // A request of a shop outside shops is answered as one that does not exist.
    static TOutcome Act(TDatabase& db, const std::string& trader, std::int64_t requestId,
                        const std::string& action, const TTraderShops& shops);
    // What a client reads for a request's state on the web area.
    static std::string StateForClient(const std::string& state);
};

} // namespace kalvo_server
