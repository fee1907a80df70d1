/*
 * Writes two fixture sets, ten events with a home, draw and away outcome each at fixed ids, and
 * one trader login. Kick-offs are set relative to the current clock, so whenever it runs there are
 * matches soon, later and already under way.
 */
#include "seed/BettingSeeder.h"

#include "base/Clock.h"
#include "storage/Database.h"
#include "coupon/OddsText.h"
#include "base/PasswordHash.h"

#include <ctime>

namespace kalvo_server {

namespace {

// HoursAhead counts from now and is negative for a match under way. Prices holds home, draw and
// away in that order.
struct TMatchSeed {
    int Set;
    const char* Home;
    const char* Away;
    int HoursAhead;
    int Prices[3];
    int MinFolds;
};

// Row i becomes event 101 + i. Row 8, with MinFolds 3, is event 109, and row 9, an hour back, is
// event 110.
const TMatchSeed Matches[TBettingSeeder::EventCount] = {
    {1, "Carrick Vale", "Dunholm Park", 3, {185, 340, 420}, 1},
    {1, "Wexley Forest", "Briarmouth", 5, {150, 400, 600}, 1},
    {1, "Tarnside", "Holloway Cross", 26, {210, 320, 330}, 1},
    {1, "Shorehaven", "Greymoor", 50, {250, 310, 280}, 1},
    {2, "Eichental", "Rabenfeld", 4, {175, 360, 450}, 1},
    {2, "Lindenau", "Sturmbach", 27, {300, 330, 230}, 1},
    {2, "Kaltenbrunn", "Ostwalde", 28, {120, 650, 1100}, 1},
    {2, "Felsingen", "Moorhafen", 52, {195, 340, 360}, 1},
    {1, "Ashworth Town", "Kelby Rovers", 30, {160, 380, 500}, 3},
    {2, "Weidenhof", "Brunnstadt", -1, {220, 300, 320}, 1},
};

// Index s names fixture set s + 1, the value that TMatchSeed::Set refers to.
const char* const SetNames[] = {"Football - Harbour League", "Fussball - Nordliga"};
// Code k goes to the outcome that OutcomeName(m, k) names.
const int OutcomeCodes[] = {4, 2, 1};

// The operator reads a match back to the customer by its sides, so the outcomes carry their names.
std::string OutcomeName(const TMatchSeed& m, int k) {
    return k == 0 ? m.Home : k == 1 ? "Draw" : m.Away;
}

// Adds whole hours to TClock::Current and zeroes the minutes and seconds in UTC. At 14:37, hours 3
// gives 17:00:00, and hours -1 gives 13:00:00, 97 minutes back.
std::string UtcInHours(int hours) {
    const std::time_t at =
        std::chrono::system_clock::to_time_t(TClock::Current()) + static_cast<std::time_t>(hours) * 3600;
    std::tm utc{};
    gmtime_r(&at, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:00:00", &utc);
    return text;
}

} // namespace

std::string TBettingSeeder::UkText(int price) {
    return TOddsText::Uk(price);
}

std::string TBettingSeeder::UsText(int price) {
    return TOddsText::Us(price);
}

void TBettingSeeder::Seed(TDatabase& db, const TSeedOptions& options) {
    for (int s = 0; s < 2; ++s) {
        // Binding ?1 in two places makes each set's sort order equal to its id.
        TStatement& q = db.Query("INSERT INTO fixture_sets (id, name, sort_order) VALUES (?1, ?2, ?1)");
        q.Bind(1, s + 1).Bind(2, SetNames[s]);
        q.Run();
    }
    for (int i = 0; i < EventCount; ++i) {
        const TMatchSeed& m = Matches[i];
        const int eventId = FirstEventId + i;
        TStatement& e = db.Query("INSERT INTO events (id, fixture_set_id, event_code, title, kickoff) VALUES "
                                 "(?1, ?2, ?3, ?4, ?5)");
        // Event 101 gets the code "1101".
        e.Bind(1, eventId).Bind(2, m.Set).Bind(3, std::to_string(1000 + eventId));
        e.Bind(4, std::string(m.Home) + " v " + m.Away).Bind(5, UtcInHours(m.HoursAhead));
        e.Run();
        for (int k = 0; k < 3; ++k) {
            TStatement& o =
                db.Query("INSERT INTO outcomes (id, event_id, bet_type, market, name, outcome_code, price, "
                         "price_uk, price_us,"
                         " min_folds) VALUES (?1, ?2, 1, 'Match result', ?3, ?4, ?5, ?6, ?7, ?8)");
            // Outcome ids are 10 × event + k + 1, so event 101 gets 1011, 1012 and 1013.
            o.Bind(1, eventId * 10 + k + 1)
                .Bind(2, eventId)
                .Bind(3, OutcomeName(m, k))
                .Bind(4, OutcomeCodes[k]);
            // The price is stored once as a number and twice as text made by TOddsText.
            o.Bind(5, m.Prices[k])
                .Bind(6, UkText(m.Prices[k]))
                .Bind(7, UsText(m.Prices[k]))
                .Bind(8, m.MinFolds);
            o.Run();
        }
    }
    // An empty password in the options falls back to TraderPassword. The iteration count is kept
    // with the hash so a login can repeat it.
    const TPasswordHash hash = TPasswordHash::Make(
        options.Password.empty() ? TraderPassword : options.Password, options.PasswordIterations);
    TStatement& t =
        db.Query("INSERT INTO traders (username, password_salt, password_hash, password_iterations)"
                 " VALUES (?1, ?2, ?3, ?4)");
    t.Bind(1, TraderName).BindBlob(2, hash.Salt).BindBlob(3, hash.Hash).Bind(4, hash.Iterations);
    t.Run();
}

} // namespace kalvo_server
