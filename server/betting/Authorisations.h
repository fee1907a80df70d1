#pragma once

#include "http/FormData.h"
#include "http/Reply.h"
#include "http/Sessions.h"
#include "logon/TraderShops.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;
class TTextTable;

// Stakes above a terminal's limit waiting for a trader (ZRTAUTHURL). A refusal only offers
// authorisation (1); the terminal's first poll opens the request, which then waits (2), is with a
// trader once one has taken it on the admin page (3), and is refused (9), authorised for a lower amount (11)
// or authorised (12). The terminal polls it; command 15 places the authorised bet once the terminal has
// been answered with 11 or 12, command 14 withdraws a request that has not been placed. Offers and
// requests nobody answers within RequestLifetime end refused.
class TAuthorisations {
public:
    static constexpr int Offered = 1;
    static constexpr int Waiting = 2;
    static constexpr int WithTrader = 3;
    static constexpr int Refused = 9;
    static constexpr int AuthorisedAmount = 11;
    static constexpr int Authorised = 12;
    static constexpr int Withdrawn = 13;
    static constexpr int CommandWithdraw = 14;
    static constexpr int CommandPlace = 15;
    static constexpr std::chrono::minutes RequestLifetime{10};

    // autoSeconds >= 0: a request still undecided that long after the terminal asked is decided by the
    // rule: stakes up to twice the allowed one in full, larger ones for twice the allowed stake.
    static void Poll(TDatabase& db, const TTextTable& texts, const TSession& session, const TFormData& form,
                     int autoSeconds, TReply& reply);

    enum class TDecision { Take, Accept, AcceptLower, Refuse };
    // A trader's decision (taking a waiting request only tells the terminal that someone is on it);
    // empty when taken, else why not. A request of a shop outside shops is answered as one that does
    // not exist.
    static std::string Decide(TDatabase& db, std::int64_t id, TDecision decision, std::int64_t amountCents,
                              const std::string& trader, const TTraderShops& shops);

    struct TOpenRequest {
        std::int64_t Id = 0;
        std::int64_t TerminalId = 0;
        std::string CreatedAt;
        std::int64_t RequestedCents = 0;
        std::int64_t AllowedCents = 0;
        int RefusalCode = 0;
        int Status = 0;
    };
    // The requests waiting for a decision, oldest first.
    static std::vector<TOpenRequest> ListOpen(TDatabase& db);
};

} // namespace kalvo_server
