#include "storage/DatabasePool.h"

namespace kalvo_server {

TDatabasePool::TDatabasePool(std::string path) : FPath(std::move(path)) {}

TDatabasePool::TLease::TLease(TDatabasePool& pool, std::unique_ptr<TDatabase> db)
    : FPool(&pool), FDb(std::move(db)) {}

TDatabasePool::TLease::~TLease() {
    if (FDb)
        FPool->Release(std::move(FDb));
}

TDatabasePool::TLease TDatabasePool::Acquire() {
    {
        std::lock_guard lock(FMutex);
        if (!FIdle.empty()) {
            std::unique_ptr<TDatabase> db = std::move(FIdle.back());
            FIdle.pop_back();
            return TLease(*this, std::move(db));
        }
    }
    return TLease(*this, TDatabase::Open(FPath));
}

void TDatabasePool::Release(std::unique_ptr<TDatabase> db) {
    if (db->Broken()) {
        // The database server went away or restarted: the idle connections are most likely dead
        // too, and each would cost a request one failed attempt. New ones are opened on demand.
        std::lock_guard lock(FMutex);
        FIdle.clear();
        return;
    }
    db->ResetStatements();
    std::lock_guard lock(FMutex);
    FIdle.push_back(std::move(db));
}

} // namespace kalvo_server
