/*
 * Draws, stores and checks one form token per trader in trader_tokens. For runs one upsert that
 * always refreshes last_used and returns whichever token then stands. It replaces the token only
 * when the stored one was last used before StaleBefore, so a trader who keeps using the pages
 * keeps the same token. Matches accepts only a token from a row used within MaxPause.
 */
#include "logon/TraderTokens.h"

#include "base/Clock.h"
#include "storage/Database.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace kalvo_server {

std::string TTraderTokens::For(TDatabase& db, const std::string& trader) {
    // One statement, so two processes drawing at once agree on whichever token was stored first.
    TStatement& q = db.Query("INSERT INTO trader_tokens (trader, token, last_used) VALUES (?1, ?2, ?3)"
                             " ON CONFLICT (trader) DO UPDATE SET last_used = excluded.last_used,"
                             " token = CASE WHEN trader_tokens.last_used < ?4 THEN excluded.token"
                             " ELSE trader_tokens.token END RETURNING token");
    // ?4 is the staleness cutoff: a stored token older than it gives way to the freshly drawn ?2.
    q.Bind(1, trader).Bind(2, RandomToken()).Bind(3, TClock::Now()).Bind(4, StaleBefore());
    if (!q.Step())
        throw std::runtime_error("no trader token stored");
    std::string token = q.Text(0);
    q.Reset();
    return token;
}

bool TTraderTokens::Matches(TDatabase& db, const std::string& trader, const std::string& token) {
    TStatement& q = db.Query("SELECT token FROM trader_tokens WHERE trader = ?1 AND last_used >= ?2");
    q.Bind(1, trader).Bind(2, StaleBefore());
    const std::string stored = q.Step() ? q.Text(0) : std::string();
    q.Reset();
    // A missing or stale row gives an empty string, which matches nothing. Lengths are compared
    // first because CRYPTO_memcmp compares a fixed count of bytes, in time that does not depend on
    // where they differ.
    if (stored.empty() || token.size() != stored.size())
        return false;
    return CRYPTO_memcmp(token.data(), stored.data(), token.size()) == 0;
}

std::string TTraderTokens::StaleBefore() {
    return TClock::Format(TClock::Current() - MaxPause);
}

std::string TTraderTokens::RandomToken() {
    // 24 random bytes become a 48-character hex token.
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
