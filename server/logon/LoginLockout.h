#pragma once

#include <string>
#include <string_view>

namespace kalvo_server {

class TDatabase;

// Wrong passwords in a row per user name, one count for each log-in (client, trader, terminal). A name
// that names nobody is counted and locked like any other, so the answers never tell which names exist.
// A try is counted before its password is checked, in one transaction with the look at the lock, so
// guesses sent side by side count as many as guesses sent one after another.
class TLoginLockout {
public:
    static constexpr int MaxFailed = 5;
    static constexpr int LockMinutes = 15;
    // A count untouched this long is forgotten.
    static constexpr int ForgetHours = 24;

    static constexpr std::string_view Client = "client";
    static constexpr std::string_view Trader = "trader";
    static constexpr std::string_view Operator = "operator";

    // Counts a try of name in area; false (nothing counted) while the name is locked. The try that
    // makes MaxFailed locks the name before its own password is checked.
    static bool Reserve(TDatabase& db, std::string_view area, const std::string& name);
    // A right password puts the count back; inside the caller's transaction.
    static void Right(TDatabase& db, std::string_view area, const std::string& name);
};

} // namespace kalvo_server
