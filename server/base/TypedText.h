#pragma once

#include <string>

namespace kalvo_server {

// What a counter or a client typed, without blanks or line breaks at either end.
std::string TrimTyped(const std::string& text);
// Names and codes are compared in capitals; only ASCII letters change.
std::string UpperAscii(std::string text);

} // namespace kalvo_server
