/*
 * Parses urlencoded name=value text into an ordered list of pairs, writes such text back, and
 * looks values up. The constructor decodes the query and then the body into one list. Find scans
 * that list front to back, comparing names without regard to case, so an earlier pair hides later
 * ones of the same name. Has, Value and Int all go through Find.
 */
#include "http/FormData.h"

#include <cctype>

#include <charconv>

namespace kalvo_server {

namespace {

// The value of one hex digit in either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

TFormData::TFormData(std::string_view query, std::string_view body) {
    FPairs = Decode(query);
    for (auto& pair : Decode(body))
        FPairs.push_back(std::move(pair));
}

std::vector<std::pair<std::string, std::string>> TFormData::Decode(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view item = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        // Empty items, as between the two ampersands of "a=1&&b=2", are skipped.
        if (item.empty())
            continue;
        // The split is at the first "=", so "a=b=c" gives the name "a" and the value "b=c".
        const size_t eq = item.find('=');
        // A name without "=" gets an empty value, so Has still finds "flag".
        if (eq == std::string_view::npos)
            pairs.emplace_back(PercentDecode(item), std::string());
        else
            pairs.emplace_back(PercentDecode(item.substr(0, eq)), PercentDecode(item.substr(eq + 1)));
    }
    return pairs;
}

std::string TFormData::PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Form encoding writes spaces as "+", so a literal plus has to arrive as "%2B".
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            // Two hex digits make one byte: "%41" gives 4 * 16 + 1 = 65, "A". A "%" without two
            // hex digits after it, as in "100%", is copied unchanged.
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string TFormData::PercentEncode(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // The cast comes first because isalnum on a negative char is undefined and the shifts
        // below need 0 to 255.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Each other byte becomes "%" and two upper-case hex digits: a space, 32, gives "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string TFormData::Encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty())
            out += '&';
        out += PercentEncode(name) + '=' + PercentEncode(value);
    }
    return out;
}

const std::string* TFormData::Find(std::string_view name) const {
    // Decoded names may hold any byte, a NUL too, so they are compared in full, never as C strings.
    const auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    for (const auto& [k, v] : FPairs)
        if (same(k, name))
            return &v;
    return nullptr;
}

bool TFormData::Has(std::string_view name) const {
    return Find(name) != nullptr;
}

std::string TFormData::Value(std::string_view name) const {
    const std::string* v = Find(name);
    return v ? *v : std::string();
}

std::optional<std::int64_t> TFormData::Int(std::string_view name) const {
    const std::string* v = Find(name);
    // A value that is present but not a whole number gives nothing, the same as an absent one.
    return v ? ParseInt(*v) : std::nullopt;
}

std::optional<std::int64_t> TFormData::ParseInt(std::string_view text) {
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // from_chars takes a "-" of its own; after a "+" that would be a second sign.
    if (text.empty() || (plus && text.front() == '-'))
        return std::nullopt;
    std::int64_t value = 0;
    // from_chars rejects leading blanks and reports overflow as an error, so
    // "99999999999999999999" gives nothing.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Any text after the digits, as in "12abc", also rejects the whole value.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace kalvo_server
