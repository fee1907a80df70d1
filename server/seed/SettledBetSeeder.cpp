/*
 * Writes five bets of the spare counter as if they had been sold a day before seeding. One ended
 * session holds them all, and each bet gets one selection on the same demo match. Only the paid
 * bet also gets a payout row and a matching money audit entry.
 */
#include "seed/SettledBetSeeder.h"

#include "base/Clock.h"
#include "storage/Database.h"

#include <cstdint>

namespace kalvo_server {

namespace {

// Terminal 5 is the spare counter in the seeder's terminal table.
constexpr int SpareTerminal = 5;
constexpr int SpareOperator = 5;

struct TSettledSeed {
    int Receipt;
    const char* Status;
    std::int64_t StakeCents;
    double Odds;
    std::int64_t WinCents;
    const char* Selection;
};

// Win amounts are stake times odds where the bet won: 1000 × 2.50 = 2500 and 2000 × 1.85 = 3700.
// The void bet returns its stake of 800; the lost and open bets carry 0.
const TSettledSeed Bets[] = {
    {TSettledBetSeeder::WonReceipt, "won", 1000, 2.50, 2500, "Demo Rovers"},
    {TSettledBetSeeder::LostReceipt, "lost", 500, 3.40, 0, "Draw"},
    {TSettledBetSeeder::PaidReceipt, "paid", 2000, 1.85, 3700, "Demo Rovers"},
    {TSettledBetSeeder::VoidReceipt, "void", 800, 4.20, 800, "Demo Athletic"},
    {TSettledBetSeeder::OpenReceipt, "open", 1200, 2.10, 0, "Demo Rovers"},
};

// The session starts and ends at the same moment, with reason logout, so it is closed. Its row id
// is returned for the bets to reference.
std::int64_t PastSession(TDatabase& db, const std::string& at) {
    TStatement& q = db.Query("INSERT INTO sessions (operator_id, terminal_id, session_number, app_version,"
                             " remote_addr, started_at, ended_at, end_reason)"
                             " VALUES (?1, ?2, 1, '4.11', '127.0.0.1', ?3, ?3, 'logout')");
    q.Bind(1, SpareOperator).Bind(2, SpareTerminal).Bind(3, at);
    q.Run();
    return db.LastInsertId();
}

std::int64_t InsertBet(TDatabase& db, std::int64_t session, const TSettledSeed& b, const std::string& at) {
    // An open bet's potential win is stake times odds, truncated to whole cents (1200 × 2.10 gives
    // 2520). A settled bet shows what it actually won.
    const std::int64_t promised =
        b.Status == std::string("open") ? static_cast<std::int64_t>(b.StakeCents * b.Odds) : b.WinCents;
    TStatement& q = db.Query(
        "INSERT INTO bets (terminal_id, session_id, operator_id, receipt_number, trans_num, placed_at, "
        "stake_cents,"
        " net_stake_cents, total_odds, potential_win_cents, selection_count, status, win_cents, settled_at)"
        " VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, ?6, ?7, ?8, 1, ?9, ?10, ?11)");
    q.Bind(1, SpareTerminal).Bind(2, session).Bind(3, SpareOperator).Bind(4, b.Receipt).Bind(5, at);
    q.Bind(6, b.StakeCents).Bind(7, b.Odds).Bind(8, promised).Bind(9, b.Status).Bind(10, b.WinCents);
    // Only the open bet stays unsettled, with a NULL settled_at.
    if (b.Status == std::string("open"))
        q.BindNull(11);
    else
        q.Bind(11, at);
    q.Run();
    const std::int64_t betId = db.LastInsertId();
    // No outcome id is stored, so BetDesk's selection listing reports this selection's result as
    // open.
    TStatement& s =
        db.Query("INSERT INTO bet_selections (bet_id, position, event_code, title, selection, odds)"
                 " VALUES (?1, 1, '900', 'Demo Rovers v Demo Athletic', ?2, ?3)");
    s.Bind(1, betId).Bind(2, b.Selection).Bind(3, b.Odds);
    s.Run();
    return betId;
}

void RecordPaid(TDatabase& db, std::int64_t session, std::int64_t betId, std::int64_t cents,
                const std::string& at) {
    TStatement& p =
        db.Query("INSERT INTO bet_payouts (bet_id, terminal_id, session_id, operator_id, amount_cents,"
                 " paid_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    p.Bind(1, betId)
        .Bind(2, SpareTerminal)
        .Bind(3, session)
        .Bind(4, SpareOperator)
        .Bind(5, cents)
        .Bind(6, at);
    p.Run();
    TStatement& a =
        db.Query("INSERT INTO money_audit (at, kind, terminal_id, operator_id, session_id, reference_id,"
                 " amount_cents, detail) VALUES (?1, 'bet payout', ?2, ?3, ?4, ?5, ?6, 'demo seed')");
    // LastInsertId here is the payout's id, so this statement must follow the payout insert
    // directly. The audit amount is negative because the payout is money going out.
    a.Bind(1, at).Bind(2, SpareTerminal).Bind(3, SpareOperator).Bind(4, session).Bind(5, db.LastInsertId());
    a.Bind(6, -cents);
    a.Run();
}

} // namespace

void TSettledBetSeeder::Seed(TDatabase& db) {
    // Every seeded row shares this one timestamp, 24 hours before now.
    const std::string yesterday = TClock::Format(TClock::Current() - std::chrono::hours(24));
    const std::int64_t session = PastSession(db, yesterday);
    for (const TSettledSeed& b : Bets) {
        const std::int64_t betId = InsertBet(db, session, b, yesterday);
        if (b.Status == std::string("paid"))
            RecordPaid(db, session, betId, b.WinCents, yesterday);
    }
}

} // namespace kalvo_server
