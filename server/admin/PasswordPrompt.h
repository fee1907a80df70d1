#pragma once

#include <string>

namespace kalvo_server {

// A new password as kalvo-admin reads it: from a terminal without echo, typed twice (a mismatch throws),
// or else one line of standard input, so scripts can pipe it in without it showing in a process list.
class TPasswordPrompt {
public:
    static std::string Read(const std::string& prompt);
};

} // namespace kalvo_server
