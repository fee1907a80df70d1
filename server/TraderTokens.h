#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace kalvo_server {

// Basic authentication makes the browser send the trader's credentials with any request, also one
// that a page of another site starts. Such a page cannot read our pages, so a random token that only
// our own forms carry tells the trader's decisions apart. A trader keeps one token while using the
// pages; after a long pause a new one is drawn and forms left open from before are refused.
class TTraderTokens {
public:
    std::string For(const std::string& trader);
    bool Matches(const std::string& trader, const std::string& token);

private:
    static constexpr auto MaxPause = std::chrono::hours(8);

    struct TEntry {
        std::string Token;
        std::chrono::steady_clock::time_point LastUse;
    };

    static std::string RandomToken();

    std::mutex FMutex;
    std::map<std::string, TEntry> FTokens;
};

} // namespace kalvo_server
