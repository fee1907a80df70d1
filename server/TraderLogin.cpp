/*
 * Checks a trader's HTTP basic credentials against the traders table and sets the headers for
 * trader-only pages. TraderOf decodes the Authorization header, looks up the name and verifies the
 * password against the stored salted hash with its iteration count.
 */
#include "TraderLogin.h"

#include "Database.h"
#include "PasswordHash.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <memory>

namespace kalvo_server {

namespace {

// OpenSSL's streaming decoder, which checks the padding itself: "====" or "a===" are refused rather
// than decoded into a negative length.
std::optional<std::string> DecodeBase64(const std::string& text) {
    // A value longer than 1024 characters is refused before any decoding.
    if (text.empty() || text.size() > 1024)
        return std::nullopt;
    const std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(),
                                                                              &EVP_ENCODE_CTX_free);
    if (!ctx)
        return std::nullopt;
    EVP_DecodeInit(ctx.get());
    // The buffer holds the decoded bytes with three to spare: 8 base64 characters give a 9-byte
    // buffer for at most 6 bytes.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    int decoded = 0;
    if (EVP_DecodeUpdate(ctx.get(), bytes, &decoded, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size())) < 0)
        return std::nullopt;
    int last = 0;
    if (EVP_DecodeFinal(ctx.get(), bytes + decoded, &last) < 0)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(decoded + last));
    return out;
}

} // namespace

std::optional<std::string> TraderOf(TRequestContext& context) {
    const std::string header = context.Header("Authorization");
    const std::string prefix = "Basic ";
    // The header must start with "Basic " exactly as written here.
    if (header.rfind(prefix, 0) != 0)
        return std::nullopt;
    const auto decoded = DecodeBase64(header.substr(prefix.size()));
    const auto colon = decoded ? decoded->find(':') : std::string::npos;
    // The text is split at the first colon, so a name cannot contain a colon but a password can.
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string user = decoded->substr(0, colon);
    TStatement& q = context.Db().Query("SELECT username, password_salt, password_hash, password_iterations "
                                       "FROM traders WHERE username = ?1");
    q.Bind(1, user);
    std::optional<std::string> name;
    // An unknown name and a wrong password both end as nothing. The name returned is the one
    // stored in the table.
    if (q.Step()) {
        const TPasswordHash stored{q.Text(1), q.Text(2), static_cast<int>(q.Int(3))};
        if (stored.Verify(decoded->substr(colon + 1)))
            name = q.Text(0);
    }
    q.Reset();
    return name;
}

void ProtectTraderPage(httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
}

void AskTraderLogin(httplib::Response& res) {
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"Kalvo traders\", charset=\"UTF-8\"");
    res.set_content("Traders only.", "text/plain; charset=utf-8");
}

} // namespace kalvo_server
