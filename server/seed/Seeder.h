#pragma once

#include "base/PasswordHash.h"

#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;

struct TSeedOptions {
    std::string Date;     // "YYYY-MM-DD"; today (UTC) when empty
    std::string Password; // one password for every demo operator; each has its own when empty
    int PasswordIterations = TPasswordHash::DefaultIterations;
    // The demo shop's bets that are settled already (won, lost, paid, void, one still open).
    bool SettledBets = true;
    // The demo shop's client accounts with their balances and one payout waiting.
    bool ClientAccounts = true;
};

struct TDemoCredential {
    std::string UserName;
    std::string Password;
    std::string Where; // shop and terminal, for the printed list
};

// The demo data: regions, shops, terminals with their parameters, and operators. The same date
// always gives the same data (apart from password salts, which stay random).
class TSeeder {
public:
    // Seeds an empty database in one transaction; a database that has operators already is left
    // alone. Returns the demo credentials either way.
    static std::vector<TDemoCredential> Seed(TDatabase& db, const TSeedOptions& options = {});
    static bool IsSeeded(TDatabase& db);
    static void AddOperator(TDatabase& db, const std::string& userName, const std::string& password,
                            long terminalId, int iterations);
    static std::vector<TDemoCredential> Credentials(const TSeedOptions& options);
};

} // namespace kalvo_server
