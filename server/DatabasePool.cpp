/*
 * Hands out SQLite connections as leases: Acquire reuses the most recently released idle
 * connection or opens a new one outside the lock, and a lease's destructor returns its connection
 * through Release, which resets its statements first so no idle connection keeps a read snapshot.
 */
#include "DatabasePool.h"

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
    return TLease(*this, std::make_unique<TDatabase>(FPath));
}

void TDatabasePool::Release(std::unique_ptr<TDatabase> db) {
    db->ResetStatements();
    std::lock_guard lock(FMutex);
    FIdle.push_back(std::move(db));
}

} // namespace kalvo_server
