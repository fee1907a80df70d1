/*
 * Makes and checks the signed tokens in the terminal's page addresses. A token reads
 * "login.terminal.expiry.signature", with the signature taken over the first three parts. Check
 * undoes Issue, then asks TSessions whether that session is still live for the asking address and
 * within the idle limit.
 */
#include "logon/PageTokens.h"

#include "base/Clock.h"
#include "storage/Database.h"
#include "http/FormData.h"
#include "http/RequestContext.h"
#include "logon/SigningKeys.h"

#include <openssl/crypto.h>

#include <string_view>

namespace kalvo_server {

namespace {

constexpr std::string_view KeyPurpose = "page tokens";

// "login.terminal.expiry" as the token states them.
std::string Claims(std::int64_t loginId, std::int64_t terminalId, std::int64_t expiry) {
    return std::to_string(loginId) + "." + std::to_string(terminalId) + "." + std::to_string(expiry);
}

std::int64_t Seconds(TClock::TTime time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

} // namespace

std::string TPageTokens::Key(TDatabase& db, const std::string& configured) {
    return configured.empty() ? TSigningKeys::Get(db, KeyPurpose) : configured;
}

std::string TPageTokens::Issue(const std::string& key, const TSession& session, std::chrono::minutes life) {
    // Expiry is in whole seconds since the clock's epoch, so a life of 30 minutes adds 1800 to the
    // current second.
    const std::string claims = Claims(session.LoginId, session.TerminalId, Seconds(TClock::Current() + life));
    return claims + "." + TSigningKeys::Sign(key, claims);
}

std::optional<TSession> TPageTokens::Check(TDatabase& db, const std::string& key, const std::string& token,
                                           const std::string& remoteAddress, int idleMinutes) {
    // When a dot is missing, the next find starts at npos and also gives npos, so a token with
    // fewer than three dots is refused at the check on third.
    const size_t first = token.find('.');
    const size_t second = token.find('.', first == std::string::npos ? first : first + 1);
    const size_t third = token.find('.', second == std::string::npos ? second : second + 1);
    if (third == std::string::npos)
        return std::nullopt;
    const auto login = TFormData::ParseInt(std::string_view(token).substr(0, first));
    const auto terminal = TFormData::ParseInt(std::string_view(token).substr(first + 1, second - first - 1));
    const auto expiry = TFormData::ParseInt(std::string_view(token).substr(second + 1, third - second - 1));
    if (!login || !terminal || !expiry)
        return std::nullopt;
    // Example: "12.7.900.<sig>" gives the claims "12.7.900" and the signature "<sig>"; any dots
    // after the third stay in the signature.
    const std::string claims = token.substr(0, third);
    const std::string given = token.substr(third + 1);
    const std::string expected = TSigningKeys::Sign(key, claims);
    // The numbers are printed back and must match the claims text, so a number written another
    // way, such as with a leading zero, is refused. CRYPTO_memcmp compares in time that does not
    // depend on where the bytes differ, and it needs the length check first.
    if (claims != Claims(*login, *terminal, *expiry) || given.size() != expected.size() ||
        CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
        return std::nullopt;
    // A token whose expiry equals the current second is already expired.
    if (*expiry <= Seconds(TClock::Current()))
        return std::nullopt;
    return TSessions::FindLive(db, *login, *terminal, remoteAddress, idleMinutes);
}

std::optional<TSession> TPageTokens::OfRequest(TRequestContext& context, const std::string& prefix) {
    const std::string& path = context.Path();
    // rfind at position 0 only tests whether the path starts with prefix; everything after the
    // prefix is taken as the token.
    if (path.rfind(prefix, 0) != 0)
        return std::nullopt;
    const TServerContext& server = context.Server();
    return Check(context.Db(), server.PageTokenKey, path.substr(prefix.size()), context.RemoteAddress(),
                 server.Config.SessionIdleMinutes);
}

} // namespace kalvo_server
