#include "storage/Database.h"

#include "storage/PgDatabase.h"
#include "storage/SqliteDatabase.h"
#include "storage/Transaction.h"

namespace kalvo_server {

bool TDatabase::IsPostgresTarget(std::string_view target) {
    if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
        return true;
    // A libpq keyword string: "host=... dbname=...". A file name with '=' and a blank is unlikely
    // enough; such a file can still be named as "./name".
    return target.find('=') != std::string_view::npos && target.rfind("./", 0) != 0 &&
           target.rfind("/", 0) != 0;
}

std::unique_ptr<TDatabase> TDatabase::Open(const std::string& target) {
    if (IsPostgresTarget(target))
        return std::make_unique<TPgDatabase>(target);
    return std::make_unique<TSqliteDatabase>(target);
}

TStatement& TDatabase::Query(std::string_view sql) {
    auto it = FCache.find(sql);
    if (it == FCache.end())
        it = FCache.emplace(std::string(sql), Prepare(sql)).first;
    it->second->Reset();
    return *it->second;
}

void TDatabase::ResetStatements() {
    for (auto& [sql, statement] : FCache)
        statement->Reset();
}

void TDatabase::InTransaction(const std::function<void()>& fn) {
    TTransaction transaction(*this);
    fn();
    transaction.Commit();
}

} // namespace kalvo_server
