#pragma once

#include "base/PasswordHash.h"

#include <functional>
#include <ostream>
#include <string>

namespace kalvo_server {

class TDatabase;

// What every kalvo-admin command works with: the database, who is making the change (for the audit),
// where passwords come from (never the command line) and where listings go.
struct TAdminContext {
    TDatabase& Db;
    std::string Actor;
    // Asks for a new password with the prompt; the tool reads it without echo from a terminal, or a line
    // of standard input.
    std::function<std::string(const std::string& prompt)> ReadPassword;
    std::ostream& Out;
    int PasswordIterations = TPasswordHash::DefaultIterations;
};

} // namespace kalvo_server
