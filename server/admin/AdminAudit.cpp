/*
 * Adds one admin_audit row stamped with the current clock time, holding the actor, command,
 * subject and detail; it runs on the caller's database handle and opens no transaction of its own.
 */
#include "admin/AdminAudit.h"

#include "base/Clock.h"
#include "storage/Database.h"

namespace kalvo_server {

void TAdminAudit::Record(TDatabase& db, const std::string& actor, const std::string& command,
                         const std::string& subject, const std::string& detail) {
    db.Query("INSERT INTO admin_audit (at, actor, command, subject, detail) VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, TClock::Now())
        .Bind(2, actor)
        .Bind(3, command)
        .Bind(4, subject)
        .Bind(5, detail)
        .Run();
}

} // namespace kalvo_server
