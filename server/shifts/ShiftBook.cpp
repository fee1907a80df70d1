/*
 * Keeps each counter's shift row and its drawer movements in the database, and answers the four
 * shift requests. Open, MoveCash and Close first check the form. Then, within one transaction,
 * they look up the counter's newest shift and replay the stored reply when the RND matches an
 * earlier request. Otherwise they write the change, store the reply lines beside it, commit, and
 * answer by replaying those same lines. The expected cash is the opening float plus the sum of the
 * shift's drawer totals, computed the same way for State, MoveCash and Close.
 */
#include "shifts/ShiftBook.h"

#include "accounts/ClientAccounts.h"
#include "base/Clock.h"
#include "betting/BetBook.h"
#include "betting/BetOrder.h"
#include "drawer/Drawer.h"
#include "shifts/ShiftCodes.h"
#include "shifts/StoredReply.h"
#include "storage/Database.h"
#include "storage/Transaction.h"

#include <cstdlib>
#include <optional>

namespace kalvo_server {

namespace {

using TLines = TStoredReply::TLines;

// One row of shifts as LatestShift reads it. Closed comes from closed_at being set, and CloseRnd
// is 0 while the shift is open.
struct TShiftRow {
    std::int64_t Id = 0;
    std::int64_t FloatCents = 0;
    std::int64_t OpenRnd = 0;
    std::string OpenedAt;
    bool Closed = false;
    std::int64_t CloseRnd = 0;
    std::string OpenReply;
    std::string CloseReply;
};

// The counter's newest shift, one step down its index: a request sent again is always about it.
std::optional<TShiftRow> LatestShift(TDatabase& db, std::int64_t terminalId) {
    // The highest id is the newest shift. Any older shift is never looked at here, so a replay
    // works only for the counter's latest shift.
    TStatement& q = db.Query("SELECT id, float_cents, open_rnd, opened_at, closed_at IS NOT NULL,"
                             " COALESCE(close_rnd, 0), open_reply, close_reply FROM shifts"
                             " WHERE terminal_id = ? ORDER BY id DESC LIMIT 1");
    q.Bind(1, terminalId);
    // Empty when the counter has never opened a shift.
    std::optional<TShiftRow> row;
    if (q.Step())
        row = TShiftRow{q.Int(0), q.Int(1), q.Int(2), q.Text(3), q.Int(4) != 0, q.Int(5), q.Text(6), q.Text(7)};
    q.Reset();
    return row;
}

// Turns a stored UTC time into the shop's zone. Text that does not parse as a time is passed
// through unchanged.
std::string Local(TDatabase& db, const TSession& session, const std::string& utc) {
    const auto at = TClock::Parse(utc);
    return at ? TClock::FormatIn(*at, TBetBook::ShopTimeZone(db, session.TerminalId)) : utc;
}

// The shop's currency, and how far the counted drawer may be off before Close asks for a comment.
struct TShopRules {
    std::string Currency;
    std::int64_t CommentAboveCents = 0;
};

// An unknown shop gives an empty currency and a threshold of 0, so any difference at all then
// needs a comment.
TShopRules ShopRules(TDatabase& db, std::int64_t shopId) {
    TStatement& q = db.Query("SELECT currency, drawer_comment_cents FROM shops WHERE id = ?");
    q.Bind(1, shopId);
    TShopRules rules;
    if (q.Step())
        rules = TShopRules{q.Text(0), q.Int(1)};
    q.Reset();
    return rules;
}

// Adds DENOM_1, DENOM_2 … from the largest note or coin down, then ITEM_COUNT as their number. A
// currency with no rows gives ITEM_COUNT 0.
void SetDenominations(TDatabase& db, const std::string& currency, TReply& reply) {
    TStatement& q =
        db.Query("SELECT cents FROM currency_denominations WHERE currency = ? ORDER BY cents DESC");
    q.Bind(1, currency);
    int n = 0;
    while (q.Step())
        reply.Add("DENOM_" + std::to_string(++n), FormatCents(q.Int(0)));
    reply.Set("ITEM_COUNT", n);
}

// Float 10000 with drawer totals summing to 2500 gives 12500 cents expected.
std::int64_t Expected(TDatabase& db, const TShiftRow& shift) {
    return shift.FloatCents + TDrawer::Sum(TDrawer::Totals(db, shift.Id));
}

// Strips spaces and tabs at both ends: "  late \t" becomes "late", and an all-blank text becomes
// empty.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Builds the shift report that Close stores. It holds one numbered group of
// KIND/KINDNAME/COUNT/SUM per drawer total, then the expected, counted and difference amounts and
// the comment.
TLines ReportLines(TDatabase& db, const TSession& session, const TShiftRow& shift, std::int64_t countedCents,
                   const std::string& comment, const std::string& closedAt) {
    const auto totals = TDrawer::Totals(db, shift.Id);
    const std::int64_t expected = shift.FloatCents + TDrawer::Sum(totals);
    TLines lines = {{"SHIFTID", std::to_string(shift.Id)},
                    {"OPENEDAT", Local(db, session, shift.OpenedAt)},
                    {"CLOSEDAT", Local(db, session, closedAt)},
                    {"FLOAT", FormatCents(shift.FloatCents)},
                    {"ITEM_COUNT", std::to_string(totals.size())}};
    for (std::size_t i = 0; i < totals.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        lines.emplace_back("KIND_" + n, n);
        lines.emplace_back("KINDNAME_" + n, totals[i].Kind);
        lines.emplace_back("COUNT_" + n, std::to_string(totals[i].Count));
        lines.emplace_back("SUM_" + n, FormatCents(totals[i].SumCents));
    }
    lines.emplace_back("EXPECTED", FormatCents(expected));
    lines.emplace_back("COUNTED", FormatCents(countedCents));
    // Positive means more cash than expected. Counted 12400 against 12500 expected gives -100.
    lines.emplace_back("DIFFERENCE", FormatCents(countedCents - expected));
    lines.emplace_back("COMMENT", comment);
    return lines;
}

} // namespace

// Answers whether the counter has an open shift. SHIFTID 0 means none, and only an open shift gets
// its times and amounts. The shop's currency, comment threshold and denominations come in either
// case.
void TShiftBook::State(TDatabase& db, const TSession& session, TReply& reply) {
    const TShopRules rules = ShopRules(db, session.ShopId);
    reply.Ok();
    const auto shift = LatestShift(db, session.TerminalId);
    if (shift && !shift->Closed) {
        reply.Set("SHIFTID", shift->Id);
        reply.Set("OPENEDAT", Local(db, session, shift->OpenedAt));
        reply.Set("FLOAT", FormatCents(shift->FloatCents));
        reply.Set("EXPECTED", FormatCents(Expected(db, *shift)));
    } else {
        reply.Set("SHIFTID", 0);
    }
    reply.Set("CURRENCY", rules.Currency);
    reply.Set("COMMENTABOVE", FormatCents(rules.CommentAboveCents));
    SetDenominations(db, rules.Currency, reply);
}

// Opens a shift with the counted float.
void TShiftBook::Open(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    const auto rnd = TStoredReply::Rnd(form.Value("RND"));
    if (!rnd)
        return reply.Refuse(ShiftCode::BadRnd, "The request carries no valid RND.");
    const auto floatCents = TStoredReply::Cents(form.Value("FLOAT"));
    if (!floatCents)
        return reply.Refuse(ShiftCode::BadAmount, "The float is not a valid amount.");
    TTransaction transaction(db);
    const auto latest = LatestShift(db, session.TerminalId);
    // Checked before the open-shift test, so the same request sent again gets its first answer
    // even if that shift has since been closed.
    if (latest && latest->OpenRnd == *rnd)
        return TStoredReply::Replay(reply, latest->OpenReply);
    // A counter holds at most one open shift. Any other RND is refused until the current one is
    // closed.
    if (latest && !latest->Closed)
        return reply.Refuse(ShiftCode::ShiftOpenAlready, "This counter has an open shift already.");
    const std::string now = TClock::Now();
    TStatement& q = db.Query("INSERT INTO shifts (terminal_id, shop_id, opened_by, opened_at, open_rnd,"
                             " float_cents) VALUES (?, ?, ?, ?, ?, ?) RETURNING id");
    q.Bind(1, session.TerminalId).Bind(2, session.ShopId).Bind(3, session.OperatorId).Bind(4, now);
    q.Bind(5, *rnd).Bind(6, *floatCents);
    q.Step();
    const std::int64_t id = q.Int(0);
    q.Run();
    q.Reset();
    // Expected equals the float at opening, since no drawer movement exists yet.
    const TLines lines = {{"SHIFTID", std::to_string(id)},
                          {"OPENEDAT", Local(db, session, now)},
                          {"FLOAT", FormatCents(*floatCents)},
                          {"EXPECTED", FormatCents(*floatCents)}};
    // The stored text is written into the shift row before the commit, and the answer is a replay
    // of it. The first answer and any resent answer are then built the same way.
    const std::string stored = TStoredReply::Store(lines);
    db.Query("UPDATE shifts SET open_reply = ? WHERE id = ?").Bind(1, stored).Bind(2, id).Run();
    transaction.Commit();
    TStoredReply::Replay(reply, stored);
}

// Records cash the operator puts into or takes out of the drawer for the open shift.
void TShiftBook::MoveCash(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    const auto rnd = TStoredReply::Rnd(form.Value("RND"));
    if (!rnd)
        return reply.Refuse(ShiftCode::BadRnd, "The request carries no valid RND.");
    const std::string type = form.Value("TYPE");
    if (type != "1" && type != "2")
        return reply.Refuse(ShiftCode::BadDirection, "TYPE is 1 for cash in or 2 for cash out.");
    const auto cents = TStoredReply::Cents(form.Value("AMOUNT"));
    // Zero is refused, so every movement changes the drawer.
    if (!cents || *cents == 0)
        return reply.Refuse(ShiftCode::BadAmount, "The amount is not a valid amount.");
    const std::string reason = Trimmed(form.Value("REASON"));
    if (reason.empty())
        return reply.Refuse(ShiftCode::ReasonMissing, "Give the reason for the cash movement.");
    const bool in = type == "1";
    const std::string_view kind = in ? DrawerKind::CashIn : DrawerKind::CashOut;
    // Cash out is stored negative: TYPE 2 with AMOUNT "20" stores -2000. That way the drawer
    // totals add straight into the expected cash.
    const std::int64_t amount = in ? *cents : -*cents;

    TTransaction transaction(db);
    // There is no replay once the shift is closed: a resent movement then gets NoOpenShift.
    const auto latest = LatestShift(db, session.TerminalId);
    if (!latest || latest->Closed)
        return reply.Refuse(ShiftCode::NoOpenShift, "This counter has no open shift.");
    // RNDs are matched within the shift only, so the same RND in another shift is a new movement.
    TStatement& r = db.Query("SELECT kind, amount_cents, reply FROM drawer_movements"
                             " WHERE shift_id = ? AND rnd = ?");
    r.Bind(1, latest->Id).Bind(2, *rnd);
    if (r.Step()) {
        // A repeat counts as the same request only if both kind and signed amount match. The same
        // RND with other content is refused, not replayed.
        const bool same = r.Text(0) == kind && r.Int(1) == amount;
        const std::string stored = r.Text(2);
        r.Reset();
        if (same)
            return TStoredReply::Replay(reply, stored);
        return reply.Refuse(ShiftCode::RepeatedRnd, "This RND belongs to another cash movement of the shift.");
    }
    r.Reset();
    TStatement& q = db.Query("INSERT INTO drawer_movements (shift_id, kind, reference_id, amount_cents,"
                             " operator_id, at, rnd, reason) VALUES (?, ?, 0, ?, ?, ?, ?, ?) RETURNING id");
    q.Bind(1, latest->Id).Bind(2, kind).Bind(3, amount).Bind(4, session.OperatorId).Bind(5, TClock::Now());
    q.Bind(6, *rnd).Bind(7, reason);
    q.Step();
    const std::int64_t id = q.Int(0);
    q.Run();
    q.Reset();
    // Each movement is also handed to AuditMoney with its kind, id, signed amount, session and
    // reason.
    AuditMoney(db, {std::string(kind), id, amount, std::nullopt, &session, reason});
    const TLines lines = {{"MOVEID", std::to_string(id)},
                          {"AMOUNT", FormatCents(*cents)},
                          {"EXPECTED", FormatCents(Expected(db, *latest))}};
    const std::string stored = TStoredReply::Store(lines);
    db.Query("UPDATE drawer_movements SET reply = ? WHERE id = ?").Bind(1, stored).Bind(2, id).Run();
    transaction.Commit();
    TStoredReply::Replay(reply, stored);
}

// Closes the open shift against the cash counted out of the drawer.
void TShiftBook::Close(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    const auto rnd = TStoredReply::Rnd(form.Value("RND"));
    if (!rnd)
        return reply.Refuse(ShiftCode::BadRnd, "The request carries no valid RND.");
    const auto counted = TStoredReply::Cents(form.Value("COUNTED"));
    if (!counted)
        return reply.Refuse(ShiftCode::BadAmount, "The counted cash is not a valid amount.");
    const std::string comment = Trimmed(form.Value("COMMENT"));

    TTransaction transaction(db);
    const auto latest = LatestShift(db, session.TerminalId);
    // A resent close is recognised only on the latest shift once it is closed and its close_rnd
    // matches.
    if (latest && latest->Closed && latest->CloseRnd == *rnd)
        return TStoredReply::Replay(reply, latest->CloseReply);
    if (!latest || latest->Closed)
        return reply.Refuse(ShiftCode::NoOpenShift, "This counter has no open shift.");
    const std::int64_t expected = Expected(db, *latest);
    const std::int64_t difference = *counted - expected;
    const TShopRules rules = ShopRules(db, session.ShopId);
    // Threshold 100 with counted 9850 against 10000 expected: the difference is -150, its size 150
    // is over 100, and with no comment the close is refused. At exactly 100 it passes.
    if (std::llabs(difference) > rules.CommentAboveCents && comment.empty())
        return reply.Refuse(ShiftCode::CommentRequired,
                            "The drawer is " + FormatCents(difference) + " out; say why before closing.");
    const std::string now = TClock::Now();
    const std::string stored =
        TStoredReply::Store(ReportLines(db, session, *latest, *counted, comment, now));
    // The closed_at IS NULL condition leaves an already-closed row unchanged.
    TStatement& u = db.Query("UPDATE shifts SET closed_by = ?, closed_at = ?, close_rnd = ?, expected_cents = ?,"
                             " counted_cents = ?, difference_cents = ?, comment = ?, close_reply = ?"
                             " WHERE id = ? AND closed_at IS NULL");
    u.Bind(1, session.OperatorId).Bind(2, now).Bind(3, *rnd).Bind(4, expected).Bind(5, *counted);
    u.Bind(6, difference).Bind(7, comment).Bind(8, stored).Bind(9, latest->Id);
    u.Run();
    transaction.Commit();
    TStoredReply::Replay(reply, stored);
}

} // namespace kalvo_server
