#pragma once

#include "base/Clock.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kalvo_server {

class TDatabase;

// When each counter last asked something and the last refusal or fault it was answered with. A
// request only notes it here in memory; Flush writes what changed since the last flush, so placing a
// bet never waits for a write of its own. Several processes may share a database: a flush never puts
// an older time over a newer one. Thread-safe.
class TTerminalActivity {
public:
    struct TError {
        TClock::TTime At;
        int Status = 0;
        int Code = 0;
        std::string Text;
    };
    struct TEntry {
        std::int64_t TerminalId = 0;
        TClock::TTime LastRequest;
        std::optional<TError> LastError;
    };

    // A reply with a status or a refusal code other than 0 counts as an error.
    void Note(std::int64_t terminalId, TClock::TTime at, int status, int errCode, std::string_view message);
    // Writes every entry noted since the last flush in one transaction; an entry whose write failed
    // is written again at the next flush.
    void Flush(TDatabase& db);

private:
    struct TSlot {
        TEntry Entry;
        bool Changed = false;
    };
    std::vector<TEntry> TakeChanged();
    void MarkChanged(const std::vector<TEntry>& entries);
    static void Write(TDatabase& db, const TEntry& entry);

    std::mutex FMutex;
    std::unordered_map<std::int64_t, TSlot> FSlots;
};

} // namespace kalvo_server
