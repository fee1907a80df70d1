#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvo_server {

// The decoded name=value pairs of a request: the query first, then an urlencoded body. Names are
// matched without regard to case and the first pair of a name wins.
class TFormData {
public:
    TFormData() = default;
    TFormData(std::string_view query, std::string_view body);

    bool Has(std::string_view name) const;
    // Empty when absent.
    std::string Value(std::string_view name) const;
    // A whole decimal number (optional sign, digits only, within 64 bits); nothing otherwise.
    std::optional<std::int64_t> Int(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return FPairs; }

    static std::vector<std::pair<std::string, std::string>> Decode(std::string_view text);
    static std::string PercentDecode(std::string_view text);
    // Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~").
    static std::string PercentEncode(std::string_view text);
    // name=value pairs, each part encoded on its own, joined by "&".
    static std::string Encode(const std::vector<std::pair<std::string, std::string>>& pairs);
    static std::optional<std::int64_t> ParseInt(std::string_view text);

private:
    const std::string* Find(std::string_view name) const;
    std::vector<std::pair<std::string, std::string>> FPairs;
};

} // namespace kalvo_server
