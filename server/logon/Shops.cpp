/*
 * Reads shops from the shops table through one shared column list, so every lookup builds its rows
 * the same way with Read. Find and OfTerminal go through One, which keeps at most the first row.
 * All collects every row in id order, and First returns All's first shop or a built-in shop when
 * the table is empty.
 */
#include "logon/Shops.h"

#include "storage/Database.h"

namespace kalvo_server {

namespace {

constexpr const char* Columns = "SELECT s.id, s.name, s.currency, s.time_zone, s.region_id FROM shops s";

TShopInfo Read(TStatement& q) {
    // Positions 0 to 4 follow the SELECT list in Columns, so adding a column means changing both.
    return TShopInfo{q.Int(0), q.Text(1), q.Text(2), q.Text(3), q.Int(4)};
}

template <typename TKey> std::optional<TShopInfo> One(TDatabase& db, const std::string& sql, TKey key) {
    TStatement& q = db.Query(sql);
    q.Bind(1, key);
    std::optional<TShopInfo> shop;
    if (q.Step())
        shop = Read(q);
    // Reset runs whether or not a row came, leaving the statement ready for its next use.
    q.Reset();
    return shop;
}

} // namespace

std::optional<TShopInfo> TShops::Find(TDatabase& db, std::int64_t id) {
    return One(db, std::string(Columns) + " WHERE s.id = ?1", id);
}

TShopInfo TShops::First(TDatabase& db) {
    const std::vector<TShopInfo> all = All(db);
    if (all.empty())
        return TShopInfo{0, "Kalvo", "EUR", "UTC", 1};
    return all.front();
}

std::vector<TShopInfo> TShops::All(TDatabase& db) {
    TStatement& q = db.Query(std::string(Columns) + " ORDER BY s.id");
    std::vector<TShopInfo> shops;
    while (q.Step())
        shops.push_back(Read(q));
    q.Reset();
    return shops;
}

std::optional<TShopInfo> TShops::OfTerminal(TDatabase& db, std::int64_t terminalId) {
    return One(db, std::string(Columns) + " JOIN terminals t ON t.shop_id = s.id WHERE t.id = ?1",
               terminalId);
}

} // namespace kalvo_server
