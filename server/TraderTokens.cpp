/*
 * Hands each trader a random hex token held in a mutex-guarded map and checks submitted tokens
 * against it. For draws a new token on a trader's first call, or after a pause longer than
 * MaxPause, and refreshes the last-use time, while Matches only reads.
 */
#include "TraderTokens.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace kalvo_server {

std::string TTraderTokens::For(const std::string& trader) {
    const std::lock_guard<std::mutex> lock(FMutex);
    TEntry& entry = FTokens[trader];
    const auto now = std::chrono::steady_clock::now();
    if (entry.Token.empty() || now - entry.LastUse > MaxPause)
        entry.Token = RandomToken();
    entry.LastUse = now;
    return entry.Token;
}

bool TTraderTokens::Matches(const std::string& trader, const std::string& token) {
    const std::lock_guard<std::mutex> lock(FMutex);
    const auto it = FTokens.find(trader);
    // Matches never updates LastUse, so only For keeps a token alive. The lengths are compared
    // first because CRYPTO_memcmp compares a fixed count of bytes in constant time.
    if (it == FTokens.end() || token.size() != it->second.Token.size())
        return false;
    if (std::chrono::steady_clock::now() - it->second.LastUse > MaxPause)
        return false;
    return CRYPTO_memcmp(token.data(), it->second.Token.data(), token.size()) == 0;
}

std::string TTraderTokens::RandomToken() {
    // 24 random bytes become 48 lowercase hex characters, high nibble first.
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for a trader token");
    static const char* const Hex = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        token += Hex[b >> 4];
        token += Hex[b & 15];
    }
    return token;
}

} // namespace kalvo_server
