#pragma once

#include "storage/CommitGroup.h"
#include "storage/Database.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kalvo_server {

// Connections to one database, handed to one request thread at a time. On SQLite WAL mode lets the
// readers run side by side and writers queue on SQLite's own lock; on PostgreSQL each connection is
// a session of its own. A connection found broken is dropped, never handed out again.
class TDatabasePool {
public:
    explicit TDatabasePool(std::string path);

    class TLease {
    public:
        TLease(TDatabasePool& pool, std::unique_ptr<TDatabase> db);
        ~TLease();
        TLease(TLease&&) = default;
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;
        TLease& operator=(TLease&&) = delete;
        TDatabase& operator*() const { return *FDb; }
        TDatabase* operator->() const { return FDb.get(); }

    private:
        TDatabasePool* FPool;
        std::unique_ptr<TDatabase> FDb;
    };

    TLease Acquire();
    const std::string& Path() const { return FPath; }
    // The writes of this database's requests that are committed in groups.
    TCommitGroup& Commits() { return FCommits; }

private:
    void Release(std::unique_ptr<TDatabase> db);

    std::string FPath;
    std::mutex FMutex;
    std::vector<std::unique_ptr<TDatabase>> FIdle;
    TCommitGroup FCommits;
};

} // namespace kalvo_server
