#pragma once

#include "http/Reply.h"
#include "http/Sessions.h"

#include <cstdint>
#include <string>

namespace kalvo_server {

class TDatabase;

// Codes of GETWIN and INSPAY besides those of every script.
namespace WinCode {
inline constexpr int UnknownReceipt = 1;
inline constexpr int NotSettled = 2;
inline constexpr int Lost = 3;
inline constexpr int SharedReceipt = 4;
inline constexpr int AlreadyPaid = 5;
// The bet was cancelled at its counter: its receipt is void for payout.
inline constexpr int Cancelled = 1620;
} // namespace WinCode

// Looking up and paying out a winning bet by its receipt number. A counter sees only the bets of its
// own shop; a bet of another shop is answered as an unknown receipt, so numbers cannot be probed there.
class TWinPayouts {
public:
    static void GetWin(TDatabase& db, const TSession& session, const std::string& receipt, TReply& reply);
    // Pays in one transaction or not at all. A bet already paid is refused with PAYID 0, but for the
    // counter that paid it, whose repeat (its reply was lost) gets the first answer again.
    static void Pay(TDatabase& db, const TSession& session, const std::string& receipt, TReply& reply);
};

} // namespace kalvo_server
