#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;

// A shop as its pages show it: name, currency, time zone and the language its customers read.
struct TShopInfo {
    std::int64_t Id = 0;
    std::string Name;
    std::string Currency;
    std::string TimeZone;
    std::int64_t Region = 1;

    // Region 2 reads German, every other one English.
    std::string Lang() const { return Region == 2 ? "de" : "en"; }
};

class TShops {
public:
    static std::optional<TShopInfo> Find(TDatabase& db, std::int64_t id);
    // The shop with the lowest number: the site's own when an address names none.
    static TShopInfo First(TDatabase& db);
    static std::vector<TShopInfo> All(TDatabase& db);
    // The shop of a terminal; nothing for an unknown terminal.
    static std::optional<TShopInfo> OfTerminal(TDatabase& db, std::int64_t terminalId);
};

} // namespace kalvo_server
