/*
 * Keeps one random secret per purpose in signing_keys and computes signatures with it. Get reads
 * the stored key and inserts a freshly drawn token only when there is none. It then reads the key
 * again, so every caller ends with the same stored row. Sign uses only its arguments and never the
 * database.
 */
#include "logon/SigningKeys.h"

#include "storage/Database.h"
#include "base/RandomCodes.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace kalvo_server {

namespace {

std::string Stored(TDatabase& db, std::string_view purpose) {
    TStatement& q = db.Query("SELECT secret FROM signing_keys WHERE purpose = ?1");
    q.Bind(1, purpose);
    // A missing row and an empty stored secret both come back empty, and Get treats both as no
    // key.
    std::string key = q.Step() ? q.Text(0) : std::string();
    q.Reset();
    return key;
}

} // namespace

std::string TSigningKeys::Get(TDatabase& db, std::string_view purpose) {
    std::string key = Stored(db, purpose);
    if (!key.empty())
        return key;
    // Two processes drawing at once keep whichever key was stored first.
    db.InTransaction([&] {
        db.Query(
              "INSERT INTO signing_keys (purpose, secret) VALUES (?1, ?2) ON CONFLICT (purpose) DO NOTHING")
            .Bind(1, purpose)
            .Bind(2, TRandomCodes::Token())
            .Run();
    });
    // Read back rather than return the drawn token, because the insert may have done nothing when
    // another row won.
    key = Stored(db, purpose);
    if (key.empty())
        throw std::runtime_error("no signing key stored");
    return key;
}

std::string TSigningKeys::Sign(std::string_view key, std::string_view text) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &length))
        throw std::runtime_error("HMAC failed");
    static const char* const Hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte becomes two lowercase hex digits, high half first, so SHA-256's 32 bytes give
        // 64 characters.
        out += Hex[mac[i] >> 4];
        out += Hex[mac[i] & 15];
    }
    return out;
}

} // namespace kalvo_server
