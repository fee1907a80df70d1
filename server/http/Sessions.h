#pragma once

#include "http/SessionCache.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalvo_server {

class TDatabase;
class TFormData;

// The live sessions: a session request names its terminal (data1), its LoginID (loginid) and the
// terminal's session number (sessionid); all three must name one session that has not ended, and the
// request must come from the address that logged it on. A session that has been idle longer than the
// idle time ends when it is next named. What the database said lately is kept in the process's cache.
class TSessions {
public:
    // True when the form names a session at all (all three numbers present), rightly or not.
    static bool Named(const TFormData& form);
    // The session from the cache alone; empty when the database must be asked.
    static std::optional<TSession> Cached(TSessionCache& cache, const TFormData& form,
                                          const std::string& remoteAddress);
    static std::optional<TSession> Check(TDatabase& db, TSessionCache& cache, const TFormData& form,
                                         const std::string& remoteAddress, int idleMinutes);
    static std::optional<TSession> Find(TDatabase& db, TSessionCache& cache, std::int64_t loginId,
                                        std::int64_t terminalId, std::int64_t sessionNumber,
                                        const std::string& remoteAddress, int idleMinutes);
    // The live session by its LoginID and terminal alone, for what the terminal's browser view asks
    // with a page token; a page view does not count as the terminal's activity.
    static std::optional<TSession> FindLive(TDatabase& db, std::int64_t loginId, std::int64_t terminalId,
                                            const std::string& remoteAddress, int idleMinutes);
    static void End(TDatabase& db, TSessionCache& cache, std::int64_t loginId, std::string_view reason);

private:
    static void EndRow(TDatabase& db, std::int64_t loginId, std::string_view reason);
};

} // namespace kalvo_server
