/*
 * Counts tries per area and upper-cased name in the login_lockouts table. Reserve reads and writes
 * that row in one retried transaction before any password is checked, and Right deletes it after a
 * right one. Each Reserve first sweeps rows whose last try is older than ForgetHours.
 */
#include "logon/LoginLockout.h"

#include "base/Clock.h"
#include "base/TypedText.h"
#include "storage/Database.h"
#include "storage/Transaction.h"

#include <chrono>

namespace kalvo_server {

namespace {

// Names are counted without regard to case, as every log-in matches them.
std::string KeyOf(const std::string& name) {
    return UpperAscii(name);
}

} // namespace

bool TLoginLockout::Reserve(TDatabase& db, std::string_view area, const std::string& name) {
    const std::string key = KeyOf(name);
    bool allowed = true;
    // The body may run more than once, so allowed is reset at its start and only the last run's
    // answer is returned.
    RunRetrying([&] {
        allowed = true;
        TTransaction transaction(db);
        const std::string now = TClock::Now();
        db.Query("DELETE FROM login_lockouts WHERE last_try < ?1")
            .Bind(1, TClock::Format(TClock::Current() - std::chrono::hours(ForgetHours)))
            .Run();
        TStatement& q = db.Query("SELECT failed, COALESCE(locked_until, '') FROM login_lockouts"
                                 " WHERE area = ?1 AND name_key = ?2");
        q.Bind(1, area).Bind(2, key);
        const bool known = q.Step();
        const std::int64_t failed = known ? q.Int(0) : 0;
        const std::string lockedUntil = known ? q.Text(1) : std::string();
        q.Reset();
        // A lock still running refuses the try and returns before any write, so the count and
        // last_try stay as they were.
        if (!lockedUntil.empty() && lockedUntil > now) {
            allowed = false;
            return;
        }
        // Example: a stored count of 4 gives 4 + 1 >= 5, so this try writes count 0 with
        // locked_until 15 minutes on, yet still returns true; once the lock has passed, counting
        // starts again from 1.
        const bool locks = failed + 1 >= MaxFailed;
        TStatement& write =
            known ? db.Query("UPDATE login_lockouts SET failed = ?3, locked_until = ?4, last_try = ?5"
                             " WHERE area = ?1 AND name_key = ?2")
                  : db.Query("INSERT INTO login_lockouts (area, name_key, failed, locked_until, last_try)"
                             " VALUES (?1, ?2, ?3, ?4, ?5)");
        write.Bind(1, area).Bind(2, key).Bind(3, locks ? 0 : failed + 1);
        if (locks)
            write.Bind(4, TClock::Format(TClock::Current() + std::chrono::minutes(LockMinutes)));
        else
            write.BindNull(4);
        write.Bind(5, now).Run();
        transaction.Commit();
    });
    return allowed;
}

void TLoginLockout::Right(TDatabase& db, std::string_view area, const std::string& name) {
    db.Query("DELETE FROM login_lockouts WHERE area = ?1 AND name_key = ?2")
        .Bind(1, area)
        .Bind(2, KeyOf(name))
        .Run();
}

} // namespace kalvo_server
