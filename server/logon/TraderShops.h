#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace kalvo_server {

class TDatabase;
class TStatement;

// The shops a trader answers for, as kalvo-admin records them; a trader with none recorded answers for
// every shop. Read once per request: the lists narrow to it in their SQL, and every decision checks the
// row's shop against it, so a form sent by hand reaches no other shop.
class TTraderShops {
public:
    static TTraderShops Of(TDatabase& db, const std::string& trader);

    bool Covers(std::int64_t shopId) const;
    bool Every() const { return FEvery; }
    // What a list's WHERE adds for the shop in column: nothing for a trader of every shop, else an AND
    // with the trader's number as parameter param; Bind then sets that parameter.
    std::string Sql(const std::string& column, int param) const;
    // The same for a list whose rows name a terminal or a client account rather than a shop (owner is
    // "terminals" or "client_accounts"): the condition then names the owners' ids, so an index on
    // (column, id) reads only the trader's rows however long the other shops' history grows.
    std::string OwnerSql(const std::string& column, const char* owner, int param) const;
    void Bind(TStatement& q, int param) const;

private:
    bool FEvery = false;
    std::int64_t FTraderId = 0;
    std::set<std::int64_t> FShops;
};

} // namespace kalvo_server
