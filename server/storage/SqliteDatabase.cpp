#include "storage/SqliteDatabase.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

namespace kalvo_server {

namespace {

constexpr std::chrono::milliseconds BusyTimeout{10000};

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw TDatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

class TSqliteStatement : public TStatement {
public:
    TSqliteStatement(sqlite3* db, std::string_view sql) : FDb(db) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &FStmt, nullptr) != SQLITE_OK)
            Fail(db, "prepare failed");
    }
    ~TSqliteStatement() override { sqlite3_finalize(FStmt); }
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    TStatement& BindBlob(int index, std::string_view bytes) override {
        return Check(sqlite3_bind_blob64(FStmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    }
    TStatement& BindNull(int index) override { return Check(sqlite3_bind_null(FStmt, index)); }

    bool Step() override {
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        Fail(FDb, "step failed");
    }

    void Reset() override {
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
    }

    std::int64_t Int(int column) const override { return sqlite3_column_int64(FStmt, column); }
    double Float(int column) const override { return sqlite3_column_double(FStmt, column); }
    std::string Text(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(FStmt, column));
        const int size = sqlite3_column_bytes(FStmt, column);
        return text ? std::string(text, static_cast<size_t>(size)) : std::string();
    }
    bool IsNull(int column) const override { return sqlite3_column_type(FStmt, column) == SQLITE_NULL; }

protected:
    TStatement& BindInt(int index, std::int64_t value) override {
        return Check(sqlite3_bind_int64(FStmt, index, value));
    }
    TStatement& BindFloat(int index, double value) override {
        return Check(sqlite3_bind_double(FStmt, index, value));
    }
    TStatement& BindText(int index, std::string_view value) override {
        return Check(
            sqlite3_bind_text64(FStmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    }

private:
    TStatement& Check(int rc) {
        if (rc != SQLITE_OK)
            Fail(FDb, "bind failed");
        return *this;
    }

    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
};

// One writer at a time per database file in this process. SQLite would make the others retry
// BEGIN IMMEDIATE in growing sleeps of its busy handler, which leaves some requests waiting far
// longer than the writes ahead of them take; the turn is handed on the moment it is free, to the
// writer that has waited longest.
TWriterTurn& WriterTurn(const std::string& path) {
    static std::mutex registry;
    static std::map<std::string, std::unique_ptr<TWriterTurn>> turns;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(path, ec);
    const std::string key = ec ? path : absolute.string();
    const std::lock_guard lock(registry);
    auto& turn = turns[key];
    if (!turn)
        turn = std::make_unique<TWriterTurn>();
    return *turn;
}

} // namespace

TSqliteDatabase::TSqliteDatabase(const std::string& path) : FWriting(WriterTurn(path), std::defer_lock) {
    // The database holds the shops' money, clients' contacts and messages not yet handed on: a new file
    // is for its owner alone, whatever the umask. SQLite gives the WAL and shared-memory files the
    // database file's own permissions.
    if (!path.empty() && path.front() != ':' && path.rfind("file:", 0) != 0) {
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        throw TDatabaseError("cannot open database " + path + ": " + message);
    }
    // Writers queue behind each other instead of failing at once when requests overlap.
    sqlite3_busy_timeout(FDb, static_cast<int>(BusyTimeout.count()));
    Execute("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

TSqliteDatabase::~TSqliteDatabase() {
    ForgetStatements();
    sqlite3_close(FDb);
}

std::unique_ptr<TStatement> TSqliteDatabase::Prepare(std::string_view sql) {
    return std::make_unique<TSqliteStatement>(FDb, sql);
}

void TSqliteDatabase::Execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw TDatabaseError("SQL failed: " + message + " (" + sql.substr(0, 40) + ")");
    }
}

void TSqliteDatabase::BeginWrite() {
    // As long as SQLite's own busy timeout would have waited for another process's writer.
    if (!FWriting.try_lock_for(BusyTimeout))
        throw TDatabaseError("the database is locked: another write did not end in time");
    try {
        Execute("BEGIN IMMEDIATE");
    } catch (...) {
        FWriting.unlock();
        throw;
    }
}

void TSqliteDatabase::Commit() {
    // A failed COMMIT leaves the transaction open, and the turn with it, until the rollback.
    Execute("COMMIT");
    if (FWriting.owns_lock())
        FWriting.unlock();
}

void TSqliteDatabase::Rollback() {
    struct TRelease {
        std::unique_lock<TWriterTurn>& Lock;
        ~TRelease() {
            if (Lock.owns_lock())
                Lock.unlock();
        }
    } release{FWriting};
    Execute("ROLLBACK");
}

std::int64_t TSqliteDatabase::LastInsertId() {
    return sqlite3_last_insert_rowid(FDb);
}

int TSqliteDatabase::Changes() const {
    return sqlite3_changes(FDb);
}

int TSqliteDatabase::UserVersion() {
    TStatement& q = Query("PRAGMA user_version");
    const int version = q.Step() ? static_cast<int>(q.Int(0)) : 0;
    q.Reset();
    return version;
}

void TSqliteDatabase::SetUserVersion(int version) {
    // A pragma cannot take a bound parameter; the number is ours, never a request's.
    Execute("PRAGMA user_version = " + std::to_string(version));
}

void TSqliteDatabase::EnableWal() {
    TStatement& q = Query("PRAGMA journal_mode=WAL");
    const std::string mode = q.Step() ? q.Text(0) : std::string();
    q.Reset();
    if (mode != "wal")
        throw TDatabaseError("the database cannot run in WAL mode (journal mode " + mode + ")");
}

} // namespace kalvo_server
