/*
 * Formats the current UTC time as the database's date-and-time and date texts through one strftime
 * helper.
 */
#include "Clock.h"

#include <ctime>

namespace kalvo_server {

namespace {
std::string Format(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Both formats fit in these 32 bytes.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &utc);
    return buffer;
}
} // namespace

std::string TClock::Now() {
    return Format("%Y-%m-%d %H:%M:%S");
}

std::string TClock::Today() {
    return Format("%Y-%m-%d");
}

} // namespace kalvo_server
