#include "payouts/WinPayouts.h"

#include "betting/BetOrder.h"
#include "base/Clock.h"
#include "drawer/Drawer.h"
#include "storage/Database.h"
#include "http/FormData.h"
#include "storage/Transaction.h"

#include <optional>
#include <variant>

namespace kalvo_server {

namespace {

struct TReceiptRef {
    std::int64_t Number = 0;
    std::int64_t Terminal = 0; // 0: any counter of the shop
};

struct TWinningBet {
    std::int64_t Id = 0;
    std::string Status;
    std::int64_t WinCents = 0;
};

struct TRefusal {
    int Code;
    std::string Message;
};

// Each counter numbers its receipts from 1, so a shop with two counters has two receipts 7. The
// counter's number before a dot ("2.7") tells them apart.
std::optional<TReceiptRef> ParseReceipt(const std::string& text) {
    const auto dot = text.find('.');
    const auto number = TFormData::ParseInt(dot == std::string::npos ? text : text.substr(dot + 1));
    if (!number || *number <= 0)
        return std::nullopt;
    if (dot == std::string::npos)
        return TReceiptRef{*number, 0};
    const auto terminal = TFormData::ParseInt(text.substr(0, dot));
    if (!terminal || *terminal <= 0)
        return std::nullopt;
    return TReceiptRef{*number, *terminal};
}

std::variant<TWinningBet, TRefusal> FindBet(TDatabase& db, const TSession& session, const std::string& text) {
    const auto ref = ParseReceipt(text);
    if (!ref)
        return TRefusal{ErrCode::BadRequest, "The receipt number is not a number."};
    // Each counter of the shop is one step into its receipts; the receipt number alone would walk
    // that number's bets at every counter of every shop.
    TStatement& q = db.Query("SELECT b.id, b.status, b.win_cents FROM bets b WHERE b.terminal_id IN"
                             " (SELECT id FROM terminals WHERE shop_id = ?2 AND (?3 = 0 OR id = ?3))"
                             " AND b.receipt_number = ?1 LIMIT 2");
    q.Bind(1, ref->Number).Bind(2, session.ShopId).Bind(3, ref->Terminal);
    std::optional<TWinningBet> found;
    bool shared = false;
    while (q.Step()) {
        shared = found.has_value();
        found = TWinningBet{q.Int(0), q.Text(1), q.Int(2)};
    }
    if (!found)
        return TRefusal{WinCode::UnknownReceipt, "No bet of this shop has this receipt number."};
    // Paying the bet of one counter against the receipt of another would pay the wrong customer.
    if (shared)
        return TRefusal{WinCode::SharedReceipt, "Several counters of this shop have this receipt number;"
                                                " type the counter's number, a dot and the receipt number."};
    if (found->Status == "cancelled")
        return TRefusal{WinCode::Cancelled, "This bet was cancelled; its receipt pays nothing."};
    if (found->Status == "open")
        return TRefusal{WinCode::NotSettled, "This bet is not settled yet."};
    if (found->Status == "lost")
        return TRefusal{WinCode::Lost, "This bet did not win."};
    return *found;
}

struct TPayoutRow {
    std::int64_t Id = 0;
    std::int64_t TerminalId = 0;
    std::int64_t AmountCents = 0;
};

std::optional<TPayoutRow> PayoutOf(TDatabase& db, std::int64_t betId) {
    TStatement& q = db.Query("SELECT id, terminal_id, amount_cents FROM bet_payouts WHERE bet_id = ?1");
    q.Bind(1, betId);
    std::optional<TPayoutRow> row;
    if (q.Step())
        row = TPayoutRow{q.Int(0), q.Int(1), q.Int(2)};
    q.Reset();
    return row;
}

std::int64_t RecordPayout(TDatabase& db, const TSession& session, const TWinningBet& bet) {
    const std::string now = TClock::Now();
    TStatement& p =
        db.Query("INSERT INTO bet_payouts (bet_id, terminal_id, session_id, operator_id, amount_cents,"
                 " paid_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    p.Bind(1, bet.Id).Bind(2, session.TerminalId).Bind(3, session.LoginId).Bind(4, session.OperatorId);
    p.Bind(5, bet.WinCents).Bind(6, now);
    p.Run();
    const std::int64_t payoutId = db.LastInsertId();
    TStatement& a =
        db.Query("INSERT INTO money_audit (at, kind, terminal_id, operator_id, session_id,"
                 " reference_id, amount_cents, detail) VALUES (?1, 'bet payout', ?2, ?3, ?4, ?5, ?6, ?7)");
    a.Bind(1, now).Bind(2, session.TerminalId).Bind(3, session.OperatorId).Bind(4, session.LoginId);
    a.Bind(5, payoutId).Bind(6, -bet.WinCents).Bind(7, "bet " + std::to_string(bet.Id) + " " + bet.Status);
    a.Run();
    TDrawer::Record(db, session.TerminalId, DrawerKind::WinPayout, payoutId, -bet.WinCents, session.OperatorId);
    return payoutId;
}

void SetWin(TReply& reply, const TWinningBet& bet, std::int64_t amountCents, bool paid) {
    reply.Set("BETID", bet.Id);
    reply.Set("AMOUNT", FormatCents(amountCents));
    reply.Set("PAYSTATUS", paid ? "1" : "0");
}

void SetPaid(TReply& reply, const TPayoutRow& payout, const TWinningBet& bet) {
    reply.Ok();
    reply.Set("PAYID", payout.Id);
    reply.Set("BETID", bet.Id);
    reply.Set("AMOUNT", FormatCents(payout.AmountCents));
}

} // namespace

void TWinPayouts::GetWin(TDatabase& db, const TSession& session, const std::string& receipt, TReply& reply) {
    const auto found = FindBet(db, session, receipt);
    if (const auto* refusal = std::get_if<TRefusal>(&found))
        return reply.Refuse(refusal->Code, refusal->Message);
    const TWinningBet& bet = std::get<TWinningBet>(found);
    reply.Ok();
    if (bet.Status == "paid") {
        const auto payout = PayoutOf(db, bet.Id);
        return SetWin(reply, bet, payout ? payout->AmountCents : 0, true);
    }
    SetWin(reply, bet, bet.WinCents, false);
}

void TWinPayouts::Pay(TDatabase& db, const TSession& session, const std::string& receipt, TReply& reply) {
    reply.Set("PAYID", "0");
    TTransaction transaction(db);
    const auto found = FindBet(db, session, receipt);
    if (const auto* refusal = std::get_if<TRefusal>(&found))
        return reply.Refuse(refusal->Code, refusal->Message);
    const TWinningBet& bet = std::get<TWinningBet>(found);
    if (bet.Status == "paid") {
        // The counter that was granted the payout sends it again when its reply was lost: the cash went
        // over its own desk, so the first answer stands. Any other counter is told it is paid already.
        const auto payout = PayoutOf(db, bet.Id);
        if (payout && payout->TerminalId == session.TerminalId)
            return SetPaid(reply, *payout, bet);
        return reply.Refuse(WinCode::AlreadyPaid, "This bet has been paid out already.");
    }
    // The write transaction began before the bet was read, so no other payout can come between the
    // check and this change; the status condition and the payouts' unique bet id guard it as well.
    TStatement& u = db.Query("UPDATE bets SET status = 'paid' WHERE id = ?1 AND status IN ('won', 'void')");
    u.Bind(1, bet.Id);
    u.Run();
    if (db.Changes() != 1)
        return reply.Refuse(WinCode::AlreadyPaid, "This bet has been paid out already.");
    const std::int64_t payoutId = RecordPayout(db, session, bet);
    transaction.Commit();
    SetPaid(reply, {payoutId, session.TerminalId, bet.WinCents}, bet);
}

} // namespace kalvo_server
