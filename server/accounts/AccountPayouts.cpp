/*
 * Handles client account payouts: a client asks for one on the web area, and a counter of the same
 * shop then looks it up by its letter code and pays it, forces it, or confirms a forced one. Ask
 * takes the amount off the balance and stores the request with its charge and net amount. When the
 * account has a phone, it also stores a hashed digit receipt code and texts that code to the
 * client. Lookup stamps the request with the counter's login session, and Effect accepts only a
 * request so stamped, working inside one write transaction. Each state change here is a
 * conditional UPDATE, so of two counters only the first changes the row.
 */
#include "accounts/AccountPayouts.h"

#include "betting/BetOrder.h"
#include "accounts/ClientAccounts.h"
#include "base/Clock.h"
#include "drawer/Drawer.h"
#include "storage/Database.h"
#include "base/MoneyRate.h"
#include "base/PasswordHash.h"
#include "base/RandomCodes.h"
#include "storage/Transaction.h"

#include <algorithm>
#include <cctype>

namespace kalvo_server {

namespace {

// One payout_requests row as ReadRequest fills it. PaidTerminal is 0 while no counter has closed
// it, and WasForced is set whenever forced_reason is not NULL.
struct TRequest {
    std::int64_t Id = 0;
    std::int64_t AmountCents = 0;
    std::int64_t ChargeCents = 0;
    std::int64_t NetCents = 0;
    std::string State;
    bool HasReceiptCode = false;
    TPasswordHash ReceiptCode;
    std::int64_t WrongCodes = 0;
    std::int64_t PaidTerminal = 0;
    bool WasForced = false;
};

constexpr const char* CancelledText =
    "This payout request was cancelled by the administration; the amount is back on the client's balance.";

// ReadRequest reads these columns by position, so their order must stay as written.
constexpr const char* RequestColumns =
    "SELECT id, amount_cents, charge_cents, net_cents, state, receipt_salt, receipt_hash, receipt_iterations,"
    " wrong_codes, COALESCE(paid_terminal_id, 0), CASE WHEN forced_reason IS NULL THEN 0 ELSE 1 END"
    " FROM payout_requests";

TRequest ReadRequest(const TStatement& q) {
    TRequest r;
    r.Id = q.Int(0);
    r.AmountCents = q.Int(1);
    r.ChargeCents = q.Int(2);
    r.NetCents = q.Int(3);
    r.State = q.Text(4);
    // The receipt code counts as present only when the hash column is not NULL. InsertRequest
    // writes NULL there for an account without a phone.
    r.HasReceiptCode = !q.IsNull(6);
    r.ReceiptCode = {q.Text(5), q.Text(6), static_cast<int>(q.Int(7))};
    r.WrongCodes = q.Int(8);
    r.PaidTerminal = q.Int(9);
    r.WasForced = q.Int(10) != 0;
    return r;
}

// The states paid, forced and locked map directly. Any other state is judged by the receipt code
// and the net amount: no code means payable at once, and a net above ForcedLimitCents needs the
// code. Cancelled is not mapped here, so callers refuse it first.
int StatusOf(const TRequest& r) {
    if (r.State == "paid")
        return ReqStatus::Paid;
    if (r.State == "forced")
        return ReqStatus::ForcedWaiting;
    if (r.State == "locked")
        return ReqStatus::Locked;
    if (!r.HasReceiptCode)
        return ReqStatus::PayableAtOnce;
    return r.NetCents > TPayoutRules::ForcedLimitCents ? ReqStatus::ReceiptRequired
                                                       : ReqStatus::ReceiptOrForced;
}

// Accepts only exactly RequestCodeLength letters A to Z after TrimTyped and UpperAscii. Anything
// else gives nullopt, which Lookup answers with BadRequest.
std::optional<std::string> RequestCodeOf(const std::string& typed) {
    const std::string code = UpperAscii(TrimTyped(typed));
    if (code.size() != TPayoutRules::RequestCodeLength ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return std::nullopt;
    return code;
}

bool OpenCodeTaken(TDatabase& db, const std::string& code) {
    TStatement& q =
        db.Query("SELECT 1 FROM payout_requests WHERE request_code = ? AND state IN ('open', 'locked')");
    q.Bind(1, code);
    const bool taken = q.Step();
    q.Reset();
    return taken;
}

// Draws letter codes until one is held by no open or locked request. A code of a paid, forced or
// cancelled request may be drawn again, which is why RequestByCode prefers the open one.
std::string FreeRequestCode(TDatabase& db) {
    for (;;) {
        std::string code = TRandomCodes::Draw(TRandomCodes::Letters, TPayoutRules::RequestCodeLength);
        if (!OpenCodeTaken(db, code))
            return code;
    }
}

struct TAccountContact {
    std::int64_t ShopId = 0;
    std::optional<std::string> Phone;
};

// Gives nullopt for an unknown account, which Ask refuses as BadAmount. A NULL phone leaves Phone
// empty, and then no receipt code is kept or sent.
std::optional<TAccountContact> Contact(TDatabase& db, std::int64_t accountId) {
    TStatement& q = db.Query("SELECT shop_id, phone FROM client_accounts WHERE id = ?");
    q.Bind(1, accountId);
    std::optional<TAccountContact> c;
    if (q.Step()) {
        c = TAccountContact{q.Int(0), std::nullopt};
        if (!q.IsNull(1))
            c->Phone = q.Text(1);
    }
    q.Reset();
    return c;
}

// Stores the net amount as amount minus Charge. Without a receipt it binds NULL salt and hash and
// 0 iterations, which StatusOf later reads as payable at once.
std::int64_t InsertRequest(TDatabase& db, std::int64_t accountId, std::int64_t shopId,
                           const std::string& code, std::int64_t amount,
                           const std::optional<TPasswordHash>& receipt) {
    const std::int64_t charge = TPayoutRules::Charge(amount);
    TStatement& q = db.Query("INSERT INTO payout_requests (account_id, shop_id, request_code, amount_cents,"
                             " charge_cents, net_cents, receipt_salt, receipt_hash, receipt_iterations,"
                             " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    q.Bind(1, accountId)
        .Bind(2, shopId)
        .Bind(3, code)
        .Bind(4, amount)
        .Bind(5, charge)
        .Bind(6, amount - charge);
    if (receipt)
        q.BindBlob(7, receipt->Salt).BindBlob(8, receipt->Hash).Bind(9, receipt->Iterations);
    else
        q.BindNull(7).BindNull(8).Bind(9, 0);
    q.Bind(10, TClock::Now());
    q.Step();
    const std::int64_t id = q.Int(0);
    q.Run();
    q.Reset();
    return id;
}

// Counts this terminal's misses within the last hour. Once the count reaches
// MaxUnknownCodesPerHour, lookups stay blocked until older misses fall out of that window.
bool TooManyMisses(TDatabase& db, std::int64_t terminalId) {
    TStatement& q = db.Query("SELECT COUNT(*) FROM payout_code_misses WHERE terminal_id = ? AND at >= ?");
    q.Bind(1, terminalId).Bind(2, TClock::Format(TClock::Current() - std::chrono::hours(1)));
    q.Step();
    const bool many = q.Int(0) >= TPayoutRules::MaxUnknownCodesPerHour;
    q.Reset();
    return many;
}

// Commits in its own transaction, so the stamp stands even if the counter never pays. RequestById
// later demands this LoginId, so Effect works only from the login session that did the lookup.
void RecordLookup(TDatabase& db, std::int64_t requestId, const TSession& session) {
    TTransaction transaction(db);
    db.Query("UPDATE payout_requests SET looked_up_session = ? WHERE id = ?")
        .Bind(1, session.LoginId)
        .Bind(2, requestId)
        .Run();
    transaction.Commit();
}

// The miss is committed on its own so that it counts even though the lookup is refused.
void RecordMiss(TDatabase& db, std::int64_t terminalId) {
    TTransaction transaction(db);
    db.Query("INSERT INTO payout_code_misses (terminal_id, at) VALUES (?, ?)")
        .Bind(1, terminalId)
        .Bind(2, TClock::Now())
        .Run();
    transaction.Commit();
}

// Searches only the counter's shop. Open and locked requests sort first, then the newest id, and
// only the first row is read.
std::optional<TRequest> RequestByCode(TDatabase& db, const std::string& code, std::int64_t shopId) {
    // A code comes round again once its request is done; the one still open is the one meant.
    TStatement& q = db.Query(std::string(RequestColumns) +
                             " WHERE request_code = ? AND shop_id = ?"
                             " ORDER BY CASE WHEN state IN ('open', 'locked') THEN 0 ELSE 1 END, id DESC");
    q.Bind(1, code).Bind(2, shopId);
    std::optional<TRequest> r;
    if (q.Step())
        r = ReadRequest(q);
    q.Reset();
    return r;
}

// The id alone finds nothing: the shop and the looked-up session must match too.
std::optional<TRequest> RequestById(TDatabase& db, std::int64_t id, const TSession& session) {
    TStatement& q =
        db.Query(std::string(RequestColumns) + " WHERE id = ? AND shop_id = ? AND looked_up_session = ?");
    q.Bind(1, id).Bind(2, session.ShopId).Bind(3, session.LoginId);
    std::optional<TRequest> r;
    if (q.Step())
        r = ReadRequest(q);
    q.Reset();
    return r;
}

// Moves an open request to its end state; false when another counter got there first.
bool Close(TDatabase& db, const TSession& session, std::int64_t id, const char* state,
           const std::optional<std::string>& reason) {
    // Only a row still in state open changes. A locked, forced, paid or cancelled request leaves
    // Changes at 0, so the caller refuses. The closing terminal, session, operator and time are
    // recorded with the state.
    TStatement& q =
        db.Query("UPDATE payout_requests SET state = ?, forced_reason = ?, paid_terminal_id = ?,"
                 " paid_session_id = ?, paid_operator_id = ?, paid_at = ? WHERE id = ? AND state = 'open'");
    q.Bind(1, state);
    if (reason)
        q.Bind(2, *reason);
    else
        q.BindNull(2);
    q.Bind(3, session.TerminalId).Bind(4, session.LoginId).Bind(5, session.OperatorId).Bind(6, TClock::Now());
    q.Bind(7, id);
    q.Run();
    return db.Changes() == 1;
}

// NETAMOUNT is the cash the counter hands over.
void SetPaid(TReply& reply, const TRequest& r) {
    reply.Ok();
    reply.Set("PAYID", r.Id);
    reply.Set("NETAMOUNT", FormatCents(r.NetCents));
}

void Pay(TDatabase& db, TTransaction& transaction, const TSession& session, const TRequest& r,
         TReply& reply) {
    // After this refusal nothing is committed, so the transaction's destructor rolls back.
    if (!Close(db, session, r.Id, "paid", std::nullopt))
        return reply.Refuse(PayoutCode::AlreadyDone, "This payout has been completed already.");
    // The audit entry and the drawer entry both record the net amount as money going out. They
    // share the transaction with the state change, so the commit writes all three or none.
    AuditMoney(db, {"account payout", r.Id, -r.NetCents, std::nullopt, &session,
                    "request " + std::to_string(r.Id) + " charge " + FormatCents(r.ChargeCents)});
    TDrawer::Record(db, session.TerminalId, DrawerKind::AccountPayout, r.Id, -r.NetCents, session.OperatorId);
    transaction.Commit();
    SetPaid(reply, r);
}

// A forced payout completed by its receipt code: the money went over the counter when it was forced.
void SetConfirmed(TReply& reply, const TRequest& r) {
    reply.Ok();
    reply.Set("PAYID", r.Id);
    reply.Set("NETAMOUNT", FormatCents(0));
}

// The counter that was granted a payout sends the same request again when its reply was lost: the
// cash went over its own desk once, so it gets the first answer and nothing is written. A repeat names
// the same kind of payout (and the same receipt code); anything else is a second payout and refused.
bool IsRepeat(const TSession& session, const TRequest& r, bool forced, const std::string& receiptCode) {
    // Only the terminal stored in PaidTerminal can get a repeat answer; other counters fall
    // through to AlreadyDone.
    if (r.PaidTerminal != session.TerminalId)
        return false;
    if (forced)
        return r.State == "forced";
    if (r.State != "paid" || r.WasForced)
        return false;
    // A plain payout that carried a receipt code repeats only when the same code verifies again.
    return !r.HasReceiptCode || r.ReceiptCode.Verify(receiptCode);
}

void Force(TDatabase& db, TTransaction& transaction, const TSession& session, const TRequest& r,
           const std::string& reason, TReply& reply) {
    // Only a request with a receipt code and a net at or below ForcedLimitCents may be forced. A
    // request payable at once or one above the limit is refused here.
    if (StatusOf(r) != ReqStatus::ReceiptOrForced)
        return reply.Refuse(PayoutCode::ForceNotAllowed,
                            "This payout cannot be forced; it needs the receipt code.");
    // The reason arrives trimmed from Effect and must reach MinCommentLength, the same figure
    // Params sends to the counter.
    if (reason.size() < static_cast<std::size_t>(TPayoutRules::MinCommentLength))
        return reply.Refuse(PayoutCode::ReasonTooShort,
                            "Give the reason for the forced payout in a few words.");
    if (!Close(db, session, r.Id, "forced", reason))
        return reply.Refuse(PayoutCode::AlreadyDone, "This payout has been completed already.");
    // The notification carries the net amount, the terminal and the reason. ConfirmForced marks it
    // done once the code arrives.
    db.Query("INSERT INTO admin_notifications (payout_request_id, terminal_id, message, created_at)"
             " VALUES (?, ?, ?, ?)")
        .Bind(1, r.Id)
        .Bind(2, session.TerminalId)
        .Bind(3, "Forced payout of " + FormatCents(r.NetCents) + " at terminal " +
                     std::to_string(session.TerminalId) + ": " + reason)
        .Bind(4, TClock::Now())
        .Run();
    AuditMoney(db, {"account payout forced", r.Id, -r.NetCents, std::nullopt, &session,
                    "request " + std::to_string(r.Id) + " forced"});
    TDrawer::Record(db, session.TerminalId, DrawerKind::AccountPayout, r.Id, -r.NetCents, session.OperatorId);
    transaction.Commit();
    // Forcing pays the full net amount over the counter, unlike the later confirmation.
    SetPaid(reply, r);
}

// The counter handed a forced payout over on its word; the client's receipt code typed later completes
// it. Nothing more leaves the till, so the answer pays nothing. Wrong codes count as for an open
// request, but a forced request stays forced when they run out: the administration decides then.
void ConfirmForced(TDatabase& db, TTransaction& transaction, const TSession& session, const TRequest& r,
                   const std::string& receiptCode, TReply& reply) {
    // Checked before verifying, so a request at the limit gets no further guesses. Its state stays
    // forced.
    if (r.WrongCodes >= TPayoutRules::MaxWrongReceiptCodes)
        return reply.Refuse(PayoutCode::Locked, "Too many wrong receipt codes: the administration decides.");
    if (!r.HasReceiptCode || !r.ReceiptCode.Verify(receiptCode)) {
        // The miss is committed before the refusal is sent, so it counts.
        db.Query("UPDATE payout_requests SET wrong_codes = wrong_codes + 1 WHERE id = ?").Bind(1, r.Id).Run();
        transaction.Commit();
        // With a limit of 3 and 1 earlier miss, left is 3 - 1 - 1 = 1. At 2 earlier misses, left
        // is 0, and the reply reports Locked while the state stays forced.
        const std::int64_t left = TPayoutRules::MaxWrongReceiptCodes - r.WrongCodes - 1;
        if (left <= 0)
            return reply.Refuse(PayoutCode::Locked,
                                "Too many wrong receipt codes: the administration decides.");
        return reply.Refuse(PayoutCode::WrongReceiptCode,
                            "The receipt code is wrong. Tries left: " + std::to_string(left) + ".");
    }
    const std::string now = TClock::Now();
    // The state = 'forced' guard makes a confirmation running in parallel lose. Then Changes is
    // not 1, the reply is AlreadyDone, and nothing is committed.
    db.Query("UPDATE payout_requests SET state = 'paid', completed_at = ?, completed_by = ? WHERE id = ?"
             " AND state = 'forced'")
        .Bind(1, now)
        .Bind(2, "receipt code at terminal " + std::to_string(session.TerminalId))
        .Bind(3, r.Id)
        .Run();
    if (db.Changes() != 1)
        return reply.Refuse(PayoutCode::AlreadyDone, "This payout has been completed already.");
    // Closes the request's pending notifications with the same timestamp as the completion.
    db.Query("UPDATE admin_notifications SET done_at = ? WHERE payout_request_id = ? AND done_at IS NULL")
        .Bind(1, now)
        .Bind(2, r.Id)
        .Run();
    transaction.Commit();
    SetConfirmed(reply, r);
}

void WrongCode(TDatabase& db, TTransaction& transaction, const TRequest& r, TReply& reply) {
    // Locks when this miss reaches the limit. With a limit of 3 and 2 earlier misses, 2 + 1 >= 3
    // locks the request.
    const bool lock = r.WrongCodes + 1 >= TPayoutRules::MaxWrongReceiptCodes;
    db.Query("UPDATE payout_requests SET wrong_codes = wrong_codes + 1, state = ? WHERE id = ? AND state = "
             "'open'")
        .Bind(1, lock ? "locked" : "open")
        .Bind(2, r.Id)
        .Run();
    // The attempt is kept although the payout is refused: that is what stops guessing.
    transaction.Commit();
    if (lock)
        return reply.Refuse(PayoutCode::Locked, "Too many wrong receipt codes: this payout is locked.");
    reply.Refuse(PayoutCode::WrongReceiptCode,
                 "The receipt code is wrong. Tries left: " +
                     std::to_string(TPayoutRules::MaxWrongReceiptCodes - r.WrongCodes - 1) + ".");
}

} // namespace

// Takes a 1 percent share of the amount and caps it at 200 cents, so any larger share is cut to
// 200. value_or(0) makes the charge 0 when Share yields no value.
std::int64_t TPayoutRules::Charge(std::int64_t amountCents) {
    return std::min<std::int64_t>(TMoneyRate::Share(amountCents, TMoneyRate::FromPercent(1)).value_or(0),
                                  200);
}

TAskedPayout TAccountPayouts::Ask(TDatabase& db, std::int64_t accountId, std::int64_t amountCents,
                                  int iterations, const TSmsGateway& gateway) {
    TAskedPayout asked;
    const auto contact = Contact(db, accountId);
    // Refuses an unknown account, a non-positive amount, or an amount the charge would use up
    // entirely.
    if (!contact || amountCents <= 0 || amountCents - TPayoutRules::Charge(amountCents) <= 0) {
        asked.Refusal = AskCode::BadAmount;
        return asked;
    }
    // The code is drawn even without a phone, but then it is neither hashed nor sent. Hashing runs
    // before BEGIN IMMEDIATE, so the write lock is not held during it.
    const std::string receiptCode = TRandomCodes::Draw(TRandomCodes::Digits, TPayoutRules::ReceiptCodeLength);
    std::optional<TPasswordHash> receipt;
    if (contact->Phone)
        receipt = TPasswordHash::Make(receiptCode, iterations);

    TTransaction transaction(db);
    // The balance drops only if it covers the whole amount. With no row changed, returning before
    // Commit rolls the transaction back.
    db.Query(
          "UPDATE client_accounts SET balance_cents = balance_cents - ? WHERE id = ? AND balance_cents >= ?")
        .Bind(1, amountCents)
        .Bind(2, accountId)
        .Bind(3, amountCents)
        .Run();
    if (db.Changes() != 1) {
        asked.Refusal = AskCode::AboveBalance;
        return asked;
    }
    // The code is chosen under the write transaction, so no other write can take it between the
    // check and the insert.
    asked.RequestCode = FreeRequestCode(db);
    const std::int64_t id =
        InsertRequest(db, accountId, contact->ShopId, asked.RequestCode, amountCents, receipt);
    // The audit entry has no session, because the client asked from the web area.
    AuditMoney(db, {"payout request", id, -amountCents, accountId, nullptr, "asked on the web area"});
    std::optional<TClientMessage> message;
    // The message is queued inside the transaction but delivered only after the commit, so a text
    // goes out only for a stored request.
    if (contact->Phone)
        message =
            QueueClientMessage(db, accountId, "sms", *contact->Phone,
                               "Kalvo payout of " + FormatCents(amountCents) + ": your receipt code is " +
                                   receiptCode + ". Give it only to the counter that pays you.");
    transaction.Commit();
    if (message)
        DeliverClientMessage(db, gateway, *message);
    asked.AmountCents = amountCents;
    // The net amount is derived the same way as in InsertRequest.
    asked.NetCents = amountCents - TPayoutRules::Charge(amountCents);
    asked.ReceiptCodeSent = message.has_value();
    return asked;
}

void TAccountPayouts::Params(TReply& reply) {
    reply.Set("ITEM_COUNT", 3);
    reply.Set("MIN_COMMENT_LEN", TPayoutRules::MinCommentLength);
    reply.Set("RECEIPTCODE_LEN", TPayoutRules::ReceiptCodeLength);
}

void TAccountPayouts::Lookup(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    const auto code = RequestCodeOf(form.Value("rcode"));
    if (!code)
        return reply.Refuse(ErrCode::BadRequest, "A request code has 8 letters.");
    // Checked before any search, so a blocked terminal learns nothing about codes.
    if (TooManyMisses(db, session.TerminalId))
        return reply.Refuse(PayoutCode::TooManyUnknownCodes,
                            "Too many unknown request codes at this counter; try again in an hour.");
    const auto request = RequestByCode(db, *code, session.ShopId);
    if (!request) {
        RecordMiss(db, session.TerminalId);
        return reply.Refuse(PayoutCode::UnknownRequest, "No payout request of this shop has this code.");
    }
    // A cancelled request is refused without a session stamp.
    if (request->State == "cancelled")
        return reply.Refuse(PayoutCode::Cancelled, CancelledText);
    RecordLookup(db, request->Id, session);
    reply.Ok();
    // REQSTATUS tells the counter how the payout may proceed, and WID is the id Effect expects
    // back.
    reply.Set("REQSTATUS", StatusOf(*request));
    reply.Set("WID", request->Id);
    reply.Set("APP_AMOUNT", FormatCents(request->AmountCents));
    reply.Set("CHARGE", FormatCents(request->ChargeCents));
    reply.Set("NETAMOUNT", FormatCents(request->NetCents));
}

void TAccountPayouts::Effect(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    const auto wid = form.Int("wid");
    if (!wid || *wid <= 0)
        return reply.Refuse(PayoutCode::UnknownRequest, "No payout request of this shop has this number.");
    const bool forced = form.Value("forc") == "1";
    // The transaction opens before the request is read, so the read and every write happen under
    // the same write lock.
    TTransaction transaction(db);
    const auto request = RequestById(db, *wid, session);
    if (!request)
        return reply.Refuse(PayoutCode::UnknownRequest,
                            "Type the request code first: no request of this shop with this number was "
                            "looked up at this counter.");
    if (request->State == "cancelled")
        return reply.Refuse(PayoutCode::Cancelled, CancelledText);
    const std::string receiptCode = TrimTyped(form.Value("rcode"));
    // A forced request without the force flag is the confirmation by receipt code. With the flag
    // it goes on to the repeat check below.
    if (request->State == "forced" && !forced)
        return ConfirmForced(db, transaction, session, *request, receiptCode, reply);
    const int status = StatusOf(*request);
    // A repeat replays SetPaid without writing. The uncommitted transaction is then rolled back,
    // which writes nothing.
    if (status == ReqStatus::Paid || status == ReqStatus::ForcedWaiting) {
        if (IsRepeat(session, *request, forced, receiptCode))
            return SetPaid(reply, *request);
        // Confirming a forced payout again pays nothing, whoever asks with the right code.
        if (!forced && request->WasForced && request->HasReceiptCode &&
            request->ReceiptCode.Verify(receiptCode))
            return SetConfirmed(reply, *request);
        return reply.Refuse(PayoutCode::AlreadyDone, "This payout has been completed already.");
    }
    if (status == ReqStatus::Locked)
        return reply.Refuse(PayoutCode::Locked, "Too many wrong receipt codes: this payout is locked.");
    // Forcing is tried before any code check; Force itself refuses unless the status is
    // ReceiptOrForced.
    if (forced)
        return Force(db, transaction, session, *request, TrimTyped(form.Value("comment")), reply);
    if (status == ReqStatus::PayableAtOnce)
        return Pay(db, transaction, session, *request, reply);
    // Here the status is ReceiptRequired or ReceiptOrForced, and a code that fails to verify
    // counts as a wrong try.
    if (!request->ReceiptCode.Verify(TrimTyped(form.Value("rcode"))))
        return WrongCode(db, transaction, *request, reply);
    Pay(db, transaction, session, *request, reply);
}

// Lists up to limit requests of the shop, open and locked first, then the latest paid or created.
std::vector<TShopPayoutRow> TAccountPayouts::ShopRows(TDatabase& db, std::int64_t shopId, int limit) {
    TStatement& q =
        db.Query("SELECT request_code, state, amount_cents, net_cents, created_at,"
                 " COALESCE(paid_at, ''), COALESCE(paid_terminal_id, 0) FROM payout_requests"
                 " WHERE shop_id = ? ORDER BY CASE WHEN state IN ('open', 'locked') THEN 0 ELSE 1 END,"
                 " COALESCE(paid_at, created_at) DESC, id DESC LIMIT ?");
    q.Bind(1, shopId).Bind(2, limit);
    std::vector<TShopPayoutRow> rows;
    while (q.Step()) {
        // Open codes are what a client collects with; the page shows only enough to match a slip.
        const std::string code = q.Text(0);
        // Only the code's last two letters are kept, e.g. ABCDEFGH shows as ******GH.
        rows.push_back({"******" + code.substr(code.size() - 2), q.Text(1), q.Int(2), q.Int(3), q.Text(4),
                        q.Text(5), q.Int(6)});
    }
    return rows;
}

} // namespace kalvo_server
