/*
 * Issues and checks signed page tokens that let a terminal's browser view act for a live session.
 * A token is "login.terminal.expiry", then a dot, then the HMAC-SHA256 of that text in lowercase
 * hex. The key comes from configuration or is stored once in server_keys. Check takes the token
 * apart and verifies its signature and expiry, and even then it still requires the session to be
 * live in the database.
 */
#include "PageTokens.h"

#include "Clock.h"
#include "Database.h"
#include "FormData.h"
#include "RandomCodes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace kalvo_server {

namespace {

constexpr const char* KeyName = "page tokens";

std::string Signature(const std::string& key, const std::string& claims) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(claims.data()), claims.size(), mac, &length);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Each MAC byte becomes two hex digits, high half first, so a 32-byte SHA-256 MAC gives 64
        // characters.
        hex += Hex[mac[i] >> 4];
        hex += Hex[mac[i] & 0xf];
    }
    return hex;
}

// "login.terminal.expiry" as the token states them.
std::string Claims(std::int64_t loginId, std::int64_t terminalId, std::int64_t expiry) {
    return std::to_string(loginId) + "." + std::to_string(terminalId) + "." + std::to_string(expiry);
}

std::int64_t Seconds(TClock::TTime time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

} // namespace

std::string TPageTokens::Key(TDatabase& db, const std::string& configured) {
    if (!configured.empty())
        return configured;
    std::string key;
    // The insert happens only when the key is absent, and the read-back is in the same
    // transaction, so every server on this database uses the first key stored. A restart therefore
    // keeps issued tokens valid.
    db.InTransaction([&] {
        db.Query("INSERT INTO server_keys (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO NOTHING")
            .Bind(1, KeyName)
            .Bind(2, TRandomCodes::Token())
            .Run();
        TStatement& q = db.Query("SELECT value FROM server_keys WHERE name = ?1");
        q.Bind(1, KeyName);
        if (!q.Step())
            throw std::runtime_error("no page token key stored");
        key = q.Text(0);
        q.Reset();
    });
    return key;
}

std::string TPageTokens::Issue(const std::string& key, const TSession& session, std::chrono::minutes life) {
    // Expiry is in whole seconds: with a life of 30 minutes, the third number is the current
    // seconds plus 1800.
    const std::string claims = Claims(session.LoginId, session.TerminalId, Seconds(TClock::Current() + life));
    return claims + "." + Signature(key, claims);
}

std::optional<TSession> TPageTokens::Check(TDatabase& db, const std::string& key, const std::string& token,
                                           const std::string& remoteAddress, int idleMinutes) {
    const size_t first = token.find('.');
    const size_t second = token.find('.', first == std::string::npos ? first : first + 1);
    const size_t third = token.find('.', second == std::string::npos ? second : second + 1);
    // The hex signature holds no dot, so the third dot ends the claims. A token with fewer dots is
    // refused, and any later dot becomes part of the signature and fails the size test.
    if (third == std::string::npos)
        return std::nullopt;
    const auto login = TFormData::ParseInt(std::string_view(token).substr(0, first));
    const auto terminal = TFormData::ParseInt(std::string_view(token).substr(first + 1, second - first - 1));
    const auto expiry = TFormData::ParseInt(std::string_view(token).substr(second + 1, third - second - 1));
    if (!login || !terminal || !expiry)
        return std::nullopt;
    const std::string claims = token.substr(0, third);
    const std::string given = token.substr(third + 1);
    const std::string expected = Signature(key, claims);
    // Rebuilding the claims from the parsed numbers refuses any spelling of them other than the
    // one Issue writes. CRYPTO_memcmp takes the same time wherever the bytes differ.
    if (claims != Claims(*login, *terminal, *expiry) || given.size() != expected.size() ||
        CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
        return std::nullopt;
    // An expiry equal to now already counts as expired.
    if (*expiry <= Seconds(TClock::Current()))
        return std::nullopt;
    return TSessions::FindLive(db, *login, *terminal, remoteAddress, idleMinutes);
}

} // namespace kalvo_server
