/*
 * Enters event results and settles the open bets that rest on them. SetResult checks the event and
 * the named outcomes, marks each outcome won, lost or void, and marks the event settled. It then
 * settles every open bet that has a selection on that event, and the callers run it inside a
 * transaction. SettleBet reads the results of all of a bet's selections and decides. Any lost
 * selection loses the bet, and any unresolved one leaves it open. If every selection is void, the
 * stake is refunded. Otherwise the bet pays the promised win, or, when some selections are void, a
 * win recomputed without them.
 */
#include "payouts/Settlement.h"

#include "betting/BetBook.h"
#include "betting/BetFigures.h"
#include "base/Clock.h"
#include "storage/Database.h"

#include <algorithm>

namespace kalvo_server {

namespace {

std::vector<std::int64_t> OutcomesOf(TDatabase& db, std::int64_t eventId) {
    TStatement& q = db.Query("SELECT id FROM outcomes WHERE event_id = ?1 ORDER BY id");
    q.Bind(1, eventId);
    std::vector<std::int64_t> ids;
    while (q.Step())
        ids.push_back(q.Int(0));
    return ids;
}

std::vector<std::int64_t> OpenBetsOn(TDatabase& db, std::int64_t eventId) {
    // DISTINCT is needed because a bet may hold more than one selection on the same event.
    TStatement& q = db.Query("SELECT DISTINCT b.id FROM bets b JOIN bet_selections s ON s.bet_id = b.id"
                             " WHERE s.event_id = ?1 AND b.status = 'open'");
    q.Bind(1, eventId);
    std::vector<std::int64_t> ids;
    while (q.Step())
        ids.push_back(q.Int(0));
    return ids;
}

struct TSelectionResults {
    bool Pending = false;
    bool Lost = false;
    int Won = 0;
    int Void = 0;
    double WonOdds = 1.0;
};

TSelectionResults ResultsOf(TDatabase& db, std::int64_t betId) {
    // The left join gives NULL for a selection whose outcome row is missing, and that counts as
    // pending, like an outcome that has no result yet.
    TStatement& q = db.Query("SELECT s.odds, o.result FROM bet_selections s LEFT JOIN outcomes o"
                             " ON o.id = s.outcome_id WHERE s.bet_id = ?1");
    q.Bind(1, betId);
    TSelectionResults r;
    while (q.Step()) {
        const std::string result = q.IsNull(1) ? std::string() : q.Text(1);
        if (result == "lost") {
            r.Lost = true;
        } else if (result == "void") {
            ++r.Void;
        } else if (result == "won") {
            ++r.Won;
            // The odds of won selections multiply: won selections at 1.5 and 2.0 give 3.0.
            r.WonOdds *= q.Float(0);
        } else {
            r.Pending = true;
        }
    }
    return r;
}

void MarkBet(TDatabase& db, std::int64_t betId, const char* status, std::int64_t winCents) {
    TStatement& u = db.Query("UPDATE bets SET status = ?2, win_cents = ?3, settled_at = ?4"
                             " WHERE id = ?1 AND status = 'open'");
    u.Bind(1, betId).Bind(2, status).Bind(3, winCents).Bind(4, TClock::Now());
    u.Run();
}

// A void selection counts as if it had not been on the bet: the rest is paid at its own odds, with
// the bonus and tax its own number of selections earns, never above what the receipt promised.
// The terms are those the bet was sold on: the counter's may have changed since.
std::int64_t WinWithoutVoids(TDatabase& db, std::int64_t betId, std::int64_t stakeCents,
                             std::int64_t promisedCents, const TSelectionResults& r) {
    const auto terms = TBetBook::PlacedTerms(db, betId);
    // Default terms are used when none are stored, and if no figures come out the promised win is
    // paid.
    const auto figures = ComputeFigures(stakeCents, r.WonOdds, r.Won, terms.value_or(TBetTerms{}));
    return figures ? std::min(figures->NetWin(), promisedCents) : promisedCents;
}

} // namespace

std::vector<TSettlement::TUnsettledEvent> TSettlement::AwaitingResults(TDatabase& db) {
    TStatement& q = db.Query("SELECT id, event_code, title, kickoff FROM events"
                             " WHERE status <> 'settled' AND kickoff <= ?1 ORDER BY kickoff, id");
    q.Bind(1, TClock::Now());
    std::vector<TUnsettledEvent> events;
    while (q.Step())
        events.push_back({q.Int(0), q.Text(1), q.Text(2), q.Text(3), {}});
    // Outcomes are read only after the event query has run to its end, with one query per event.
    for (TUnsettledEvent& e : events) {
        TStatement& o = db.Query("SELECT id, name FROM outcomes WHERE event_id = ?1 ORDER BY id");
        o.Bind(1, e.Id);
        while (o.Step())
            e.Outcomes.push_back({o.Int(0), o.Text(1)});
    }
    return events;
}

std::string TSettlement::SetResult(TDatabase& db, std::int64_t eventId, const std::vector<std::int64_t>& won,
                                   bool voided) {
    TStatement& e = db.Query("SELECT status, kickoff FROM events WHERE id = ?1");
    e.Bind(1, eventId);
    if (!e.Step())
        return "There is no such event.";
    const std::string status = e.Text(0);
    const std::string kickoff = e.Text(1);
    e.Reset();
    // Paid bets may rest on a result, so a result once entered stands.
    if (status == "settled")
        return "This event has its result already.";
    if (kickoff > TClock::Now())
        return "This event has not started yet.";
    const std::vector<std::int64_t> outcomes = OutcomesOf(db, eventId);
    // Every named outcome must belong to this event. This is checked before anything is written,
    // so a refused result changes nothing.
    for (const std::int64_t id : won)
        if (std::find(outcomes.begin(), outcomes.end(), id) == outcomes.end())
            return "An outcome named is not one of this event's.";
    if (!voided && won.empty())
        return "Name the winning outcome, or void the event.";
    for (const std::int64_t id : outcomes) {
        const bool isWon = std::find(won.begin(), won.end(), id) != won.end();
        TStatement& u = db.Query("UPDATE outcomes SET result = ?2 WHERE id = ?1");
        // When voided is set, every outcome becomes void whatever was named.
        u.Bind(1, id).Bind(2, voided ? "void" : isWon ? "won" : "lost");
        u.Run();
    }
    // The event is marked settled before its bets, and a bet that still has other events waiting
    // stays open.
    TStatement& s = db.Query("UPDATE events SET status = 'settled' WHERE id = ?1");
    s.Bind(1, eventId);
    s.Run();
    for (const std::int64_t betId : OpenBetsOn(db, eventId))
        SettleBet(db, betId);
    return {};
}

int TSettlement::AutoSettle(TDatabase& db, std::mt19937_64& random) {
    int settled = 0;
    for (const TUnsettledEvent& e : AwaitingResults(db)) {
        // An event without outcomes is skipped, because the range 0 to size minus 1 would not
        // exist.
        if (e.Outcomes.empty())
            continue;
        std::uniform_int_distribution<std::size_t> pick(0, e.Outcomes.size() - 1);
        // One outcome is drawn uniformly as the only winner, and results that are refused are not
        // counted.
        if (SetResult(db, e.Id, {e.Outcomes[pick(random)].Id}, false).empty())
            ++settled;
    }
    return settled;
}

void TSettlement::SettleBet(TDatabase& db, std::int64_t betId) {
    TStatement& q =
        db.Query("SELECT stake_cents, potential_win_cents FROM bets WHERE id = ?1 AND status = 'open'");
    q.Bind(1, betId);
    if (!q.Step())
        return;
    const std::int64_t stake = q.Int(0);
    const std::int64_t promised = q.Int(1);
    q.Reset();
    const TSelectionResults r = ResultsOf(db, betId);
    // Lost is tested before pending, so one lost selection settles the bet at once even while its
    // other events still await results.
    if (r.Lost)
        return MarkBet(db, betId, "lost", 0);
    if (r.Pending)
        return;
    // With no won selection and nothing lost or pending, every selection was void, so the stake
    // comes back; for example, a single bet on a voided event.
    if (r.Won == 0)
        return MarkBet(db, betId, "void", stake);
    if (r.Void == 0)
        return MarkBet(db, betId, "won", promised);
    // For example, selections won, won and void are paid as a two-selection bet at the two won
    // odds, capped at the promised win.
    MarkBet(db, betId, "won", WinWithoutVoids(db, betId, stake, promised, r));
}

} // namespace kalvo_server
