#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvo_server {

class TDatabase;

// The kinds of cash movement a drawer knows, in the order the shift report lists them.
namespace DrawerKind {
inline constexpr std::string_view Stake = "stake";
inline constexpr std::string_view WinPayout = "win payout";
inline constexpr std::string_view Deposit = "deposit";
inline constexpr std::string_view AccountPayout = "account payout";
inline constexpr std::string_view Cancellation = "cancellation";
inline constexpr std::string_view CashIn = "cash in";
inline constexpr std::string_view CashOut = "cash out";
} // namespace DrawerKind

// A counter's cash drawer. Whatever moves cash at a counter records it here inside its own
// transaction, so the drawer's expected cash is exactly what was committed; a counter without an open
// shift records nothing.
class TDrawer {
public:
    struct TKindTotal {
        std::string Kind;
        std::int64_t Count = 0;
        std::int64_t SumCents = 0;
    };

    static const std::vector<std::string_view>& Kinds();

    // The counter's open shift, through the index that allows one.
    static std::optional<std::int64_t> OpenShift(TDatabase& db, std::int64_t terminalId);
    // Cash into the drawer positive, out of it negative.
    static void Record(TDatabase& db, std::int64_t terminalId, std::string_view kind, std::int64_t referenceId,
                       std::int64_t amountCents, std::int64_t operatorId);
    // Every kind of Kinds(), with nought for a kind the shift did not see.
    static std::vector<TKindTotal> Totals(TDatabase& db, std::int64_t shiftId);
    static std::int64_t Sum(const std::vector<TKindTotal>& totals);
};

} // namespace kalvo_server
