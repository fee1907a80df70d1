#pragma once

#include <string>
#include <string_view>

namespace kalvo_server {

// Values written to the server's log come from the network: a line break in a request path must not
// start a forged log line, nor a NUL or an escape sequence reach the file or the terminal showing it.
class TLogText {
public:
    // Control characters (below 0x20 and DEL) and the backslash become \xNN, so the escaped text is
    // one line and reads back unambiguously; everything else stays as it came.
    static std::string Escape(std::string_view value);
};

} // namespace kalvo_server
