/*
 * Holds, under one mutex, the last database read of each session keyed by LoginId, together with
 * the LoginIds ended here and the steady-clock time each ended. Find answers only when the
 * terminal, the number and the address all match and both times are recent. Keep stores a read
 * unless its session has already been ended here. Forget drops the entry and records the end.
 */
#include "http/SessionCache.h"

#include <algorithm>

namespace kalvo_server {

namespace {
constexpr auto RememberEnded = std::chrono::minutes(1);
constexpr std::size_t EndedBeforeSweep = 1024;
} // namespace

std::optional<TSession> TSessionCache::Find(std::int64_t loginId, std::int64_t terminalId,
                                            std::int64_t sessionNumber, const std::string& remoteAddress,
                                            TClock::TTime now, std::chrono::seconds touchInterval) {
    const std::lock_guard<std::mutex> lock(FMutex);
    const auto found = FEntries.find(loginId);
    if (found == FEntries.end())
        return std::nullopt;
    const TEntry& e = found->second;
    if (e.Session.TerminalId != terminalId || e.Session.SessionNumber != sessionNumber ||
        e.RemoteAddress != remoteAddress)
        return std::nullopt;
    // A clock set back makes the entry as doubtful as an old one.
    if (now < e.Checked || now - e.Checked >= RecheckInterval || now < e.LastSeen ||
        now - e.LastSeen >= touchInterval)
        return std::nullopt;
    return e.Session;
}

void TSessionCache::Keep(TEntry entry) {
    const std::lock_guard<std::mutex> lock(FMutex);
    // A read that was still in progress when Forget ran arrives here afterwards and is dropped.
    if (FEnded.count(entry.Session.LoginId))
        return;
    // MakeRoom takes the entry's read time as its "now".
    if (FEntries.size() >= MaxEntries)
        MakeRoom(entry.Checked);
    const std::int64_t id = entry.Session.LoginId;
    FEntries.insert_or_assign(id, std::move(entry));
}

void TSessionCache::Forget(std::int64_t loginId) {
    // Steady time, so a wall clock set back cannot shorten how long an end is remembered.
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> lock(FMutex);
    FEntries.erase(loginId);
    // The sweep runs only once 1024 ends are held, so an end is remembered for at least a minute
    // and the map may grow past 1024.
    if (FEnded.size() >= EndedBeforeSweep)
        std::erase_if(FEnded, [&](const auto& ended) { return now - ended.second > RememberEnded; });
    FEnded.insert_or_assign(loginId, now);
}

// Entries past their recheck would be read again anyway; dropping them costs nothing.
void TSessionCache::MakeRoom(TClock::TTime now) {
    std::erase_if(FEntries, [&](const auto& entry) { return now - entry.second.Checked >= RecheckInterval; });
    // When every entry was read within the last five seconds, none is old enough to drop, and the
    // whole map goes.
    if (FEntries.size() >= MaxEntries)
        FEntries.clear();
}

} // namespace kalvo_server
