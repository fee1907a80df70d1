/*
 * Carries a stake refused above a counter's limit through to a placed bet or a refusal. Each
 * public call runs in one transaction. It first ends requests past RequestLifetime, then loads the
 * row into a TRequest that the helpers change both in the table and in memory. Poll is the
 * terminal's side: withdraw, open an offer, auto-decide, place once an acceptance has been shown,
 * and record what was shown. Decide and ListOpen are the trader's side and only deal with requests
 * a terminal has opened.
 */
#include "betting/Authorisations.h"

#include "betting/BetBook.h"
#include "betting/BetOrder.h"
#include "base/Clock.h"
#include "storage/Database.h"
#include "storage/Transaction.h"

#include <algorithm>
#include <ctime>
#include <optional>

namespace kalvo_server {

namespace {

// The in-memory copy of one authorisations row. The helpers below keep it in step with what they
// write, so later steps of the same call see the new status.
struct TRequest {
    std::int64_t Id = 0;
    TSession Session;
    std::string OrderBody;
    std::int64_t RequestedCents = 0;
    std::int64_t AllowedCents = 0;
    int Status = 0;
    std::int64_t AuthAmountCents = 0;
    std::string RequestedAt;
    // The status last sent back to the terminal by Poll.
    int ShownStatus = 0;
    std::optional<std::int64_t> BetId;
};

// Empty when no row has the id. A NULL requested_at (an offer not yet opened) becomes empty text,
// which TClock::Parse does not read, so AutoDecide leaves such a request alone.
std::optional<TRequest> Load(TDatabase& db, std::int64_t id) {
    TStatement& q = db.Query("SELECT terminal_id, session_id, operator_id, order_body, requested_cents,"
                             " allowed_cents, status, auth_amount_cents, requested_at, bet_id, shown_status"
                             " FROM authorisations WHERE id = ?1");
    q.Bind(1, id);
    std::optional<TRequest> r;
    if (q.Step()) {
        r = TRequest{};
        r->Id = id;
        r->Session.TerminalId = q.Int(0);
        r->Session.LoginId = q.Int(1);
        r->Session.OperatorId = q.Int(2);
        r->OrderBody = q.Text(3);
        r->RequestedCents = q.Int(4);
        r->AllowedCents = q.Int(5);
        r->Status = static_cast<int>(q.Int(6));
        r->AuthAmountCents = q.Int(7);
        r->RequestedAt = q.IsNull(8) ? std::string() : q.Text(8);
        if (!q.IsNull(9))
            r->BetId = q.Int(9);
        r->ShownStatus = static_cast<int>(q.Int(10));
    }
    // Reset on both paths frees the cached statement for the next call.
    q.Reset();
    return r;
}

// decided_at and decided_by are overwritten on each change, so they hold the latest one: a
// trader's name, "auto", "terminal" or a reason for refusal.
void SetStatus(TDatabase& db, TRequest& r, int status, std::int64_t amountCents, const std::string& by) {
    TStatement& q = db.Query("UPDATE authorisations SET status = ?2, auth_amount_cents = ?3, decided_at = ?4,"
                             " decided_by = ?5 WHERE id = ?1");
    q.Bind(1, r.Id).Bind(2, status).Bind(3, amountCents).Bind(4, TClock::Now()).Bind(5, by);
    q.Run();
    r.Status = status;
    r.AuthAmountCents = amountCents;
}

// Statuses a trader or the auto rule may still decide.
bool Undecided(int status) {
    return status == TAuthorisations::Waiting || status == TAuthorisations::WithTrader;
}

// Statuses that let command 15 place the bet.
bool Accepting(int status) {
    return status == TAuthorisations::Authorised || status == TAuthorisations::AuthorisedAmount;
}

// Offers the terminal never took up and requests no trader answered end refused, so nothing waits for
// a counter that has gone away, and the terminal still polling learns the outcome.
void ExpireUnanswered(TDatabase& db) {
    // Statuses 1, 2 and 3 are Offered, Waiting and WithTrader, and 9 is Refused. An offer not yet
    // opened has no requested_at, so its creation time counts instead. With a lifetime of 10
    // minutes, a call at 12:10:00 ends everything asked at or before 12:00:00.
    const std::string before = TClock::Format(TClock::Current() - TAuthorisations::RequestLifetime);
    TStatement& q = db.Query("UPDATE authorisations SET status = 9, decided_at = ?1, decided_by = 'expired'"
                             " WHERE status IN (1, 2, 3) AND COALESCE(requested_at, created_at) <= ?2");
    q.Bind(1, TClock::Now()).Bind(2, before);
    q.Run();
}

// Stamping requested_at here restarts the lifetime and the auto-decide clock from the terminal's
// first poll rather than from the refused placing.
void Open(TDatabase& db, TRequest& r) {
    r.RequestedAt = TClock::Now();
    TStatement& q = db.Query("UPDATE authorisations SET status = 2, requested_at = ?2 WHERE id = ?1");
    q.Bind(1, r.Id).Bind(2, r.RequestedAt);
    q.Run();
    r.Status = TAuthorisations::Waiting;
}

// Writes only when the status changed since the last answer.
void RecordShown(TDatabase& db, TRequest& r) {
    if (r.ShownStatus == r.Status)
        return;
    TStatement& q = db.Query("UPDATE authorisations SET shown_status = ?2 WHERE id = ?1");
    q.Bind(1, r.Id).Bind(2, r.Status);
    q.Run();
    r.ShownStatus = r.Status;
}

// 0 when the terminal row is gone; Decide then asks the trader's shops about shop 0.
std::int64_t ShopOf(TDatabase& db, std::int64_t terminalId) {
    TStatement& q = db.Query("SELECT shop_id FROM terminals WHERE id = ?1");
    q.Bind(1, terminalId);
    const std::int64_t shop = q.Step() ? q.Int(0) : 0;
    q.Reset();
    return shop;
}

void AutoDecide(TDatabase& db, TRequest& r, int autoSeconds) {
    if (autoSeconds < 0 || !Undecided(r.Status))
        return;
    const auto asked = TClock::Parse(r.RequestedAt);
    if (!asked || TClock::Current() - *asked < std::chrono::seconds(autoSeconds))
        return;
    // With 100.00 allowed, a request for 180.00 is authorised in full; one for 250.00 is
    // authorised for 200.00 only, as AuthorisedAmount.
    if (r.RequestedCents <= 2 * r.AllowedCents)
        SetStatus(db, r, TAuthorisations::Authorised, r.RequestedCents, "auto");
    else
        SetStatus(db, r, TAuthorisations::AuthorisedAmount, 2 * r.AllowedCents, "auto");
}

// Rebuilds the order from the stored form body and places it at the decided amount. Any failure
// ends the request Refused with the reason in decided_by, so the next poll reports the refusal.
void PlaceAuthorised(TDatabase& db, const TTextTable& texts, TRequest& r) {
    auto parsed = ParsePlaceOrder(TFormData("", r.OrderBody));
    if (!std::holds_alternative<TPlaceOrder>(parsed)) {
        SetStatus(db, r, TAuthorisations::Refused, 0, "unreadable order");
        return;
    }
    auto placed = TBetBook::PlaceAuthorised(db, texts, r.Session, std::get<TPlaceOrder>(parsed),
                                            r.AuthAmountCents, r.Id);
    if (const auto* error = std::get_if<TOrderError>(&placed)) {
        // An event started, a price moved or the counter's terms changed since the trader decided.
        SetStatus(db, r, TAuthorisations::Refused, 0, "not placed: " + error->Message);
        return;
    }
    // Storing the bet id stops a second command 15 from placing again, and later polls replay the
    // receipt.
    r.BetId = std::get<std::int64_t>(placed);
    TStatement& q = db.Query("UPDATE authorisations SET bet_id = ?2 WHERE id = ?1");
    q.Bind(1, r.Id).Bind(2, *r.BetId);
    q.Run();
}

} // namespace

void TAuthorisations::Poll(TDatabase& db, const TTextTable& texts, const TSession& session,
                           const TFormData& form, int autoSeconds, TReply& reply) {
    const auto id = form.Int("data3");
    const std::string commandText = form.Value("data4");
    // A missing data4 counts as command 0, a plain poll; a data4 that is present but not a whole
    // number is refused.
    const auto command = commandText.empty() ? std::optional<std::int64_t>(0) : form.Int("data4");
    if (!id || !command) {
        reply.Refuse(ErrCode::BadRequest, "data3 and data4 must be whole numbers.");
        return;
    }
    // Expiry, withdrawal, opening, auto-decision, placing and the shown status commit together or
    // not at all.
    TTransaction transaction(db);
    ExpireUnanswered(db);
    std::optional<TRequest> r = Load(db, *id);
    // A terminal sees its own requests only.
    if (!r || r->Session.TerminalId != session.TerminalId) {
        reply.Refuse(BetCode::UnknownAuthorisation,
                     "There is no such authorisation request for this counter.");
        return;
    }
    const bool withdraw = *command == CommandWithdraw;
    // A placed or refused request cannot be withdrawn. A withdrawn one keeps the amount decided so
    // far, and an authorised but unplaced bet can still be withdrawn.
    if (withdraw && !r->BetId && r->Status != Refused)
        SetStatus(db, *r, Withdrawn, r->AuthAmountCents, "terminal");
    // A withdrawn offer is Withdrawn already, so it is never opened.
    if (r->Status == Offered)
        Open(db, *r);
    AutoDecide(db, *r, autoSeconds);
    // Only an answer the terminal has shown its operator may be taken: a decision it has not seen yet
    // is shown first, and the next command 15 places it.
    if (*command == CommandPlace && !r->BetId && Accepting(r->Status) && Accepting(r->ShownStatus))
        PlaceAuthorised(db, texts, *r);
    // Runs after any decision of this call, so an acceptance made just now is first shown and can
    // only be placed on a later command 15.
    RecordShown(db, *r);
    transaction.Commit();

    reply.Set("AUSTATUS", r->Status);
    // An accepted request reports the authorised amount; any other reports the stake the counter
    // allows.
    reply.Set("AUTHAMOUNT", FormatCents(Accepting(r->Status) ? r->AuthAmountCents : r->AllowedCents));
    reply.Set("RESPSTATUS", 0);
    if (r->BetId)
        TBetBook::ReplayBet(db, *r->BetId, reply);
}

// Returns the reason as text rather than throwing; an empty string means the decision was stored
// and committed.
std::string TAuthorisations::Decide(TDatabase& db, std::int64_t id, TDecision decision,
                                    std::int64_t amountCents, const std::string& trader,
                                    const TTraderShops& shops) {
    TTransaction transaction(db);
    ExpireUnanswered(db);
    std::optional<TRequest> r = Load(db, id);
    // An Offered request is not yet visible to traders, and a request outside the trader's shops
    // gets the same answer as an id with no row.
    if (!r || r->Status == Offered || !shops.Covers(ShopOf(db, r->Session.TerminalId)))
        return "There is no authorisation request " + std::to_string(id) + ".";
    if (!Undecided(r->Status))
        return "Request " + std::to_string(id) + " has been decided or withdrawn already.";
    switch (decision) {
    case TDecision::Take:
        // Take only moves Waiting to WithTrader, recording the trader and an amount of zero.
        if (r->Status != Waiting)
            return "Request " + std::to_string(id) + " is with a trader already.";
        SetStatus(db, *r, WithTrader, 0, trader);
        break;
    case TDecision::Accept:
        SetStatus(db, *r, Authorised, r->RequestedCents, trader);
        break;
    case TDecision::AcceptLower: {
        const auto terms = TBetBook::Terms(db, r->Session.TerminalId);
        // The floor is the counter's minimum stake, and never below 1 cent (1 cent when no terms
        // are found). With a 2.00 minimum and 50.00 asked, 2.00 to 49.99 are accepted.
        const std::int64_t minimum = std::max<std::int64_t>(terms ? terms->MinStakeCents : 0, 1);
        if (amountCents < minimum || amountCents >= r->RequestedCents)
            return "A lower amount must be at least the counter's minimum stake of " + FormatCents(minimum) +
                   " and below the " + FormatCents(r->RequestedCents) + " asked.";
        SetStatus(db, *r, AuthorisedAmount, amountCents, trader);
        break;
    }
    case TDecision::Refuse:
        SetStatus(db, *r, Refused, 0, trader);
        break;
    }
    transaction.Commit();
    return {};
}

// Because stale requests are expired first, only statuses 2 and 3 still within their lifetime are
// listed.
std::vector<TAuthorisations::TOpenRequest> TAuthorisations::ListOpen(TDatabase& db) {
    std::vector<TOpenRequest> list;
    TTransaction transaction(db);
    ExpireUnanswered(db);
    TStatement& q =
        db.Query("SELECT id, terminal_id, COALESCE(requested_at, created_at), requested_cents, allowed_cents,"
                 " refusal_code, status"
                 " FROM authorisations WHERE status IN (2, 3) ORDER BY id");
    while (q.Step())
        list.push_back({q.Int(0), q.Int(1), q.Text(2), q.Int(3), q.Int(4), static_cast<int>(q.Int(5)),
                        static_cast<int>(q.Int(6))});
    q.Reset();
    return list;
}

} // namespace kalvo_server
