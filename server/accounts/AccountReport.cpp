/*
 * Answers GETREPORT for the counter's shop. The two named days become UTC instants at the start of
 * each day in the shop's zone, and every figure sums stored rows whose time falls in that
 * half-open range. BetSums reads stakes, stake tax and cancellations in one query, and Sum runs a
 * count-and-total query each for wins, deposits and account payouts. SetFigure writes each pair
 * into the reply, and BALANCE combines them. Each statement from db.Query is Reset after its
 * single row so the next call can bind it again.
 */
#include "accounts/AccountReport.h"

#include "betting/BetBook.h"
#include "betting/BetOrder.h"
#include "base/Clock.h"
#include "storage/Database.h"

#include <QDateTime>
#include <QTimeZone>

namespace kalvo_server {

namespace {

// A count of rows and the sum of their cents.
struct TFigure {
    std::int64_t Count = 0;
    std::int64_t Cents = 0;
};

// Binds the shop, the start and the end to placeholders 1 to 3 and reads one row of count and
// total; the callers' COALESCE makes a range with no rows give {0, 0}.
TFigure Sum(TDatabase& db, const char* sql, std::int64_t shopId, const std::string& from,
            const std::string& to) {
    TStatement& q = db.Query(sql);
    q.Bind(1, shopId).Bind(2, from).Bind(3, to);
    q.Step();
    const TFigure f{q.Int(0), q.Int(1)};
    // Reset before returning, so the same cached statement can be bound again by the next figure.
    q.Reset();
    return f;
}

struct TBetFigures {
    TFigure Bets;
    TFigure Tax;
    TFigure Cancelled;
};

// The stakes, the stake tax and the cancelled stakes come from the same bets: one pass over them.
TBetFigures BetSums(TDatabase& db, std::int64_t shopId, const std::string& from, const std::string& to) {
    TStatement& q =
        db.Query("SELECT COUNT(*), COALESCE(SUM(b.stake_cents), 0), COALESCE(SUM(b.stake_tax_cents), 0),"
                 " COALESCE(SUM(CASE WHEN b.status = 'cancelled' THEN 1 ELSE 0 END), 0),"
                 " COALESCE(SUM(CASE WHEN b.status = 'cancelled' THEN b.stake_cents ELSE 0 END), 0)"
                 " FROM bets b JOIN terminals t ON t.id = b.terminal_id"
                 " WHERE t.shop_id = ? AND b.placed_at >= ? AND b.placed_at < ?");
    q.Bind(1, shopId).Bind(2, from).Bind(3, to);
    q.Step();
    const std::int64_t count = q.Int(0);
    // Stakes and tax share the count of all bets, since both are read off every bet; the cancelled
    // figure counts only the cancelled rows. Cancelled stakes stay inside the stake total.
    const TBetFigures f{{count, q.Int(1)}, {count, q.Int(2)}, {q.Int(3), q.Int(4)}};
    q.Reset();
    return f;
}

void SetFigure(TReply& reply, const char* countKey, const char* amountKey, const TFigure& f) {
    reply.Set(countKey, f.Count);
    reply.Set(amountKey, FormatCents(f.Cents));
}

} // namespace

// The size check keeps the text to exactly ten characters, whatever looser forms the date parser
// might accept.
std::optional<std::string> TAccountReport::DayStartUtc(const std::string& day, const std::string& zone) {
    const QDate date = QDate::fromString(QString::fromStdString(day), "yyyy-MM-dd");
    // The server's clock counts nanoseconds in 64 bits and ends in 2262; no shop reports on days that
    // far off, so the range stays well inside it.
    if (day.size() != 10 || !date.isValid() || date < QDate(FirstYear, 1, 1) ||
        date > QDate(LastYear, 12, 31))
        return std::nullopt;
    // A zone name Qt does not know falls back to UTC instead of refusing the report.
    const QTimeZone tz(QByteArray::fromStdString(zone));
    const QDateTime start =
        tz.isValid() ? QDateTime(date, QTime(0, 0), tz) : QDateTime(date, QTime(0, 0), QTimeZone::utc());
    // For "2024-03-01" in UTC this is 1709251200 seconds, formatted as "2024-03-01 00:00:00". The
    // fixed-width text lets Report compare two starts as plain strings.
    const auto seconds = start.toSecsSinceEpoch();
    return TClock::Format(TClock::TTime(std::chrono::seconds(seconds)));
}

void TAccountReport::Report(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    const std::string zone = TBetBook::ShopTimeZone(db, session.TerminalId);
    const std::string startDay = form.Value("STARTDATE");
    const std::string endDay = form.Value("ENDDATE");
    const auto from = DayStartUtc(startDay, zone);
    const auto to = DayStartUtc(endDay, zone);
    // ENDDATE is the first day left out: STARTDATE 2024-03-01 with ENDDATE 2024-03-02 covers one
    // day, and equal dates are refused.
    if (!from || !to || *from >= *to)
        return reply.Refuse(ErrCode::BadRequest, "Give STARTDATE and a later ENDDATE as yyyy-mm-dd, from " +
                                                     std::to_string(FirstYear) + "-01-01 to " +
                                                     std::to_string(LastYear) + "-12-31.");
    // Counted in calendar days from the typed dates, not from the UTC strings, so a
    // daylight-saving change inside the range does not alter the count. 400 days pass; 401 are
    // refused.
    const qint64 days = QDate::fromString(QString::fromStdString(startDay), "yyyy-MM-dd")
                            .daysTo(QDate::fromString(QString::fromStdString(endDay), "yyyy-MM-dd"));
    if (days > MaxDays)
        return reply.Refuse(ErrCode::BadRequest, "A report covers at most 400 days.");

    // Every figure reads stored rows of the shop's counters whose time lies in [from, to).
    const TBetFigures betFigures = BetSums(db, session.ShopId, *from, *to);
    const TFigure& bets = betFigures.Bets;
    const TFigure& tax = betFigures.Tax;
    const TFigure& cancelled = betFigures.Cancelled;
    // Wins count by the time they were paid, not by when their bets were placed.
    const TFigure wins =
        Sum(db,
            "SELECT COUNT(*), COALESCE(SUM(p.amount_cents), 0) FROM bet_payouts p JOIN terminals t"
            " ON t.id = p.terminal_id WHERE t.shop_id = ? AND p.paid_at >= ? AND p.paid_at < ?",
            session.ShopId, *from, *to);
    const TFigure deposits = Sum(db,
                                 "SELECT COUNT(*), COALESCE(SUM(amount_cents), 0) FROM deposits"
                                 " WHERE shop_id = ? AND created_at >= ? AND created_at < ?",
                                 session.ShopId, *from, *to);
    // A forced payout cancelled later was still handed over at the counter.
    const TFigure payouts =
        Sum(db,
            "SELECT COUNT(*), COALESCE(SUM(net_cents), 0) FROM payout_requests WHERE shop_id = ?"
            " AND state IN ('paid', 'forced', 'cancelled') AND paid_at >= ? AND paid_at < ?",
            session.ShopId, *from, *to);
    reply.Ok();
    // Stakes include cancelled bets, so BALANCE below subtracts CAMOUNT. For example, stakes
    // 100.00, cancelled 10.00, wins 30.00, deposits 50.00 and payouts 20.00 give 90.00.
    SetFigure(reply, "BCOUNT", "STAKES", bets);
    // The tax goes out as an amount only; its count would repeat BCOUNT.
    reply.Set("TAX", FormatCents(tax.Cents));
    SetFigure(reply, "CCOUNT", "CAMOUNT", cancelled);
    SetFigure(reply, "WINSCOUNT", "WINSAMOUNT", wins);
    SetFigure(reply, "DCOUNT", "DAMOUNT", deposits);
    SetFigure(reply, "ACPAYCOUNT", "ACPAYAMOUNT", payouts);
    // What the shop's tills took in over the range, net: the same sum the terminal's total row makes.
    reply.Set("BALANCE",
              FormatCents(bets.Cents - cancelled.Cents - wins.Cents + deposits.Cents - payouts.Cents));
}

} // namespace kalvo_server
