#pragma once

#include <cstdint>
#include <string>

namespace kalvo_server {

class TAdminArgs;
struct TAdminContext;

// kalvo-admin counter add|list|change|retire: a counter (terminal) of a shop with its number, stake
// limits, taxes, feature switches and whether it is activated.
class TCounterAdmin {
public:
    static void Run(TAdminContext& context, const std::string& verb, TAdminArgs& args);
    // The counter's id; throws when there is none, or when it is retired and active is asked for.
    static std::int64_t Find(TAdminContext& context, const std::string& id, bool active);
};

} // namespace kalvo_server
