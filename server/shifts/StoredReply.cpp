/*
 * Turns reply lines into stored text and back, and parses the RND and amount fields.
 */
#include "shifts/StoredReply.h"

#include "http/FormData.h"

#include <sstream>

namespace kalvo_server {

std::string TStoredReply::Store(const TLines& lines) {
    std::string text;
    // Each line is key=value with the value cleaned by TReply::Clean. Replay splits at the first
    // '=', so a value may itself hold '='.
    for (const auto& [key, value] : lines)
        text += key + "=" + TReply::Clean(value) + "\n";
    return text;
}

void TStoredReply::Replay(TReply& reply, const std::string& stored) {
    reply.Ok();
    std::istringstream in(stored);
    for (std::string line; std::getline(in, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            reply.Set(line.substr(0, eq), line.substr(eq + 1));
}

std::optional<std::int64_t> TStoredReply::Rnd(const std::string& text) {
    const auto rnd = TFormData::ParseInt(text);
    if (!rnd || *rnd <= 0 || *rnd > 4294967295LL)
        return std::nullopt;
    return rnd;
}

std::optional<std::int64_t> TStoredReply::Cents(const std::string& text) {
    // Twelve characters keep units*100 far below the int64 limit.
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    std::int64_t units = 0;
    std::int64_t cents = 0;
    int decimals = -1;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (decimals >= 0)
                return std::nullopt;
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            if (decimals < 0) {
                units = units * 10 + (c - '0');
            } else {
                if (++decimals > 2)
                    return std::nullopt;
                cents = cents * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    // "12,5" gives units 12, cents 5 and decimals 1, so the cents become 50 and the result is
    // 1250. "12." gives 1200.
    if (decimals == 1)
        cents *= 10;
    // A lone "." or "," is refused, while ".5" gives 50.
    if (decimals == 0 && text.size() == 1)
        return std::nullopt;
    return units * 100 + cents;
}

} // namespace kalvo_server
