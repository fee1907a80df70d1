#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalvo_server {

class TDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure that says nothing about the request itself: another transaction got in the way, or the
// connection to the database server broke. Running the whole request again is safe and will
// likely succeed.
class TDatabaseRetry : public TDatabaseError {
public:
    using TDatabaseError::TDatabaseError;
};

// One prepared statement. Values are always bound, never pasted into the SQL text.
class TStatement {
public:
    virtual ~TStatement() = default;

    // Parameters are numbered from 1, as in SQLite.
    TStatement& Bind(int index, std::int64_t value) { return BindInt(index, value); }
    TStatement& Bind(int index, int value) { return BindInt(index, value); }
    TStatement& Bind(int index, double value) { return BindFloat(index, value); }
    TStatement& Bind(int index, std::string_view value) { return BindText(index, value); }
    TStatement& Bind(int index, const char* value) { return BindText(index, value); }
    TStatement& Bind(int index, const std::string& value) { return BindText(index, value); }
    virtual TStatement& BindBlob(int index, std::string_view bytes) = 0;
    virtual TStatement& BindNull(int index) = 0;

    // True while a row is available; false when the statement is done.
    virtual bool Step() = 0;
    // Steps to the end; for statements that return no rows.
    void Run() {
        while (Step()) {
        }
    }
    // Ends the statement and clears its bindings.
    virtual void Reset() = 0;

    // Columns are numbered from 0.
    virtual std::int64_t Int(int column) const = 0;
    virtual double Float(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;

protected:
    virtual TStatement& BindInt(int index, std::int64_t value) = 0;
    virtual TStatement& BindFloat(int index, double value) = 0;
    virtual TStatement& BindText(int index, std::string_view value) = 0;
};

// One connection with its statement cache: an SQLite file or a PostgreSQL database. Not shared
// between threads at the same time: request handlers lease one from TDatabasePool.
class TDatabase {
public:
    // A "postgresql://" address or a libpq connection string ("host=... dbname=...") opens
    // PostgreSQL; anything else is the path of an SQLite file.
    static std::unique_ptr<TDatabase> Open(const std::string& target);
    static bool IsPostgresTarget(std::string_view target);

    virtual ~TDatabase() = default;
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // A cached prepared statement, reset and with its bindings cleared.
    TStatement& Query(std::string_view sql);
    // Runs fixed SQL text without parameters (schema scripts, pragmas).
    virtual void Execute(const std::string& sql) = 0;
    virtual std::int64_t LastInsertId() = 0;
    virtual int Changes() const = 0;
    virtual bool IsPostgres() const = 0;
    // The number of the last schema migration applied.
    virtual int UserVersion() = 0;
    virtual void SetUserVersion(int version) = 0;
    // Keeps other processes from migrating the same database at the same time; a no-op where
    // the write transaction itself already excludes them.
    virtual void LockSchema() {}
    virtual void UnlockSchema() {}
    // WAL is a property of an SQLite file: set once at start-up, before any request runs,
    // because switching takes a lock that busy request connections would refuse.
    virtual void EnableWal() {}
    // After rows were inserted with ids of their own (the seeders), the next generated id must
    // still be a new one.
    virtual void AfterExplicitIds() {}
    // True once the connection is known to be unusable; the pool then drops it.
    virtual bool Broken() const { return false; }
    // Ends every statement still holding a row. A statement left on a row keeps an old read
    // snapshot, and a write transaction begun on such a connection fails at once as "locked".
    void ResetStatements();

    // The write transaction of TTransaction.
    virtual void BeginWrite() = 0;
    virtual void Commit() { Execute("COMMIT"); }
    virtual void Rollback() { Execute("ROLLBACK"); }

    // Runs fn inside one write transaction; commits when it returns, rolls back when it throws.
    void InTransaction(const std::function<void()>& fn);

protected:
    TDatabase() = default;
    virtual std::unique_ptr<TStatement> Prepare(std::string_view sql) = 0;
    void ForgetStatements() { FCache.clear(); }

private:
    std::map<std::string, std::unique_ptr<TStatement>, std::less<>> FCache;
};

} // namespace kalvo_server
