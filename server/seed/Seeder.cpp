/*
 * Builds the demo installation from the constant tables below. Seed first derives the credential
 * list. Only when no operator exists does it write the seed date, regions, shops, terminals (with
 * their features, fold minimums and parameters) and operators in one transaction, then hand on to
 * the betting, fixture, settled-bet and account seeders and import the sample feed. Ids are tied
 * to positions: Credentials looks terminals and shops up by id minus one, and Seed pairs each
 * credential with the operator at the same index.
 */
#include "seed/Seeder.h"

#include "seed/AccountSeeder.h"
#include "seed/BettingSeeder.h"
#include "base/Clock.h"
#include "betting/ParamRoutes.h"
#include "base/Resources.h"
#include "feed/FeedCsv.h"
#include "feed/FixtureFeed.h"
#include "storage/Database.h"
#include "seed/FixtureSeeder.h"
#include "seed/SettledBetSeeder.h"
#include "storage/Transaction.h"

#include <ctime>
#include <functional>

namespace kalvo_server {

namespace {

struct TShopSeed {
    int Id;
    const char* Name;
    const char* Currency;
    const char* ReceiptHeader;
    int Region;
    bool EuMember;
    const char* TimeZone;
    const char* Country;
};

struct TTerminalSeed {
    int Id;
    int Shop;
    const char* Name;
    bool Activated;
    int MaxFolds;
    int MinStake;
    // These feature ids are written with value 1 in terminal_features; every other feature from 1
    // to TerminalFeatureCount gets 0.
    std::vector<int> HiddenFeatures;
    int StakeTax = 0; // per cent of the stake, as TOTAX sends it
};

struct TOperatorSeed {
    const char* UserName;
    const char* Password;
    // A terminal id that Credentials also uses as an index, so terminal n must sit at position n-1
    // of Terminals or at() throws std::out_of_range.
    int Terminal;
};

const std::vector<TShopSeed> Shops = {
    {1, "Kalvo Corner Bets", "EUR", "Kalvo Corner Bets - 12 Harbour Street", 1, true, "Europe/London", "IE"},
    {2, "Kalvo Wettbuero Mitte", "EUR", "Kalvo Wettbuero Mitte - Torstrasse 8", 2, true, "Europe/Berlin",
     "DE"},
    {3, "Kalvo Bets Gibraltar", "GBP", "Kalvo Bets Gibraltar - 3 Main Street", 1, false, "Europe/Gibraltar",
     "GI"},
};

// Feature 2 (computer generated bets) and 6 (opening accounts) are switched off at the Gibraltar
// counter, to show that the server decides which task buttons a terminal has.
const std::vector<TTerminalSeed> Terminals = {
    {1, 1, "Counter 1", true, 10, 1, {}},      {2, 1, "Counter 2", true, 10, 1, {}},
    {3, 2, "Theke 1", true, 8, 2, {}, 5},      {4, 3, "Counter 1", true, 6, 1, {2, 6}},
    {5, 1, "Spare counter", false, 10, 1, {}},
};

// A demo shop's stake tax is the one its counters charge.
int ShopStakeTax(int shop) {
    // The first terminal listed for the shop decides, and a shop with no terminal gets 0. Shop 2's
    // first counter gives 5; shops 1 and 3 give 0.
    for (const TTerminalSeed& t : Terminals)
        if (t.Shop == shop)
            return t.StakeTax;
    return 0;
}

const std::vector<TOperatorSeed> Operators = {
    {"demo", "demo1234", 1}, {"anna", "anna1234", 2},   {"berlin", "berlin1234", 3},
    {"gib", "gib12345", 4},  {"spare", "spare1234", 5},
};

// PARAM_n, its value and its PTYPE (0: sent without a type line). 6 to 9 place the receipt logos.
struct TParamSeed {
    int No;
    const char* Value;
    int Type;
};
const std::vector<TParamSeed> Params = {
    {4, "Logo01.jpg", 0}, {5, "Logo01.jpg", 0},  {6, "1", 2},     {7, "0", 2},  {8, "0", 2},
    {9, "1", 2},          {10, "Good luck!", 1}, {11, "0.50", 3}, {12, "7", 2}, {13, "1", 4},
};

// Prepares sql, lets the caller bind its parameters and runs it once; a statement without
// parameters passes a lambda that binds nothing.
void Insert(TDatabase& db, const std::string& sql, const std::function<void(TStatement&)>& bind) {
    TStatement& q = db.Query(sql);
    bind(q);
    q.Run();
}

void SeedTerminal(TDatabase& db, const TTerminalSeed& t) {
    // Placeholders are bound by number, so ?7 (the stake tax) may stand before ?5 and ?6 in the
    // VALUES list without changing which value lands in which column.
    Insert(db,
           "INSERT INTO terminals (id, shop_id, name, activated, stake_tax, min_stake, max_folds)"
           " VALUES (?1, ?2, ?3, ?4, ?7, ?5, ?6)",
           [&](TStatement& q) {
               q.Bind(1, t.Id)
                   .Bind(2, t.Shop)
                   .Bind(3, t.Name)
                   .Bind(4, t.Activated ? 1 : 0)
                   .Bind(5, t.MinStake)
                   .Bind(6, t.MaxFolds)
                   .Bind(7, t.StakeTax);
           });
    // Writes one row per feature id from 1 to TerminalFeatureCount, so every feature of every
    // terminal is explicit. Terminal 4 gets 1 for features 2 and 6 and 0 for the rest.
    for (int f = 1; f <= TerminalFeatureCount; ++f) {
        bool hidden = false;
        for (int h : t.HiddenFeatures)
            hidden = hidden || h == f;
        Insert(db, "INSERT INTO terminal_features (terminal_id, feature_id, value) VALUES (?1, ?2, ?3)",
               [&](TStatement& q) { q.Bind(1, t.Id).Bind(2, f).Bind(3, hidden ? 1 : 0); });
    }
    // Worked example: a terminal with MinStake 2 and MaxFolds 8 gets 4.0 for one fold, 3.0 for two
    // and three folds, and 2.0 for four to eight folds.
    for (int folds = 1; folds <= t.MaxFolds; ++folds) {
        // Singles carry the highest minimum; accumulators of four or more folds the lowest.
        const double minimum = folds == 1   ? 2.0 * t.MinStake
                               : folds <= 3 ? 1.5 * t.MinStake
                                            : 1.0 * t.MinStake;
        Insert(db, "INSERT INTO terminal_fold_minimums (terminal_id, folds, min_stake) VALUES (?1, ?2, ?3)",
               [&](TStatement& q) { q.Bind(1, t.Id).Bind(2, folds).Bind(3, minimum); });
    }
    for (const TParamSeed& p : Params) {
        Insert(db,
               "INSERT INTO terminal_params (terminal_id, param_no, value, ptype) VALUES (?1, ?2, ?3, ?4)",
               [&](TStatement& q) {
                   q.Bind(1, t.Id).Bind(2, p.No).Bind(3, p.Value);
                   if (p.Type > 0)
                       q.Bind(4, p.Type);
                   else
                       q.BindNull(4);
               });
    }
}

} // namespace

// True once any operator row exists. The statement is reset so the cached query can run again.
bool TSeeder::IsSeeded(TDatabase& db) {
    TStatement& q = db.Query("SELECT COUNT(*) FROM operators");
    const bool seeded = q.Step() && q.Int(0) > 0;
    q.Reset();
    return seeded;
}

std::vector<TDemoCredential> TSeeder::Credentials(const TSeedOptions& options) {
    std::vector<TDemoCredential> list;
    for (const TOperatorSeed& o : Operators) {
        // Because the terminal is found by position, an operator's terminal id must equal that
        // terminal's index plus one. The shop is found the same way from the terminal's shop id.
        const TTerminalSeed& t = Terminals.at(static_cast<size_t>(o.Terminal - 1));
        const TShopSeed& s = Shops.at(static_cast<size_t>(t.Shop - 1));
        // For the spare operator this gives the shop name followed by ", Spare counter (terminal
        // 5, region 1), not activated".
        std::string where = std::string(s.Name) + ", " + t.Name + " (terminal " + std::to_string(t.Id) +
                            ", region " + std::to_string(s.Region) + ")";
        if (!t.Activated)
            where += ", not activated";
        list.push_back({o.UserName, options.Password.empty() ? o.Password : options.Password, where});
    }
    return list;
}

void TSeeder::AddOperator(TDatabase& db, const std::string& userName, const std::string& password,
                          long terminalId, int iterations) {
    const TPasswordHash hash = TPasswordHash::Make(password, iterations);
    Insert(db,
           "INSERT INTO operators (username, password_salt, password_hash, password_iterations, terminal_id)"
           " VALUES (?1, ?2, ?3, ?4, ?5)",
           [&](TStatement& q) {
               q.Bind(1, userName)
                   .BindBlob(2, hash.Salt)
                   .BindBlob(3, hash.Hash)
                   .Bind(4, hash.Iterations)
                   .Bind(5, static_cast<std::int64_t>(terminalId));
           });
    // The counter row is filled from the operators row just written, found by username, so the new
    // id need not be read back. It copies that row's terminal_id.
    Insert(db,
           "INSERT INTO operator_counters (operator_id, terminal_id) SELECT id, terminal_id FROM operators"
           " WHERE username = ?1",
           [&](TStatement& q) { q.Bind(1, userName); });
}

std::vector<TDemoCredential> TSeeder::Seed(TDatabase& db, const TSeedOptions& options) {
    // Built before the seeded check so an already seeded database still returns the list. It holds
    // the plain passwords for printing, not the stored hashes.
    const std::vector<TDemoCredential> credentials = Credentials(options);
    if (IsSeeded(db))
        return credentials;
    db.InTransaction([&] {
        Insert(db, "INSERT INTO settings (name, value) VALUES ('seed_date', ?1)",
               [&](TStatement& q) { q.Bind(1, options.Date.empty() ? TClock::Today() : options.Date); });
        Insert(db, "INSERT INTO regions (id, name) VALUES (1, 'English'), (2, 'Deutsch')",
               [](TStatement&) {});
        // Shops go in before terminals, and terminals before operators, because each later row
        // names an id written by the earlier one.
        for (const TShopSeed& s : Shops)
            Insert(db,
                   "INSERT INTO shops (id, name, currency, receipt_header, region_id, eu_member, time_zone,"
                   " country, stake_tax) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                   [&](TStatement& q) {
                       q.Bind(1, s.Id)
                           .Bind(2, s.Name)
                           .Bind(3, s.Currency)
                           .Bind(4, s.ReceiptHeader)
                           .Bind(5, s.Region)
                           .Bind(6, s.EuMember ? 1 : 0)
                           .Bind(7, s.TimeZone)
                           .Bind(8, s.Country)
                           .Bind(9, ShopStakeTax(s.Id));
                   });
        for (const TTerminalSeed& t : Terminals)
            SeedTerminal(db, t);
        // credentials[i] belongs to Operators[i] because Credentials walks Operators in order. Its
        // password may be the shared override rather than the operator's own.
        for (size_t i = 0; i < Operators.size(); ++i)
            AddOperator(db, credentials[i].UserName, credentials[i].Password, Operators[i].Terminal,
                        options.PasswordIterations);
        TBettingSeeder::Seed(db, options);
        // Fixtures take the current clock, not options.Date, so kick-offs count from the real day
        // the seeding runs.
        TFixtureSeeder::Seed(db, std::time(nullptr));
        if (options.SettledBets)
            TSettledBetSeeder::Seed(db);
        if (options.ClientAccounts)
            TAccountSeeder::Seed(db, options.PasswordIterations);
        db.AfterExplicitIds();
        // The sample feed goes through the import a real installation uses, so the demo shows what
        // a technician's first import brings and every seeded server exercises the feed.
        TFixtureFeed(db).Import(TFeedCsv::Parse(Resource("feed/sample-fixtures.csv")));
    });
    return credentials;
}

} // namespace kalvo_server
