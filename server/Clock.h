#pragma once

#include <string>

namespace kalvo_server {

class TClock {
public:
    // "YYYY-MM-DD HH:MM:SS" in UTC, the form every time in the database takes.
    static std::string Now();
    // Today's date in UTC, "YYYY-MM-DD".
    static std::string Today();
};

} // namespace kalvo_server
