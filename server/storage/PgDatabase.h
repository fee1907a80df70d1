#pragma once

#include "storage/Database.h"

struct pg_conn;
struct pg_result;

namespace kalvo_server {

// The backend for several server processes on one database: a PostgreSQL connection through libpq.
// Statements are prepared on the server once per connection; values travel as bound parameters.
class TPgDatabase : public TDatabase {
public:
    explicit TPgDatabase(const std::string& connection);
    ~TPgDatabase() override;

    void Execute(const std::string& sql) override;
    std::int64_t LastInsertId() override;
    int Changes() const override { return FChanges; }
    bool IsPostgres() const override { return true; }
    int UserVersion() override;
    void SetUserVersion(int version) override;
    void LockSchema() override;
    void UnlockSchema() override;
    void AfterExplicitIds() override;
    bool Broken() const override { return FBroken; }
    // Snapshot isolation: two transactions writing one row, or one unique key, cannot both commit,
    // and every rule that must hold across requests rests on such a row or key. Serializable would
    // also guard reads, but its page-wide read locks made unrelated counters' placings fail each
    // other under load, so often that requests ran out of attempts.
    void BeginWrite() override { Execute("BEGIN ISOLATION LEVEL REPEATABLE READ"); }

    // The server process serving this connection; tests end it to see a dropped connection handled.
    int BackendPid() const;

    // For the statements: runs a prepared statement and keeps its count of changed rows.
    pg_result* RunPrepared(const std::string& name, int count, const char* const* values, const int* lengths,
                           const int* formats);

protected:
    std::unique_ptr<TStatement> Prepare(std::string_view sql) override;

private:
    // Throws the error of a failed call, as TDatabaseRetry when running the request again may help.
    [[noreturn]] void Fail(pg_result* result, const std::string& what);

    pg_conn* FConn = nullptr;
    int FChanges = 0;
    int FStatements = 0;
    bool FBroken = false;
};

} // namespace kalvo_server
