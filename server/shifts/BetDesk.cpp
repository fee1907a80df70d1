/*
 * Serves three counter tasks on an existing bet: checking it, cancelling it and reprinting its
 * receipt. Each starts from the RECEIPT text, which FindBet resolves within the session's shop,
 * and answers through TReply either with Refuse or with fields. Cancel and Reprint take a request
 * id (RND) and store their result under it. A request sent again after a lost reply therefore gets
 * the first answer, not a second cancellation or a new reprint number. Both do their reads and
 * writes inside one transaction.
 */
#include "shifts/BetDesk.h"

#include "accounts/ClientAccounts.h"
#include "base/Clock.h"
#include "betting/BetBook.h"
#include "betting/BetOrder.h"
#include "drawer/Drawer.h"
#include "shifts/ShiftCodes.h"
#include "shifts/StoredReply.h"
#include "storage/Database.h"
#include "storage/Transaction.h"

#include <chrono>
#include <optional>
#include <variant>

namespace kalvo_server {

namespace {

struct TRefusal {
    int Code;
    std::string Message;
};

struct TBetRow {
    std::int64_t Id = 0;
    std::int64_t TerminalId = 0;
    std::int64_t Receipt = 0;
    std::string Status;
    std::string PlacedAt;
    std::int64_t StakeCents = 0;
    std::int64_t PotentialCents = 0;
    std::int64_t WinCents = 0;
    std::string TerminalName;
};

constexpr const char* BetColumns =
    "SELECT b.id, b.terminal_id, b.receipt_number, b.status, b.placed_at, b.stake_cents,"
    " b.potential_win_cents, b.win_cents, t.name FROM bets b JOIN terminals t ON t.id = b.terminal_id";

TBetRow ReadBet(TStatement& q) {
    return TBetRow{q.Int(0), q.Int(1), q.Int(2), q.Text(3), q.Text(4), q.Int(5), q.Int(6), q.Int(7), q.Text(8)};
}

// "7" is receipt 7 of any counter of the shop, "2.7" receipt 7 of counter 2; each is a step into a
// counter's receipts, never a walk through every counter's receipt 7.
std::variant<TBetRow, TRefusal> FindBet(TDatabase& db, const TSession& session, const std::string& text) {
    // Worked example: "2.7" gives terminal 2 and number 7, while "7" gives terminal 0, which the
    // query reads as any counter of the shop. "0.7", "2.0" and "-3" are refused, as is anything
    // ParseInt rejects.
    const auto dot = text.find('.');
    const auto number = TFormData::ParseInt(dot == std::string::npos ? text : text.substr(dot + 1));
    const auto terminal = dot == std::string::npos ? std::optional<std::int64_t>(0)
                                                   : TFormData::ParseInt(text.substr(0, dot));
    if (!number || *number <= 0 || !terminal || *terminal < 0 || (dot != std::string::npos && *terminal == 0))
        return TRefusal{ShiftCode::BadReceipt, "The receipt number is not a number."};
    // The shop condition keeps out counters of other shops even when their number is typed. LIMIT
    // 2 is enough to tell one match from several.
    TStatement& q = db.Query(std::string(BetColumns) +
                             " WHERE b.terminal_id IN (SELECT id FROM terminals WHERE shop_id = ?2 AND"
                             " (?3 = 0 OR id = ?3)) AND b.receipt_number = ?1 LIMIT 2");
    q.Bind(1, *number).Bind(2, session.ShopId).Bind(3, *terminal);
    std::optional<TBetRow> found;
    bool shared = false;
    // shared becomes true only when a second row arrives after the first one.
    while (q.Step()) {
        shared = found.has_value();
        found = ReadBet(q);
    }
    if (!found)
        return TRefusal{ShiftCode::UnknownReceipt, "No bet of this shop has this receipt number."};
    if (shared)
        return TRefusal{ShiftCode::SharedReceipt, "Several counters of this shop have this receipt number;"
                                                  " type the counter's number, a dot and the receipt number."};
    return *found;
}

std::optional<TBetRow> LastBetOf(TDatabase& db, std::int64_t terminalId) {
    // The highest receipt number counts as the counter's last bet, not the latest placed_at.
    TStatement& q = db.Query(std::string(BetColumns) +
                             " WHERE b.terminal_id = ?1 ORDER BY b.receipt_number DESC LIMIT 1");
    q.Bind(1, terminalId);
    std::optional<TBetRow> found;
    if (q.Step())
        found = ReadBet(q);
    q.Reset();
    return found;
}

// Shows a stored UTC time in the time zone of the session terminal's shop, which FindBet keeps the
// same as the bet's shop. Text that does not parse as a time is returned unchanged.
std::string Local(TDatabase& db, std::int64_t terminalId, const std::string& utc) {
    const auto at = TClock::Parse(utc);
    return at ? TClock::FormatIn(*at, TBetBook::ShopTimeZone(db, terminalId)) : utc;
}

void SetSelections(TDatabase& db, std::int64_t betId, TReply& reply) {
    // COALESCE reports open for a selection with no linked outcome, or with an outcome whose
    // result is still NULL.
    TStatement& q = db.Query("SELECT s.event_code, s.title, s.selection, s.odds, COALESCE(o.result, 'open')"
                             " FROM bet_selections s LEFT JOIN outcomes o ON o.id = s.outcome_id"
                             " WHERE s.bet_id = ? ORDER BY s.position");
    q.Bind(1, betId);
    int n = 0;
    char odds[32];
    while (q.Step()) {
        // Fields are numbered from 1 in position order; ITEM_COUNT stays 0 when the bet has no
        // selections.
        const std::string i = std::to_string(++n);
        std::snprintf(odds, sizeof odds, "%.2f", q.Float(3));
        reply.Add("EVENTCODE_" + i, q.Text(0));
        reply.Add("TITLE_" + i, q.Text(1));
        reply.Add("SELECTION_" + i, q.Text(2));
        reply.Add("ODDS_" + i, odds);
        reply.Add("RESULT_" + i, q.Text(4));
    }
    reply.Set("ITEM_COUNT", n);
}

std::int64_t ReprintCount(TDatabase& db, std::int64_t betId) {
    TStatement& q = db.Query("SELECT COUNT(*) FROM bet_reprints WHERE bet_id = ?");
    q.Bind(1, betId);
    const std::int64_t n = q.Step() ? q.Int(0) : 0;
    q.Reset();
    return n;
}

bool StakeInShift(TDatabase& db, std::int64_t shiftId, std::int64_t betId) {
    // Looks for the drawer movement that booked this bet's stake in the given shift. Without one,
    // the stake was taken in another shift.
    TStatement& q = db.Query("SELECT 1 FROM drawer_movements WHERE shift_id = ? AND kind = ? AND reference_id = ?");
    q.Bind(1, shiftId).Bind(2, DrawerKind::Stake).Bind(3, betId);
    const bool found = q.Step();
    q.Reset();
    return found;
}

std::int64_t CancelMinutes(TDatabase& db, std::int64_t shopId) {
    TStatement& q = db.Query("SELECT cancel_minutes FROM shops WHERE id = ?");
    q.Bind(1, shopId);
    // A missing shop row gives 0 minutes, which makes every cancellation too late.
    const std::int64_t minutes = q.Step() ? q.Int(0) : 0;
    q.Reset();
    return minutes;
}

bool EveryEventOpen(TDatabase& db, std::int64_t betId, const std::string& now) {
    // Counts the selections whose event is no longer open or has a kick-off at or before now. The
    // comparison is on stored text, so kickoff and TClock::Now() must share one format.
    TStatement& q = db.Query("SELECT COUNT(*) FROM bet_selections s JOIN events e ON e.id = s.event_id"
                             " WHERE s.bet_id = ? AND (e.status <> 'open' OR e.kickoff <= ?)");
    q.Bind(1, betId).Bind(2, now);
    const bool open = q.Step() && q.Int(0) == 0;
    q.Reset();
    return open;
}

struct TCancellation {
    std::int64_t TerminalId = 0;
    std::int64_t Rnd = 0;
    std::string Reply;
};

std::optional<TCancellation> CancellationOf(TDatabase& db, std::int64_t betId) {
    TStatement& q = db.Query("SELECT terminal_id, rnd, reply FROM bet_cancellations WHERE bet_id = ?");
    q.Bind(1, betId);
    std::optional<TCancellation> c;
    if (q.Step())
        c = TCancellation{q.Int(0), q.Int(1), q.Text(2)};
    q.Reset();
    return c;
}

std::optional<TRefusal> CancelRefusal(TDatabase& db, const TSession& session, const TBetRow& bet,
                                      std::optional<std::int64_t> shift) {
    // The checks run in this order and the first failure is the answer. A bet of another counter
    // is therefore refused before its shift or status is looked at.
    if (bet.TerminalId != session.TerminalId)
        return TRefusal{ShiftCode::OtherCounter, "Only the counter that took the bet may cancel it."};
    if (!shift)
        return TRefusal{ShiftCode::NoOpenShift, "This counter has no open shift."};
    if (bet.Status != "open")
        return TRefusal{ShiftCode::NotCancellable, "This bet is " + bet.Status + "; it cannot be cancelled."};
    if (!StakeInShift(db, *shift, bet.Id))
        return TRefusal{ShiftCode::OtherShift, "The bet was taken in an earlier shift; it cannot be cancelled."};
    const std::int64_t minutes = CancelMinutes(db, session.ShopId);
    const auto placed = TClock::Parse(bet.PlacedAt);
    // Worked example: with cancel_minutes 10 and a bet placed at 12:00:00, a cancellation at
    // 12:10:00 is still allowed and one at 12:10:01 is refused. An unparseable placed_at is
    // refused too.
    if (!placed || TClock::Current() > *placed + std::chrono::minutes(minutes))
        return TRefusal{ShiftCode::CancelTooLate, "A bet may be cancelled only within " +
                                                      std::to_string(minutes) + " minutes of placing."};
    if (!EveryEventOpen(db, bet.Id, TClock::Now()))
        return TRefusal{ShiftCode::EventStarted, "An event of the bet has started; it cannot be cancelled."};
    return std::nullopt;
}

} // namespace

void TBetDesk::Check(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    const auto found = FindBet(db, session, form.Value("RECEIPT"));
    if (const auto* refusal = std::get_if<TRefusal>(&found))
        return reply.Refuse(refusal->Code, refusal->Message);
    const TBetRow& bet = std::get<TBetRow>(found);
    reply.Ok();
    reply.Set("BETID", bet.Id);
    // The receipt is sent as counter, dot, number, a form FindBet accepts with the counter fixed.
    reply.Set("RECEIPT", std::to_string(bet.TerminalId) + "." + std::to_string(bet.Receipt));
    reply.Set("TERMINALID", bet.TerminalId);
    reply.Set("TERMINAL", bet.TerminalName);
    reply.Set("PLACEDAT", Local(db, session.TerminalId, bet.PlacedAt));
    reply.Set("BETSTATUS", bet.Status);
    reply.Set("STAKE", FormatCents(bet.StakeCents));
    reply.Set("POTWIN", FormatCents(bet.PotentialCents));
    reply.Set("WIN", FormatCents(bet.WinCents));
    reply.Set("PAID", bet.Status == "paid" ? "1" : "0");
    reply.Set("REPRINTS", ReprintCount(db, bet.Id));
    SetSelections(db, bet.Id, reply);
}

void TBetDesk::Cancel(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    const auto rnd = TStoredReply::Rnd(form.Value("RND"));
    // RND and reason are checked before the transaction opens, so these refusals touch nothing. A
    // reason made only of spaces and tabs counts as missing.
    if (!rnd)
        return reply.Refuse(ShiftCode::BadRnd, "The request carries no valid RND.");
    const std::string reason = form.Value("REASON");
    if (reason.find_first_not_of(" \t") == std::string::npos)
        return reply.Refuse(ShiftCode::ReasonMissing, "Give the reason for the cancellation.");
    // Opened before the lookup so that the status read, the checks and the update below see the
    // same state. Each early return leaves without Commit.
    TTransaction transaction(db);
    const auto found = FindBet(db, session, form.Value("RECEIPT"));
    if (const auto* refusal = std::get_if<TRefusal>(&found))
        return reply.Refuse(refusal->Code, refusal->Message);
    const TBetRow& bet = std::get<TBetRow>(found);
    // A cancelled bet whose stored cancellation came from another counter or another RND falls
    // through to CancelRefusal. It is then refused as another counter's bet or as no longer open.
    if (bet.Status == "cancelled") {
        // The counter's own cancellation sent again because its reply was lost: the first answer.
        const auto earlier = CancellationOf(db, bet.Id);
        if (earlier && earlier->TerminalId == session.TerminalId && earlier->Rnd == *rnd)
            return TStoredReply::Replay(reply, earlier->Reply);
    }
    const auto shift = TDrawer::OpenShift(db, session.TerminalId);
    if (const auto refusal = CancelRefusal(db, session, bet, shift))
        return reply.Refuse(refusal->Code, refusal->Message);
    // The status = 'open' condition makes the update change nothing if the bet has left open since
    // it was read. Changes() then refuses rather than writing a second cancellation.
    TStatement& u = db.Query("UPDATE bets SET status = 'cancelled', settled_at = ? WHERE id = ? AND status = 'open'");
    const std::string now = TClock::Now();
    u.Bind(1, now).Bind(2, bet.Id);
    u.Run();
    if (db.Changes() != 1)
        return reply.Refuse(ShiftCode::NotCancellable, "This bet cannot be cancelled any more.");
    // Records who cancelled, in which shift and under which RND. The returned id becomes CANCELID
    // and the audit reference.
    TStatement& q = db.Query("INSERT INTO bet_cancellations (bet_id, terminal_id, shift_id, operator_id, session_id,"
                             " rnd, amount_cents, reason, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    q.Bind(1, bet.Id).Bind(2, session.TerminalId).Bind(3, *shift).Bind(4, session.OperatorId);
    q.Bind(5, session.LoginId).Bind(6, *rnd).Bind(7, bet.StakeCents).Bind(8, reason).Bind(9, now);
    q.Step();
    const std::int64_t id = q.Int(0);
    q.Run();
    q.Reset();
    // The stake leaves the drawer as a negative cancellation movement tied to the bet.
    TDrawer::Record(db, session.TerminalId, DrawerKind::Cancellation, bet.Id, -bet.StakeCents, session.OperatorId);
    AuditMoney(db, {"bet cancel", id, -bet.StakeCents, std::nullopt, &session, "bet " + std::to_string(bet.Id)});
    // The reply is built once and saved on the cancellation row for replays, then committed and
    // sent. The first answer and any repeat are therefore identical.
    const std::string stored = TStoredReply::Store({{"CANCELID", std::to_string(id)},
                                                    {"BETID", std::to_string(bet.Id)},
                                                    {"AMOUNT", FormatCents(bet.StakeCents)}});
    db.Query("UPDATE bet_cancellations SET reply = ? WHERE id = ?").Bind(1, stored).Bind(2, id).Run();
    transaction.Commit();
    TStoredReply::Replay(reply, stored);
}

void TBetDesk::Reprint(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    const auto rnd = TStoredReply::Rnd(form.Value("RND"));
    if (!rnd)
        return reply.Refuse(ShiftCode::BadRnd, "The request carries no valid RND.");
    TTransaction transaction(db);
    const std::string receipt = form.Value("RECEIPT");
    std::optional<TBetRow> bet;
    // With no RECEIPT the counter's own last bet is reprinted; a typed receipt may name a bet of
    // any counter of the shop.
    if (receipt.empty()) {
        bet = LastBetOf(db, session.TerminalId);
        if (!bet)
            return reply.Refuse(ShiftCode::NothingToReprint, "This counter has taken no bet yet.");
    } else {
        const auto found = FindBet(db, session, receipt);
        if (const auto* refusal = std::get_if<TRefusal>(&found))
            return reply.Refuse(refusal->Code, refusal->Message);
        bet = std::get<TBetRow>(found);
    }
    // A reprint already recorded for this bet and RND means the request was repeated. Its number
    // and time are reused and nothing is written.
    TStatement& r = db.Query("SELECT reprint_no, at FROM bet_reprints WHERE bet_id = ? AND rnd = ?");
    r.Bind(1, bet->Id).Bind(2, *rnd);
    std::int64_t number = 0;
    std::string at;
    if (r.Step()) {
        number = r.Int(0);
        at = r.Text(1);
    }
    r.Reset();
    if (number == 0) {
        // A new RND takes the next number: with two reprints on record it gets 3.
        number = ReprintCount(db, bet->Id) + 1;
        at = TClock::Now();
        TStatement& q = db.Query("INSERT INTO bet_reprints (bet_id, terminal_id, operator_id, session_id, rnd,"
                                 " reprint_no, at) VALUES (?, ?, ?, ?, ?, ?, ?)");
        q.Bind(1, bet->Id).Bind(2, session.TerminalId).Bind(3, session.OperatorId).Bind(4, session.LoginId);
        q.Bind(5, *rnd).Bind(6, number).Bind(7, at);
        q.Run();
        // Commit is reached only when a row was inserted; a replayed reprint has nothing to
        // commit.
        transaction.Commit();
    }
    reply.Ok();
    TBetBook::ReplayBet(db, bet->Id, reply);
    // DUPLICATE 1 marks the printout as a copy. For a repeated RND, REPRINTNO and REPRINTAT repeat
    // the first answer's values.
    reply.Set("RECEIPT", bet->Receipt);
    reply.Set("BETID", bet->Id);
    reply.Set("DUPLICATE", "1");
    reply.Set("REPRINTNO", number);
    reply.Set("REPRINTAT", Local(db, session.TerminalId, at));
    reply.Set("BETSTATUS", bet->Status);
    reply.Set("TERMINALID", bet->TerminalId);
    SetSelections(db, bet->Id, reply);
}

} // namespace kalvo_server
