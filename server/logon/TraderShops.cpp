/*
 * Loads the shops a live trader answers for and applies them both in code and in SQL. The LEFT
 * JOIN gives a trader without trader_shops rows one row with a null shop, and such a trader covers
 * every shop. Sql or OwnerSql and Bind must use the same parameter number, and all three add
 * nothing for such a trader.
 */
#include "logon/TraderShops.h"

#include "storage/Database.h"

namespace kalvo_server {

// An unknown name (a trader retired since the page was opened) answers for no shop at all.
TTraderShops TTraderShops::Of(TDatabase& db, const std::string& trader) {
    TTraderShops shops;
    TStatement& q =
        db.Query("SELECT t.id, s.shop_id FROM traders t LEFT JOIN trader_shops s ON s.trader_id = t.id"
                 " WHERE t.username = ?1 AND t.retired_at IS NULL");
    q.Bind(1, trader);
    while (q.Step()) {
        shops.FTraderId = q.Int(0);
        if (!q.IsNull(1))
            shops.FShops.insert(q.Int(1));
    }
    q.Reset();
    // FTraderId 0 means no live trader row was found, so an empty set then means no shop rather
    // than every shop.
    shops.FEvery = shops.FTraderId != 0 && shops.FShops.empty();
    return shops;
}

bool TTraderShops::Covers(std::int64_t shopId) const {
    return FEvery || FShops.count(shopId) > 0;
}

std::string TTraderShops::Sql(const std::string& column, int param) const {
    if (FEvery)
        return {};
    return " AND " + column + " IN (SELECT ts.shop_id FROM trader_shops ts WHERE ts.trader_id = ?" +
           std::to_string(param) + ")";
}

std::string TTraderShops::OwnerSql(const std::string& column, const char* owner, int param) const {
    if (FEvery)
        return {};
    return " AND " + column + " IN (SELECT x.id FROM " + owner +
           " x JOIN trader_shops ts ON ts.shop_id = x.shop_id WHERE ts.trader_id = ?" + std::to_string(param) +
           ")";
}

void TTraderShops::Bind(TStatement& q, int param) const {
    if (!FEvery)
        q.Bind(param, FTraderId);
}

} // namespace kalvo_server
