/*
 * Records cash movements against a terminal's open shift and totals them per kind for a shift.
 * Record does nothing when the terminal has no open shift. Totals starts from Kinds(), so every
 * kind is listed, and Sum adds the signed amounts into the drawer's net movement.
 */
#include "drawer/Drawer.h"

#include "base/Clock.h"
#include "storage/Database.h"

namespace kalvo_server {

const std::vector<std::string_view>& TDrawer::Kinds() {
    static const std::vector<std::string_view> kinds = {
        DrawerKind::Stake,        DrawerKind::WinPayout, DrawerKind::Deposit, DrawerKind::AccountPayout,
        DrawerKind::Cancellation, DrawerKind::CashIn,    DrawerKind::CashOut};
    return kinds;
}

std::optional<std::int64_t> TDrawer::OpenShift(TDatabase& db, std::int64_t terminalId) {
    // Only a shift with no closing time counts as open, and the first such row found is returned.
    TStatement& q = db.Query("SELECT id FROM shifts WHERE terminal_id = ? AND closed_at IS NULL");
    q.Bind(1, terminalId);
    std::optional<std::int64_t> id;
    if (q.Step())
        id = q.Int(0);
    q.Reset();
    return id;
}

void TDrawer::Record(TDatabase& db, std::int64_t terminalId, std::string_view kind, std::int64_t referenceId,
                     std::int64_t amountCents, std::int64_t operatorId) {
    const auto shift = OpenShift(db, terminalId);
    if (!shift)
        return;
    TStatement& q = db.Query("INSERT INTO drawer_movements (shift_id, kind, reference_id, amount_cents,"
                             " operator_id, at) VALUES (?, ?, ?, ?, ?, ?)");
    q.Bind(1, *shift).Bind(2, kind).Bind(3, referenceId).Bind(4, amountCents).Bind(5, operatorId);
    q.Bind(6, TClock::Now());
    q.Run();
}

std::vector<TDrawer::TKindTotal> TDrawer::Totals(TDatabase& db, std::int64_t shiftId) {
    std::vector<TKindTotal> totals;
    // Every kind starts at zero, so a kind with no movement in the shift still appears. A stored
    // kind that is not among Kinds() matches no entry and is left out.
    for (std::string_view kind : Kinds())
        totals.push_back({std::string(kind), 0, 0});
    TStatement& q = db.Query("SELECT kind, COUNT(*), SUM(amount_cents) FROM drawer_movements"
                             " WHERE shift_id = ? GROUP BY kind");
    q.Bind(1, shiftId);
    while (q.Step()) {
        for (TKindTotal& t : totals) {
            if (t.Kind == q.Text(0)) {
                t.Count = q.Int(1);
                t.SumCents = q.Int(2);
            }
        }
    }
    return totals;
}

std::int64_t TDrawer::Sum(const std::vector<TKindTotal>& totals) {
    std::int64_t sum = 0;
    // Adding the signed sums gives the shift's net cash movement: 500 of stakes and -200 of
    // payouts give 300.
    for (const TKindTotal& t : totals)
        sum += t.SumCents;
    return sum;
}

} // namespace kalvo_server
