/*
 * Makes and checks salted PBKDF2-HMAC-SHA256 keys through OpenSSL. Make draws a 16-byte salt and
 * stores the 32-byte key with its round count; Verify derives again from the stored salt and
 * rounds and compares the result with the stored key.
 */
#include "base/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace kalvo_server {

namespace {
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
} // namespace

std::string TPasswordHash::Derive(std::string_view password, std::string_view salt, int iterations) {
    std::string key(KeyBytes, '\0');
    // Any OpenSSL failure throws, so a caller never gets a partly filled key.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), KeyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

TPasswordHash TPasswordHash::Make(std::string_view password, int iterations) {
    TPasswordHash h;
    h.Salt.assign(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(h.Salt.data()), SaltBytes) != 1)
        throw std::runtime_error("no random bytes for a salt");
    h.Iterations = iterations;
    h.Hash = Derive(password, h.Salt, iterations);
    return h;
}

bool TPasswordHash::Verify(std::string_view password) const {
    // A record with no rounds, or a key of another length, fails before any derivation; the length
    // check also keeps the fixed-length comparison within the stored bytes.
    if (Iterations <= 0 || Hash.size() != KeyBytes)
        return false;
    const std::string key = Derive(password, Salt, Iterations);
    // CRYPTO_memcmp takes the same time wherever the keys differ.
    return CRYPTO_memcmp(key.data(), Hash.data(), KeyBytes) == 0;
}

} // namespace kalvo_server
