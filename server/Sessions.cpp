#include "Sessions.h"

#include "Clock.h"
#include "Database.h"
#include "FormData.h"

namespace kalvo_server {

std::optional<TSession> TSessions::Check(TDatabase& db, const TFormData& form) {
    const auto terminal = form.Int("data1");
    const auto login = form.Int("loginid");
    const auto number = form.Int("sessionid");
    if (!terminal || !login || !number || *terminal <= 0 || *login <= 0 || *number < 0)
        return std::nullopt;
    return Find(db, *login, *terminal, *number);
}

std::optional<TSession> TSessions::Find(TDatabase& db, std::int64_t loginId, std::int64_t terminalId,
                                        std::int64_t sessionNumber) {
    TStatement& q = db.Query("SELECT s.id, s.terminal_id, s.operator_id, t.shop_id, s.session_number"
                             " FROM sessions s JOIN terminals t ON t.id = s.terminal_id"
                             " WHERE s.id = ?1 AND s.terminal_id = ?2 AND s.session_number = ?3"
                             " AND s.ended_at IS NULL");
    q.Bind(1, loginId).Bind(2, terminalId).Bind(3, sessionNumber);
    if (!q.Step())
        return std::nullopt;
    TSession s;
    s.LoginId = q.Int(0);
    s.TerminalId = q.Int(1);
    s.OperatorId = q.Int(2);
    s.ShopId = q.Int(3);
    s.SessionNumber = q.Int(4);
    q.Reset();
    return s;
}

void TSessions::End(TDatabase& db, std::int64_t loginId, std::string_view reason) {
    db.Query("UPDATE sessions SET ended_at = ?1, end_reason = ?2 WHERE id = ?3 AND ended_at IS NULL")
        .Bind(1, TClock::Now())
        .Bind(2, reason)
        .Bind(3, loginId)
        .Run();
}

} // namespace kalvo_server
