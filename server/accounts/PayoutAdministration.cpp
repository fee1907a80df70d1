/*
 * Lets traders list payout requests that await a decision, see recent decisions, and pay, unlock
 * or cancel a request, and gives clients a wording for each state. Act runs in one transaction:
 * Read fetches the request, Allowed checks the action against its state, and Move changes the
 * state only if it is still the one read. After that, a cancel credits the amount back and audits
 * it, pay and cancel close the request's notifications, and each decision that gets this far
 * writes an action row. Waiting and RecentActions both filter by shop through the shops object,
 * whose parameters follow the limit.
 */
#include "accounts/PayoutAdministration.h"

#include "accounts/ClientAccounts.h"
#include "base/Clock.h"
#include "storage/Database.h"
#include "storage/Transaction.h"

#include <optional>

namespace kalvo_server {

namespace {

// The fields of a request that Act needs to judge the decision and, for a cancel, to give the
// amount back.
struct TDecided {
    std::int64_t ShopId = 0;
    std::int64_t AccountId = 0;
    std::int64_t AmountCents = 0;
    std::string State;
};

std::optional<TDecided> Read(TDatabase& db, std::int64_t id) {
    TStatement& q =
        db.Query("SELECT shop_id, account_id, amount_cents, state FROM payout_requests WHERE id = ?");
    q.Bind(1, id);
    // Stays empty when no request has this id, which Act reports as UnknownRequest.
    std::optional<TDecided> r;
    if (q.Step())
        r = TDecided{q.Int(0), q.Int(1), q.Int(2), q.Text(3)};
    q.Reset();
    return r;
}

// Which states each decision takes a request from.
bool Allowed(const std::string& action, const std::string& state) {
    if (action == "pay")
        return state == "forced";
    if (action == "unlock")
        return state == "locked";
    // Act has already narrowed the action to cancel here, and a cancel may also end a request that
    // is still open. A paid or cancelled request takes no further decision of any kind.
    return state == "open" || state == "locked" || state == "forced";
}

// Moves the request on only from the state it was read in, so a counter paying it meanwhile wins or
// loses cleanly.
bool Move(TDatabase& db, std::int64_t id, const std::string& from, const std::string& action,
          const std::string& trader, const std::string& now) {
    // Unlock returns the request to open and sets wrong_codes back to 0, so the counter gets its
    // full count of receipt-code tries again; completed_at and completed_by are left untouched.
    if (action == "unlock") {
        db.Query("UPDATE payout_requests SET state = 'open', wrong_codes = 0 WHERE id = ? AND state = ?")
            .Bind(1, id)
            .Bind(2, from)
            .Run();
    } else {
        // Pay becomes paid and cancel becomes cancelled. The state = ? condition makes the update
        // touch nothing if the row has moved on since Read.
        db.Query("UPDATE payout_requests SET state = ?, completed_at = ?, completed_by = ? WHERE id = ?"
                 " AND state = ?")
            .Bind(1, action == "pay" ? "paid" : "cancelled")
            .Bind(2, now)
            .Bind(3, trader)
            .Bind(4, id)
            .Bind(5, from)
            .Run();
    }
    // One changed row means this decision won. Zero means another writer changed the state first.
    return db.Changes() == 1;
}

} // namespace

std::vector<TWaitingPayout> TPayoutAdministration::Waiting(TDatabase& db, int limit,
                                                           const TTraderShops& shops) {
    // The limit is ?1, and shops.Sql and shops.Bind are both given 2, so the shop condition's
    // parameters come after it. COALESCE turns a missing forced reason, terminal or time into ''
    // or 0, because the struct's fields are not optional.
    TStatement& q =
        db.Query("SELECT p.id, a.username, p.shop_id, p.state, p.amount_cents, p.net_cents, p.created_at,"
                 " COALESCE(p.forced_reason, ''), COALESCE(p.paid_terminal_id, 0), COALESCE(p.paid_at, '')"
                 " FROM payout_requests p JOIN client_accounts a ON a.id = p.account_id"
                 " WHERE p.state IN ('open', 'locked', 'forced')" +
                 shops.Sql("p.shop_id", 2) + " ORDER BY p.id DESC LIMIT ?1");
    q.Bind(1, limit);
    shops.Bind(q, 2);
    std::vector<TWaitingPayout> rows;
    while (q.Step())
        rows.push_back({q.Int(0), q.Text(1), q.Int(2), q.Text(3), q.Int(4), q.Int(5), q.Text(6), q.Text(7),
                        q.Int(8), q.Text(9)});
    q.Reset();
    return rows;
}

std::vector<TTraderAction> TPayoutAdministration::RecentActions(TDatabase& db, int limit,
                                                                const TTraderShops& shops) {
    // The shop is taken from the joined request, so decisions show only for requests of the
    // covered shops, newest action first.
    TStatement& q =
        db.Query("SELECT p.shop_id, a.at, a.trader, a.action, a.payout_request_id, a.state_before"
                 " FROM payout_request_actions a JOIN payout_requests p ON p.id = a.payout_request_id" +
                 shops.Sql("p.shop_id", 2) + " ORDER BY a.id DESC LIMIT ?1");
    q.Bind(1, limit);
    shops.Bind(q, 2);
    std::vector<TTraderAction> rows;
    while (q.Step())
        rows.push_back({q.Int(0), q.Text(1), q.Text(2), q.Text(3), q.Int(4), q.Text(5)});
    q.Reset();
    return rows;
}

TPayoutAdministration::TOutcome TPayoutAdministration::Act(TDatabase& db, const std::string& trader,
                                                           std::int64_t requestId, const std::string& action,
                                                           const TTraderShops& shops) {
    // An unknown action is refused before a transaction is opened.
    if (action != "pay" && action != "unlock" && action != "cancel")
        return TOutcome::UnknownAction;
    // The state change, the credit, the closing of notifications and the action row are all
    // committed together.
    TTransaction transaction(db);
    const auto request = Read(db, requestId);
    if (!request || !shops.Covers(request->ShopId))
        return TOutcome::UnknownRequest;
    if (!Allowed(action, request->State))
        return TOutcome::WrongState;
    const std::string now = TClock::Now();
    // This is reported the same way as a state that is not allowed, because the request is no
    // longer in the state that was checked.
    if (!Move(db, requestId, request->State, action, trader, now))
        return TOutcome::WrongState;
    if (action == "cancel") {
        // The amount left the balance when the client asked; cancelled, it goes back. A forced payout's
        // cash stays paid out of the counter's till: that loss is the shop's, not the client's.
        db.Query("UPDATE client_accounts SET balance_cents = balance_cents + ? WHERE id = ?")
            .Bind(1, request->AmountCents)
            .Bind(2, request->AccountId)
            .Run();
        AuditMoney(db, {"payout cancelled", requestId, request->AmountCents, request->AccountId, nullptr,
                        "request " + std::to_string(requestId) + " cancelled by " + trader});
    }
    // Pay and cancel end the request, so its notifications still open are stamped done. An unlock
    // sends it back to the counter and leaves them open.
    if (action != "unlock")
        db.Query("UPDATE admin_notifications SET done_at = ? WHERE payout_request_id = ? AND done_at IS NULL")
            .Bind(1, now)
            .Bind(2, requestId)
            .Run();
    // state_before keeps the state as it was read, for example forced for a pay, or locked for an
    // unlock.
    db.Query("INSERT INTO payout_request_actions (payout_request_id, trader, action, state_before, at)"
             " VALUES (?, ?, ?, ?, ?)")
        .Bind(1, requestId)
        .Bind(2, trader)
        .Bind(3, action)
        .Bind(4, request->State)
        .Bind(5, now)
        .Run();
    transaction.Commit();
    return TOutcome::Done;
}

std::string TPayoutAdministration::StateForClient(const std::string& state) {
    if (state == "open")
        return "waiting to be collected at the counter";
    if (state == "locked")
        return "locked after three wrong receipt codes; the administration will unlock or cancel it";
    if (state == "forced")
        return "paid out without the receipt code; the administration is checking it";
    if (state == "cancelled")
        return "cancelled; the amount is back on your balance";
    if (state == "paid")
        return "paid out";
    // A state not listed above is shown to the client as it stands.
    return state;
}

} // namespace kalvo_server
