/*
 * Normalises typed input: trims spaces, tabs and line breaks at both ends, and upper-cases ASCII
 * letters.
 */
#include "base/TypedText.h"

#include <algorithm>
#include <cctype>

namespace kalvo_server {

std::string TrimTyped(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string UpperAscii(std::string text) {
    // Taking each char as unsigned char keeps bytes above 0x7f valid input for std::toupper.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace kalvo_server
