/*
 * Decides whether a session request's three numbers name a live session from the address that
 * logged it on. Check parses the form, and Find reads the row, ends it when idle, writes
 * last_seen_at at most once per TouchInterval and keeps the result in the cache. Cached asks the
 * cache with that same interval, so a cache hit means the database recorded a request within the
 * last minute. FindLive reads without the session number and leaves both last_seen_at and the
 * cache alone. End forgets the cache entry before the row is marked ended.
 */
#include "http/Sessions.h"

#include "base/Clock.h"
#include "storage/Database.h"
#include "http/FormData.h"

#include <chrono>

namespace kalvo_server {

namespace {

// The last request is written down at most this often: a session request would otherwise write to
// the database every time, and the idle time is counted in hours.
constexpr auto TouchInterval = std::chrono::minutes(1);

struct TFound {
    // LastSeen stays as the database's text; TClock::Parse reads it when it is needed.
    TSession Session;
    std::string LastSeen;
};

// The session by its LoginID and terminal, and by its number when one is given.
std::optional<TFound> Live(TDatabase& db, std::int64_t loginId, std::int64_t terminalId,
                           std::optional<std::int64_t> sessionNumber, const std::string& remoteAddress) {
    // COALESCE makes a session with no recorded request count from its start. The ?4 condition is
    // added only when a number is given, while ?1 to ?3 are always bound.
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
    // Reset runs only after the row has been copied out.
    found.LastSeen = q.Text(5);
    q.Reset();
    return found;
}

// Too long idle: the session is to end.
bool Idle(const TFound& found, int idleMinutes, TClock::TTime now) {
    // A time that does not parse counts as now, so it never makes a session idle. An idleMinutes
    // of 0 or less turns the idle check off. For example, with idleMinutes 30, last seen 10:00 and
    // now 10:31, the session is idle.
    const auto lastSeen = TClock::Parse(found.LastSeen).value_or(now);
    return idleMinutes > 0 && now - lastSeen > std::chrono::minutes(idleMinutes);
}

struct TNumbers {
    std::int64_t Terminal = 0;
    std::int64_t Login = 0;
    std::int64_t Session = 0;
};

std::optional<TNumbers> NumbersOf(const TFormData& form) {
    const auto terminal = form.Int("data1");
    const auto login = form.Int("loginid");
    const auto number = form.Int("sessionid");
    // Terminal and LoginID must be positive, but a session number of 0 passes.
    if (!terminal || !login || !number || *terminal <= 0 || *login <= 0 || *number < 0)
        return std::nullopt;
    return TNumbers{*terminal, *login, *number};
}

} // namespace

bool TSessions::Named(const TFormData& form) {
    // Only presence is checked; a non-numeric value still counts as named.
    return form.Has("data1") && form.Has("loginid") && form.Has("sessionid");
}

std::optional<TSession> TSessions::Cached(TSessionCache& cache, const TFormData& form,
                                          const std::string& remoteAddress) {
    const std::optional<TNumbers> n = NumbersOf(form);
    if (!n)
        return std::nullopt;
    // The interval is converted to whole seconds: one minute becomes 60 seconds.
    return cache.Find(n->Login, n->Terminal, n->Session, remoteAddress, TClock::Current(),
                      std::chrono::duration_cast<std::chrono::seconds>(TouchInterval));
}

std::optional<TSession> TSessions::Check(TDatabase& db, TSessionCache& cache, const TFormData& form,
                                         const std::string& remoteAddress, int idleMinutes) {
    const std::optional<TNumbers> n = NumbersOf(form);
    if (!n)
        return std::nullopt;
    return Find(db, cache, n->Login, n->Terminal, n->Session, remoteAddress, idleMinutes);
}

std::optional<TSession> TSessions::Find(TDatabase& db, TSessionCache& cache, std::int64_t loginId,
                                        std::int64_t terminalId, std::int64_t sessionNumber,
                                        const std::string& remoteAddress, int idleMinutes) {
    const std::optional<TFound> found = Live(db, loginId, terminalId, sessionNumber, remoteAddress);
    const TClock::TTime now = TClock::Current();
    if (!found)
        return std::nullopt;
    if (Idle(*found, idleMinutes, now)) {
        // Inside the transaction, End forgets the cache entry and then marks the row ended with
        // reason "idle".
        db.InTransaction([&] { End(db, cache, loginId, "idle"); });
        return std::nullopt;
    }
    TClock::TTime lastSeen = TClock::Parse(found->LastSeen).value_or(now);
    // For example, last seen 10:00:00 with now 10:00:59 writes nothing, while now 10:01:00 writes
    // and moves lastSeen to now. The ended_at condition leaves alone a row that another process
    // ended in the meantime.
    if (now - lastSeen >= TouchInterval) {
        db.InTransaction([&] {
            db.Query("UPDATE sessions SET last_seen_at = ?1 WHERE id = ?2 AND ended_at IS NULL")
                .Bind(1, TClock::Format(now))
                .Bind(2, loginId)
                .Run();
        });
        lastSeen = now;
    }
    // The entry stores the time of the read and the time of the last recorded request; Keep
    // refuses it if End has run for this LoginID here.
    cache.Keep({found->Session, remoteAddress, now, lastSeen});
    return found->Session;
}

std::optional<TSession> TSessions::FindLive(TDatabase& db, std::int64_t loginId, std::int64_t terminalId,
                                            const std::string& remoteAddress, int idleMinutes) {
    const std::optional<TFound> found = Live(db, loginId, terminalId, std::nullopt, remoteAddress);
    if (!found)
        return std::nullopt;
    // A cached entry needs a request within the last minute, so an idle session is never served
    // from a cache this end has not reached.
    if (Idle(*found, idleMinutes, TClock::Current())) {
        // FindLive has no cache to forget from, so only the row is ended.
        db.InTransaction([&] { EndRow(db, loginId, "idle"); });
        return std::nullopt;
    }
    return found->Session;
}

void TSessions::End(TDatabase& db, TSessionCache& cache, std::int64_t loginId, std::string_view reason) {
    // Forgetting first means a concurrent Find whose Keep lands after this point is refused.
    cache.Forget(loginId);
    EndRow(db, loginId, reason);
}

void TSessions::EndRow(TDatabase& db, std::int64_t loginId, std::string_view reason) {
    // The ended_at condition means a second end keeps the first end's time and reason.
    db.Query("UPDATE sessions SET ended_at = ?1, end_reason = ?2 WHERE id = ?3 AND ended_at IS NULL")
        .Bind(1, TClock::Now())
        .Bind(2, reason)
        .Bind(3, loginId)
        .Run();
}

} // namespace kalvo_server
