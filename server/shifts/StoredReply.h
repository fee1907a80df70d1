#pragma once

#include "http/Reply.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kalvo_server {

// The lines of a reply that changed something, kept with the change so that the same request sent
// again gets exactly the first answer.
class TStoredReply {
public:
    using TLines = std::vector<std::pair<std::string, std::string>>;

    static std::string Store(const TLines& lines);
    // Answers Ok with the stored lines.
    static void Replay(TReply& reply, const std::string& stored);

    // A request's RND: a whole number 1 .. 2^32-1; nothing otherwise.
    static std::optional<std::int64_t> Rnd(const std::string& text);
    // "12.50", "12,5", "0": whole cents, at most two decimals, never below nought.
    static std::optional<std::int64_t> Cents(const std::string& text);
};

} // namespace kalvo_server
