#pragma once

#include <string>
#include <string_view>

namespace kalvo_server {

// Codes a client or a counter must not be able to predict: request codes, receipt codes, first
// secrets and web session tokens, all drawn from OpenSSL's generator.
class TRandomCodes {
public:
    static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view Digits = "0123456789";
    // Letters and digits that cannot be mistaken for each other when read off a phone.
    static constexpr std::string_view Readable = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";

    // length characters of alphabet, each equally likely.
    static std::string Draw(std::string_view alphabet, std::size_t length);
    // 32 random bytes as hex.
    static std::string Token();
    // SHA-256 of text as hex: what is kept of a web session's cookie.
    static std::string Sha256Hex(std::string_view text);
};

} // namespace kalvo_server
