#pragma once

#include <cstdint>

namespace kalvo_server {

class TAdminArgs;
class TDatabase;
class TRowChange;

// Stake tax, win tax and the amount win tax starts from: the same options and the same columns on a shop
// (what its counters start with) and on a counter (what it charges).
class TTaxTerms {
public:
    // Takes --stake-tax, --win-tax and --win-tax-from into row; false when none was given.
    static bool Read(TAdminArgs& args, TRowChange& row);
    // What of the shop's terms row does not set yet: a new counter starts with its shop's taxes.
    static void FillFromShop(TDatabase& db, std::int64_t shopId, TRowChange& row);
    static constexpr const char* Columns[] = {"stake_tax", "win_tax_percent", "win_tax_threshold_cents"};
};

} // namespace kalvo_server
