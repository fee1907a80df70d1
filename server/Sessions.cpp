/*
 * Finds and maintains the live terminal sessions in the sessions table. Live reads one open
 * session that matches the login, terminal and remote address, and the session number when one is
 * given. StillLive ends that session as "idle" when it has been quiet too long. Find, reached
 * through Check by session requests, also records the request time at most once a minute.
 * FindLive, used with page tokens, never records it.
 */
#include "Sessions.h"

#include "Clock.h"
#include "Database.h"
#include "FormData.h"

#include <chrono>

namespace kalvo_server {

namespace {

// The last request is written down at most this often: a session request would otherwise write to
// the database every time, and the idle time is counted in hours.
constexpr auto TouchInterval = std::chrono::minutes(1);

// The session together with its last-seen text, which Find needs in order to decide whether to
// record the request.
struct TFound {
    TSession Session;
    std::string LastSeen;
};

// The session by its LoginID and terminal, and by its number when one is given.
std::optional<TFound> Live(TDatabase& db, std::int64_t loginId, std::int64_t terminalId,
                           std::optional<std::int64_t> sessionNumber, const std::string& remoteAddress) {
    const std::string sql =
        std::string("SELECT s.id, s.terminal_id, s.operator_id, t.shop_id, s.session_number,"
                    " COALESCE(s.last_seen_at, s.started_at)"
                    " FROM sessions s JOIN terminals t ON t.id = s.terminal_id"
                    " WHERE s.id = ?1 AND s.terminal_id = ?2 AND s.remote_addr = ?3"
                    " AND s.ended_at IS NULL") +
        (sessionNumber ? " AND s.session_number = ?4" : "");
    TStatement& q = db.Query(sql);
    q.Bind(1, loginId).Bind(2, terminalId).Bind(3, remoteAddress);
    if (sessionNumber)
        q.Bind(4, *sessionNumber);
    if (!q.Step())
        return std::nullopt;
    TFound found;
    found.Session.LoginId = q.Int(0);
    found.Session.TerminalId = q.Int(1);
    found.Session.OperatorId = q.Int(2);
    found.Session.ShopId = q.Int(3);
    found.Session.SessionNumber = q.Int(4);
    found.LastSeen = q.Text(5);
    q.Reset();
    return found;
}

// Ends the session when it has been idle too long; true when it is still live.
bool StillLive(TDatabase& db, const TFound& found, int idleMinutes, TClock::TTime now) {
    // A last-seen time that does not parse counts as now, so the session stays live. An idle time
    // of 0 or less never ends a session. With 60 minutes, a session last seen 60 minutes ago is
    // still live; one last seen 61 minutes ago is ended.
    const auto lastSeen = TClock::Parse(found.LastSeen).value_or(now);
    if (idleMinutes <= 0 || now - lastSeen <= std::chrono::minutes(idleMinutes))
        return true;
    db.InTransaction([&] { TSessions::End(db, found.Session.LoginId, "idle"); });
    return false;
}

} // namespace

bool TSessions::Named(const TFormData& form) {
    return form.Has("data1") && form.Has("loginid") && form.Has("sessionid");
}

std::optional<TSession> TSessions::Check(TDatabase& db, const TFormData& form,
                                         const std::string& remoteAddress, int idleMinutes) {
    const auto terminal = form.Int("data1");
    const auto login = form.Int("loginid");
    const auto number = form.Int("sessionid");
    // The terminal and LoginID must be positive, while session number 0 is accepted.
    if (!terminal || !login || !number || *terminal <= 0 || *login <= 0 || *number < 0)
        return std::nullopt;
    return Find(db, *login, *terminal, *number, remoteAddress, idleMinutes);
}

std::optional<TSession> TSessions::Find(TDatabase& db, std::int64_t loginId, std::int64_t terminalId,
                                        std::int64_t sessionNumber, const std::string& remoteAddress,
                                        int idleMinutes) {
    const std::optional<TFound> found = Live(db, loginId, terminalId, sessionNumber, remoteAddress);
    const TClock::TTime now = TClock::Current();
    if (!found || !StillLive(db, *found, idleMinutes, now))
        return std::nullopt;
    // With the one-minute interval, a session last seen 30 seconds ago is not written. One last
    // seen 90 seconds ago gets last_seen_at set to now.
    if (now - TClock::Parse(found->LastSeen).value_or(now) >= TouchInterval) {
        db.InTransaction([&] {
            db.Query("UPDATE sessions SET last_seen_at = ?1 WHERE id = ?2 AND ended_at IS NULL")
                .Bind(1, TClock::Format(now))
                .Bind(2, loginId)
                .Run();
        });
    }
    return found->Session;
}

std::optional<TSession> TSessions::FindLive(TDatabase& db, std::int64_t loginId, std::int64_t terminalId,
                                            const std::string& remoteAddress, int idleMinutes) {
    const std::optional<TFound> found = Live(db, loginId, terminalId, std::nullopt, remoteAddress);
    if (!found || !StillLive(db, *found, idleMinutes, TClock::Current()))
        return std::nullopt;
    return found->Session;
}

void TSessions::End(TDatabase& db, std::int64_t loginId, std::string_view reason) {
    // Only a session that has not ended is changed, so ending it twice keeps the first time and
    // reason. End opens no transaction of its own; StillLive wraps it in one.
    db.Query("UPDATE sessions SET ended_at = ?1, end_reason = ?2 WHERE id = ?3 AND ended_at IS NULL")
        .Bind(1, TClock::Now())
        .Bind(2, reason)
        .Bind(3, loginId)
        .Run();
}

} // namespace kalvo_server
