#pragma once

#include "http/Sessions.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kalvo_server {

class TDatabase;
class TRequestContext;

// The terminal's own web pages (the ledger, the counter's payout page) are opened by its browser
// view, which carries no session. The server hands the terminal their addresses with a token signed
// for its session and terminal; a page answers only a token that is signed by us, not expired, and
// names a session that is still live on the address asking.
class TPageTokens {
public:
    // The terminal parameters that carry the addresses (PARAM_n, text).
    static constexpr int LedgerParam = 40;
    static constexpr int PayoutPageParam = 41;
    // Characters a token is made of, for the route patterns.
    static constexpr const char* Pattern = "[0-9a-f.]{1,120}";

    // The signing key: the configured one, or else the one drawn at the first start and kept in the
    // database, so that every server process on it signs alike.
    static std::string Key(TDatabase& db, const std::string& configured);
    static std::string Issue(const std::string& key, const TSession& session, std::chrono::minutes life);
    // The live session the token names, when it is ours, unexpired and that session's own address asks.
    static std::optional<TSession> Check(TDatabase& db, const std::string& key, const std::string& token,
                                         const std::string& remoteAddress, int idleMinutes);
    // The live session whose token follows prefix in the request's path, checked as above.
    static std::optional<TSession> OfRequest(TRequestContext& context, const std::string& prefix);
};

} // namespace kalvo_server
