#pragma once

#include "base/PasswordHash.h"

#include <cstdint>
#include <string>

namespace kalvo_server {

struct TAdminContext;

// What operators and traders have alike: a user name that logs on, a password kalvo-admin asks for
// (never from the command line) and hashes as the server checks it, and retiring instead of deleting.
class TPersonAdmin {
public:
    // table: "operators" or "traders"; role: "operator" or "trader", as messages name them.
    TPersonAdmin(TAdminContext& context, const char* table, const char* role)
        : FContext(context), FTable(table), FRole(role) {}

    // A user name the logon takes: 1 to 64 characters, no blanks or control characters.
    std::string CheckedName(const std::string& name) const;
    // Throws when the name is taken by anyone, retired people included (their records keep it).
    void ExpectFree(const std::string& name) const;
    // The person's id; throws when there is none or when the person is retired.
    std::int64_t Find(const std::string& name) const;
    // Asks for a password (the prompt asks twice on a terminal), refuses a weak one and hashes it as
    // the logon checks it. Called before the write transaction: nobody waits while it is typed.
    TPasswordHash NewPassword(const std::string& name) const;
    void SetPassword(std::int64_t id, const TPasswordHash& hash) const;
    void MarkRetired(std::int64_t id) const;

private:
    TAdminContext& FContext;
    std::string FTable;
    std::string FRole;
};

} // namespace kalvo_server
