#pragma once

#include <string>
#include <string_view>

namespace kalvo_server {

class TDatabase;

// Secret keys the server signs with, one per purpose, drawn once and kept in the database, so what one
// server process signed another on the same database accepts.
class TSigningKeys {
public:
    static std::string Get(TDatabase& db, std::string_view purpose);
    // HMAC-SHA256 of text under key, as hex.
    static std::string Sign(std::string_view key, std::string_view text);
};

} // namespace kalvo_server
