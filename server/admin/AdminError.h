#pragma once

#include <stdexcept>
#include <string>

namespace kalvo_server {

// What kalvo-admin exits with, so that an installation script can tell a typing mistake from a record
// that is not there.
enum class TAdminExit : int {
    Ok = 0,
    Failed = 1,      // the database or the system failed
    Usage = 2,       // an unknown command or option, a value missing
    BadValue = 3,    // a value that is not what the option takes
    NotFound = 4,    // no such shop, counter, operator or trader
    Conflict = 5,    // the name or number is taken, or the record is retired
    FeedRefused = 6, // a feed file with a bad row: nothing of it was imported
};

class TAdminError : public std::runtime_error {
public:
    TAdminError(TAdminExit exit, const std::string& message) : std::runtime_error(message), FExit(exit) {}
    TAdminExit Exit() const { return FExit; }

private:
    TAdminExit FExit;
};

} // namespace kalvo_server
