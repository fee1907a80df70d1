#pragma once

#include <string>

namespace kalvo_server {

class TDatabase;

// The record of every change kalvo-admin makes (table admin_audit), written in the transaction of the
// change itself, so there is no change without its row and no row without its change.
class TAdminAudit {
public:
    // command: "shop add", "import-fixtures" ...; subject: what it changed ("shop 3", "operator anna");
    // detail: the values it set. Never a password.
    static void Record(TDatabase& db, const std::string& actor, const std::string& command,
                       const std::string& subject, const std::string& detail);
};

} // namespace kalvo_server
