/*
 * Draws codes and tokens from OpenSSL's RAND_bytes and hex-encodes bytes. Each failure of the
 * generator or the digest throws instead of returning a partial code. Draw is used for codes over
 * a chosen alphabet; Token and Sha256Hex give hex text.
 */
#include "base/RandomCodes.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace kalvo_server {

namespace {

unsigned char RandomByte() {
    unsigned char b = 0;
    if (RAND_bytes(&b, 1) != 1)
        throw std::runtime_error("no random bytes");
    return b;
}

// Two lowercase hex digits per byte, high half first, so 32 bytes give 64 characters.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    static const char* const Digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}

} // namespace

std::string TRandomCodes::Draw(std::string_view alphabet, std::size_t length) {
    // Bytes at or above the largest multiple of the alphabet's size are drawn again, so no character
    // comes up more often than another.
    const unsigned limit = 256 - 256 % alphabet.size();
    std::string code;
    while (code.size() < length) {
        const unsigned char b = RandomByte();
        if (b < limit)
            code += alphabet[b % alphabet.size()];
    }
    return code;
}

std::string TRandomCodes::Token() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes");
    return Hex(bytes, sizeof bytes);
}

std::string TRandomCodes::Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // size receives the digest length, 32 bytes for SHA-256, so the hex text is 64 characters.
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return Hex(digest, size);
}

} // namespace kalvo_server
