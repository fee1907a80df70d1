#pragma once

#include <chrono>
#include <string>

namespace kalvo_server {

class TDatabase;

// The trader's session cookie is SameSite=Strict, but a browser that ignores that would send it with a
// request that a page of another site starts. Such a page cannot read our pages, so a random token
// that only our own forms carry tells the trader's decisions apart. A trader keeps one token while using the
// pages; after a long pause a new one is drawn and forms left open from before are refused. Tokens
// live in the database, so a form made by one server process is good at any other.
class TTraderTokens {
public:
    static std::string For(TDatabase& db, const std::string& trader);
    static bool Matches(TDatabase& db, const std::string& trader, const std::string& token);

private:
    static constexpr auto MaxPause = std::chrono::hours(8);

    static std::string RandomToken();
    // The last use before which a token is stale.
    static std::string StaleBefore();
};

} // namespace kalvo_server
