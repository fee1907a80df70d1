/*
 * Escapes log text byte by byte: printable bytes pass unchanged, while control bytes, DEL and the
 * backslash become \x with two lowercase hex digits.
 */
#include "base/LogText.h"

namespace kalvo_server {

std::string TLogText::Escape(std::string_view value) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass, so UTF-8 stays readable.
        if (byte >= 0x20 && byte != 0x7f && c != '\\') {
            out += c;
            continue;
        }
        // A line feed becomes \x0a and a backslash \x5c.
        out += "\\x";
        out += Hex[byte >> 4];
        out += Hex[byte & 0xf];
    }
    return out;
}

} // namespace kalvo_server
