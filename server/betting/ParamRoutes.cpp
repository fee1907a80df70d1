/*
 * Answers the terminal's termparams script with its configuration in one reply: tax, maximum folds
 * and minimum stake with the shop's time zone, per-fold minimum stakes, feature values, numbered
 * typed parameters, and two signed page addresses. Each part reads its own table, keyed by the
 * terminal id. The page addresses are written last, under the same PARAM_/PTYPE_ keys that
 * terminal_params rows use.
 */
#include "betting/ParamRoutes.h"

#include "logon/PageTokens.h"
#include "base/ServerConfig.h"
#include "betting/BetBook.h"

#include <cstdio>

namespace kalvo_server {

namespace {

// Two decimals, so a minimum stake of 2.5 is sent as "2.50".
std::string Decimal(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

void StandardParams(TDatabase& db, std::int64_t terminalId, TReply& reply) {
    TStatement& q = db.Query("SELECT stake_tax, max_folds, min_stake FROM terminals WHERE id = ?1");
    q.Bind(1, terminalId);
    // With no row for the terminal, none of the standard keys is sent, and TIMEZONE is not sent
    // either.
    if (!q.Step())
        return;
    reply.Set("TOTAX", q.Int(0));
    reply.Set("MAXFOLDS", q.Int(1));
    reply.Set("MINBET", q.Int(2));
    q.Reset();
    // Kick-offs travel in UTC; the terminal shows them on the shop's clock.
    const std::string zone = TBetBook::ShopTimeZone(db, terminalId);
    // An empty zone sends no TIMEZONE key at all.
    if (!zone.empty())
        reply.Set("TIMEZONE", zone);
}

void FoldMinimums(TDatabase& db, std::int64_t terminalId, TReply& reply) {
    TStatement& q =
        db.Query("SELECT folds, min_stake FROM terminal_fold_minimums WHERE terminal_id = ?1 ORDER BY folds");
    q.Bind(1, terminalId);
    // Sends one key per configured fold count: folds 3 with a minimum of 5 give
    // MINSTAKEFOLDS[3]=5.00. Fold counts without a row send nothing.
    while (q.Step())
        reply.Set("MINSTAKEFOLDS[" + std::to_string(q.Int(0)) + "]", Decimal(q.Float(1)));
}

void Features(TDatabase& db, std::int64_t terminalId, TReply& reply) {
    TStatement& q = db.Query(
        "SELECT feature_id, value FROM terminal_features WHERE terminal_id = ?1 ORDER BY feature_id");
    q.Bind(1, terminalId);
    // Sends FEATUREID[id]=value for each row, in id order.
    while (q.Step())
        reply.Set("FEATUREID[" + std::to_string(q.Int(0)) + "]", q.Int(1));
}

void TypedParams(TDatabase& db, std::int64_t terminalId, TReply& reply) {
    TStatement& q = db.Query("SELECT param_no, value, ptype FROM terminal_params WHERE terminal_id = ?1"
                             " ORDER BY param_no");
    q.Bind(1, terminalId);
    // PARAM_n is always sent as text; PTYPE_n is sent only where the type is not NULL.
    while (q.Step()) {
        const std::string n = std::to_string(q.Int(0));
        reply.Set("PARAM_" + n, q.Text(1));
        if (!q.IsNull(2))
            reply.Set("PTYPE_" + n, q.Int(2));
    }
}

// The addresses of the terminal's own pages, signed for this session; the terminal appends its usual
// query to them.
void PageAddresses(TRequestContext& context, const TSession& session, TReply& reply) {
    const TServerContext& server = context.Server();
    // One token serves both addresses. It is issued for this session and lasts the configured
    // PageTokenHours.
    const std::string token =
        TPageTokens::Issue(server.PageTokenKey, session, std::chrono::hours(server.Config.PageTokenHours));
    const auto add = [&reply](int n, const std::string& address) {
        reply.Set("PARAM_" + std::to_string(n), address);
        reply.Set("PTYPE_" + std::to_string(n), 1);
    };
    // The ledger sits under the web folder and the payout page under the script folder; both are
    // sent with type 1.
    add(TPageTokens::LedgerParam, server.BaseUrl + TRouter::WebFolder + "ledger/" + token);
    add(TPageTokens::PayoutPageParam, server.BaseUrl + TRouter::ScriptFolder + "browse_payoutac/" + token);
}

} // namespace

void TParamRoutes::Register(TRouter& router) {
    router.SessionScript("termparams", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TDatabase& db = context.Db();
        StandardParams(db, session.TerminalId, reply);
        FoldMinimums(db, session.TerminalId, reply);
        Features(db, session.TerminalId, reply);
        TypedParams(db, session.TerminalId, reply);
        PageAddresses(context, session, reply);
    });
}

} // namespace kalvo_server
