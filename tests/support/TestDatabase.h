#pragma once

#include <filesystem>
#include <string>

namespace kalvo_server {
class TDatabasePool;
}

// The first column of every row the query gives, each followed by separator. The query is the test's
// own.
std::string JoinedRows(kalvo_server::TDatabasePool& pool, const std::string& sql,
                       const std::string& separator = ";");

// Counts the client accounts whose balance is not the sum of the audit rows that name the account:
// 0 when every balance can be told from its audit trail.
extern const char* const AccountsOffTheirAuditSql;

// The database one server test runs on. Normally a new SQLite file in the given folder; with
// KALVO_TEST_DB naming a PostgreSQL maintenance database (a libpq keyword string, as
// scripts/with-postgres sets it), a new database created there for this test and dropped after it.
class TTestDatabase {
public:
    explicit TTestDatabase(const std::filesystem::path& folder);
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    // What kalvo-server's --db takes.
    const std::string& Target() const { return FTarget; }
    static bool OnPostgres();

private:
    std::string FName;
    std::string FTarget;
};
