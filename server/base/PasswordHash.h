#pragma once

#include <string>
#include <string_view>

namespace kalvo_server {

// PBKDF2-HMAC-SHA256 password hashes with a random salt per user.
struct TPasswordHash {
    std::string Salt; // raw bytes
    std::string Hash; // raw bytes
    int Iterations = 0;

    static constexpr int DefaultIterations = 600000;

    static TPasswordHash Make(std::string_view password, int iterations = DefaultIterations);
    // Constant-time comparison of the derived key with the stored one.
    bool Verify(std::string_view password) const;
    static std::string Derive(std::string_view password, std::string_view salt, int iterations);
};

} // namespace kalvo_server
