#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace kalvo_server {

// The server's time. Every part reads it here, so tests can stand the whole server at a chosen moment.
class TClock {
public:
    using TTime = std::chrono::system_clock::time_point;

    static TTime Current();
    // "YYYY-MM-DD HH:MM:SS" in UTC, the form every time in the database takes.
    static std::string Now();
    // Today's date in UTC, "YYYY-MM-DD".
    static std::string Today();
    static std::string Format(TTime time);
    // The same form in a time zone of the tz database (Europe/Berlin); UTC for a name it does not know.
    static std::string FormatIn(TTime time, const std::string& zone);
    // The name a reader of the zone knows it by at that moment ("GMT", "CEST"); "UTC" for a zone the
    // tz database does not know, the time FormatIn then shows.
    static std::string ZoneAbbreviation(TTime time, const std::string& zone);
    // The stored UTC times [from, to) that make up the day ("YYYY-MM-DD") in the zone: 23, 24 or 25
    // hours. Empty for a day that is no date; a zone the tz database does not know is UTC.
    static std::optional<std::pair<std::string, std::string>> DayIn(const std::string& day,
                                                                     const std::string& zone);
    // Reads the form Format writes; empty for anything else.
    static std::optional<TTime> Parse(const std::string& text);

    // Holds the clock at a moment until it ends; for tests only (one at a time).
    class TFixed {
    public:
        explicit TFixed(TTime at);
        ~TFixed();
        TFixed(const TFixed&) = delete;
        TFixed& operator=(const TFixed&) = delete;
        void Set(TTime at);
        void Advance(std::chrono::seconds by);
    };
};

} // namespace kalvo_server
