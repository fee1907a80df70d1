#pragma once

#include <functional>

namespace kalvo_server {

class TDatabase;

// A write transaction taken at its start (SQLite: BEGIN IMMEDIATE, one writer at a time; PostgreSQL:
// a snapshot whose writes fail when another transaction wrote the same rows first), so two requests
// never interleave their writes; rolled back unless committed, so a failing request leaves nothing
// half written.
class TTransaction {
public:
    explicit TTransaction(TDatabase& db);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    void Commit();

private:
    TDatabase& FDb;
    bool FOpen = true;
};

// How often a request runs in all before a retryable database failure is given up on.
inline constexpr int MaxRequestAttempts = 16;

// Runs attempt again, after a short random pause, each time it throws TDatabaseRetry (its transaction
// lost to another or its connection broke), up to MaxRequestAttempts runs; then rethrows. An attempt
// must start from nothing: it is the whole request, transaction and reply included.
void RunRetrying(const std::function<void()>& attempt);

} // namespace kalvo_server
