#pragma once

#include <optional>
#include <string_view>

namespace kalvo_server {

class TRequestContext;
class TReply;

// The LOGIN request: checks the operator's user name and password and the program version, and
// opens the session the terminal works in from then on.
class TLogon {
public:
    static void Handle(TRequestContext& context, TReply& reply);
    // A version text ("4.11") in hundredths; nothing when it is not a plain decimal number.
    static std::optional<long> VersionHundredths(std::string_view text);

    static constexpr size_t MaxUserName = 64;
    static constexpr size_t MaxPassword = 256;
};

} // namespace kalvo_server
