#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalvo_server {

class TDatabase;
class TFormData;

struct TSession {
    std::int64_t LoginId = 0;
    std::int64_t TerminalId = 0;
    std::int64_t OperatorId = 0;
    std::int64_t ShopId = 0;
    std::int64_t SessionNumber = 0;
};

// The live sessions: a session request names its terminal (data1), its LoginID (loginid) and the
// terminal's session number (sessionid); all three must name one session that has not ended, and the
// request must come from the address that logged it on. A session that has been idle longer than the
// idle time ends when it is next named.
class TSessions {
public:
    // True when the form names a session at all (all three numbers present), rightly or not.
    static bool Named(const TFormData& form);
    static std::optional<TSession> Check(TDatabase& db, const TFormData& form,
                                         const std::string& remoteAddress, int idleMinutes);
    static std::optional<TSession> Find(TDatabase& db, std::int64_t loginId, std::int64_t terminalId,
                                        std::int64_t sessionNumber, const std::string& remoteAddress,
                                        int idleMinutes);
    // The live session by its LoginID and terminal alone, for what the terminal's browser view asks
    // with a page token; a page view does not count as the terminal's activity.
    static std::optional<TSession> FindLive(TDatabase& db, std::int64_t loginId, std::int64_t terminalId,
                                            const std::string& remoteAddress, int idleMinutes);
    static void End(TDatabase& db, std::int64_t loginId, std::string_view reason);
};

} // namespace kalvo_server
