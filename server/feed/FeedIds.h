#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kalvo_server {

class TDatabase;

// Which row of ours a feed's own id stands for (table feed_ids): a set, an event (a match or a winner
// event) or a price (an outcome).
class TFeedIds {
public:
    static std::optional<std::int64_t> Find(TDatabase& db, const char* kind, const std::string& feedId);
    static void Remember(TDatabase& db, const char* kind, const std::string& feedId, std::int64_t localId);
};

} // namespace kalvo_server
