#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kalvo_server {

class TDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement. Values are always bound, never pasted into the SQL text.
class TStatement {
public:
    TStatement(sqlite3* db, std::string_view sql);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    TStatement& Bind(int index, std::int64_t value);
    TStatement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    TStatement& Bind(int index, double value);
    TStatement& Bind(int index, std::string_view value);
    TStatement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    TStatement& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
    TStatement& BindBlob(int index, std::string_view bytes);
    TStatement& BindNull(int index);

    // True while a row is available; false when the statement is done.
    bool Step();
    // Steps to the end; for statements that return no rows.
    void Run();
    void Reset();

    // Columns are numbered from 0.
    std::int64_t Int(int column) const;
    double Float(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
};

// One SQLite connection with its statement cache. Not shared between threads at the same time:
// request handlers lease one from TDatabasePool.
class TDatabase {
public:
    explicit TDatabase(const std::string& path);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // A cached prepared statement, reset and with its bindings cleared.
    TStatement& Query(std::string_view sql);
    // Runs fixed SQL text without parameters (schema scripts, pragmas).
    void Execute(const std::string& sql);
    std::int64_t LastInsertId() const;
    int Changes() const;
    int UserVersion();
    // WAL is a property of the database file: set once at start-up, before any request runs,
    // because switching takes a lock that busy request connections would refuse.
    void EnableWal();
    // Ends every statement still holding a row. A statement left on a row keeps an old read
    // snapshot, and a write transaction begun on such a connection fails at once as "locked".
    void ResetStatements();

    // Runs fn inside one write transaction; commits when it returns, rolls back when it throws.
    void InTransaction(const std::function<void()>& fn);

private:
    sqlite3* FDb = nullptr;
    std::map<std::string, std::unique_ptr<TStatement>, std::less<>> FCache;
};

} // namespace kalvo_server
