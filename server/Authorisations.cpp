/*
 * Keeps authorisation requests for stakes above what a terminal was allowed: a terminal polls its
 * own request, may withdraw it and, once it is accepted, has the stored order placed as a bet,
 * while traders take, accept, lower or refuse requests. Every step loads the row with Load and
 * changes it through SetStatus, which also stamps the decision time and who decided. Each call
 * runs in one transaction, so a poll's withdrawal, automatic decision and placing commit together.
 */
#include "Authorisations.h"

#include "BetBook.h"
#include "BetOrder.h"
#include "Clock.h"
#include "Database.h"
#include "Transaction.h"

#include <ctime>
#include <optional>

namespace kalvo_server {

namespace {

struct TRequest {
    std::int64_t Id = 0;
    TSession Session;
    std::string OrderBody;
    std::int64_t RequestedCents = 0;
    std::int64_t AllowedCents = 0;
    int Status = 0;
    std::int64_t AuthAmountCents = 0;
    std::string CreatedAt;
    std::optional<std::int64_t> BetId;
};

std::optional<TRequest> Load(TDatabase& db, std::int64_t id) {
    TStatement& q = db.Query("SELECT terminal_id, session_id, operator_id, order_body, requested_cents,"
                             " allowed_cents, status, auth_amount_cents, created_at, bet_id"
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
        r->CreatedAt = q.Text(8);
        if (!q.IsNull(9))
            r->BetId = q.Int(9);
    }
    // Resetting ends the statement's row, so the cached statement keeps no read snapshot open on
    // this connection.
    q.Reset();
    return r;
}

void SetStatus(TDatabase& db, TRequest& r, int status, std::int64_t amountCents, const std::string& by) {
    TStatement& q = db.Query("UPDATE authorisations SET status = ?2, auth_amount_cents = ?3, decided_at = ?4,"
                             " decided_by = ?5 WHERE id = ?1");
    q.Bind(1, r.Id).Bind(2, status).Bind(3, amountCents).Bind(4, TClock::Now()).Bind(5, by);
    q.Run();
    // The in-memory copy follows the row, so later steps of the same poll see the new status and
    // amount.
    r.Status = status;
    r.AuthAmountCents = amountCents;
}

// Seconds between two of our UTC time texts.
long long SecondsSince(const std::string& then) {
    std::tm t{};
    // Text that does not parse as six numbers gives 0 seconds.
    if (std::sscanf(then.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                    &t.tm_min, &t.tm_sec) != 6)
        return 0;
    // tm counts years from 1900 and months from 0; timegm reads the fields as UTC, the zone TClock
    // writes in.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return static_cast<long long>(std::time(nullptr) - timegm(&t));
}

bool Undecided(int status) {
    return status == TAuthorisations::Waiting || status == TAuthorisations::WithTrader;
}

void AutoDecide(TDatabase& db, TRequest& r, int autoSeconds) {
    // A negative autoSeconds switches automatic decisions off; only open requests at least that
    // many seconds old are decided.
    if (autoSeconds < 0 || !Undecided(r.Status) || SecondsSince(r.CreatedAt) < autoSeconds)
        return;
    // Up to twice the allowed stake is granted whole: with 50.00 allowed, 80.00 asked becomes
    // Authorised at 80.00, while 120.00 asked becomes AuthorisedAmount at 100.00.
    if (r.RequestedCents <= 2 * r.AllowedCents)
        SetStatus(db, r, TAuthorisations::Authorised, r.RequestedCents, "auto");
    else
        SetStatus(db, r, TAuthorisations::AuthorisedAmount, 2 * r.AllowedCents, "auto");
}

void PlaceAuthorised(TDatabase& db, TRequest& r) {
    // The order is kept as its request body and parsed again at placing time; a body that no
    // longer parses refuses the request.
    auto parsed = ParsePlaceOrder(TFormData("", r.OrderBody));
    if (!std::holds_alternative<TPlaceOrder>(parsed)) {
        SetStatus(db, r, TAuthorisations::Refused, 0, "unreadable order");
        return;
    }
    auto placed =
        TBetBook::PlaceAuthorised(db, r.Session, std::get<TPlaceOrder>(parsed), r.AuthAmountCents, r.Id);
    if (std::holds_alternative<TOrderError>(placed)) {
        // An event has started since the trader decided: the bet can no longer be taken.
        SetStatus(db, r, TAuthorisations::Refused, 0, "closed before placing");
        return;
    }
    // Storing the bet id keeps later polls from placing again, since Poll places only while BetId
    // is empty.
    r.BetId = std::get<std::int64_t>(placed);
    TStatement& q = db.Query("UPDATE authorisations SET bet_id = ?2 WHERE id = ?1");
    q.Bind(1, r.Id).Bind(2, *r.BetId);
    q.Run();
}

} // namespace

void TAuthorisations::Poll(TDatabase& db, const TSession& session, const TFormData& form, int autoSeconds,
                           TReply& reply) {
    // data3 names the request and data4 the command; an empty data4 reads as command 0.
    const auto id = form.Int("data3");
    const std::string commandText = form.Value("data4");
    const auto command = commandText.empty() ? std::optional<std::int64_t>(0) : form.Int("data4");
    if (!id || !command) {
        reply.Refuse(ErrCode::BadRequest, "data3 and data4 must be whole numbers.");
        return;
    }
    TTransaction transaction(db);
    std::optional<TRequest> r = Load(db, *id);
    // A terminal sees its own requests only.
    if (!r || r->Session.TerminalId != session.TerminalId) {
        reply.Refuse(BetCode::UnknownAuthorisation,
                     "There is no such authorisation request for this counter.");
        return;
    }
    // Withdrawing needs no bet yet and a request not refused, and keeps the authorised amount. It
    // runs before AutoDecide, which then sees the new status.
    if (*command == CommandWithdraw && !r->BetId && r->Status != Refused)
        SetStatus(db, *r, Withdrawn, r->AuthAmountCents, "terminal");
    AutoDecide(db, *r, autoSeconds);
    // Placing comes after AutoDecide, so a request decided automatically in this poll can be
    // placed in the same call.
    if (*command == CommandPlace && !r->BetId && (r->Status == Authorised || r->Status == AuthorisedAmount))
        PlaceAuthorised(db, *r);
    transaction.Commit();

    reply.Set("AUSTATUS", r->Status);
    const bool decided = r->Status == Authorised || r->Status == AuthorisedAmount;
    // Until a decision the terminal is shown the allowed amount; after one, the amount granted.
    reply.Set("AUTHAMOUNT", FormatCents(decided ? r->AuthAmountCents : r->AllowedCents));
    reply.Set("RESPSTATUS", 0);
    // Once a bet exists, each poll repeats its details from the bet book.
    if (r->BetId)
        TBetBook::ReplayBet(db, *r->BetId, reply);
}

std::string TAuthorisations::Decide(TDatabase& db, std::int64_t id, TDecision decision,
                                    std::int64_t amountCents, const std::string& trader) {
    TTransaction transaction(db);
    std::optional<TRequest> r = Load(db, id);
    if (!r)
        return "There is no authorisation request " + std::to_string(id) + ".";
    // The returned text is the error; an empty string means the decision was stored.
    if (!Undecided(r->Status))
        return "Request " + std::to_string(id) + " has been decided or withdrawn already.";
    switch (decision) {
    case TDecision::Take:
        // Taking moves only a Waiting request to WithTrader; Accept, AcceptLower and Refuse work
        // from either open status.
        if (r->Status != Waiting)
            return "Request " + std::to_string(id) + " is with a trader already.";
        SetStatus(db, *r, WithTrader, 0, trader);
        break;
    case TDecision::Accept:
        SetStatus(db, *r, Authorised, r->RequestedCents, trader);
        break;
    case TDecision::AcceptLower:
        // The lower amount must lie strictly between zero and the stake asked: with 100.00 asked,
        // 99.99 passes but 100.00 does not.
        if (amountCents <= 0 || amountCents >= r->RequestedCents)
            return "A lower amount must be above 0.00 and below the " + FormatCents(r->RequestedCents) +
                   " asked.";
        SetStatus(db, *r, AuthorisedAmount, amountCents, trader);
        break;
    case TDecision::Refuse:
        SetStatus(db, *r, Refused, 0, trader);
        break;
    }
    transaction.Commit();
    return {};
}

std::vector<TAuthorisations::TOpenRequest> TAuthorisations::ListOpen(TDatabase& db) {
    std::vector<TOpenRequest> list;
    // Rows come in request order, lowest id first.
    TStatement& q =
        db.Query("SELECT id, terminal_id, created_at, requested_cents, allowed_cents, refusal_code, status"
                 " FROM authorisations WHERE status IN (2, 3) ORDER BY id");
    while (q.Step())
        list.push_back({q.Int(0), q.Int(1), q.Text(2), q.Int(3), q.Int(4), static_cast<int>(q.Int(5)),
                        static_cast<int>(q.Int(6))});
    q.Reset();
    return list;
}

} // namespace kalvo_server
