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
