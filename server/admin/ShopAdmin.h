#pragma once

#include <cstdint>
#include <string>

namespace kalvo_server {

class TAdminArgs;
struct TAdminContext;

// kalvo-admin shop add|list|change|retire: a shop's name, country, time zone, currency, receipt header,
// display text region, the amounts it offers for computer generated bets and its accumulator bonus.
class TShopAdmin {
public:
    static void Run(TAdminContext& context, const std::string& verb, TAdminArgs& args);
    // The shop's id; throws when there is no such shop, or when it is retired and active is asked for.
    static std::int64_t Find(TAdminContext& context, const std::string& id, bool active);
};

} // namespace kalvo_server
