#pragma once

#include "base/Clock.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace kalvo_server {

struct TSession {
    std::int64_t LoginId = 0;
    std::int64_t TerminalId = 0;
    std::int64_t OperatorId = 0;
    std::int64_t ShopId = 0;
    std::int64_t SessionNumber = 0;
};

// The live sessions this process has read from the database lately, so that a terminal's session
// request needs no database read. Several server processes may share one database and end each
// other's sessions, so an entry is believed for RecheckInterval after it was read and is read again
// after that. A session this process ends is forgotten at once, and a read that was under way while it
// ended cannot bring it back. Thread-safe.
class TSessionCache {
public:
    static constexpr auto RecheckInterval = std::chrono::seconds(5);

    struct TEntry {
        TSession Session;
        std::string RemoteAddress;
        // When the database was read, and the last request the database has written down.
        TClock::TTime Checked;
        TClock::TTime LastSeen;
    };

    // The session, when an entry read within the recheck interval names it with this number from this
    // address, and the database holds a request of it within the last touchInterval (so it is far
    // from idle and needs no new mark of activity).
    std::optional<TSession> Find(std::int64_t loginId, std::int64_t terminalId, std::int64_t sessionNumber,
                                 const std::string& remoteAddress, TClock::TTime now,
                                 std::chrono::seconds touchInterval);
    void Keep(TEntry entry);
    // The session has ended: it is not served from here again.
    void Forget(std::int64_t loginId);

    static constexpr std::size_t MaxEntries = 100000;

private:
    void MakeRoom(TClock::TTime now);

    std::mutex FMutex;
    std::unordered_map<std::int64_t, TEntry> FEntries;
    // Sessions ended here lately, with when: a read that saw one live just before it ended must not
    // keep it. Session numbers are never used twice, so remembering a minute is plenty.
    std::unordered_map<std::int64_t, std::chrono::steady_clock::time_point> FEnded;
};

} // namespace kalvo_server
