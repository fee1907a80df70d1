/*
 * Wraps SQLite: TStatement owns one prepared statement and throws TDatabaseError on any failed
 * prepare, bind or step, and TDatabase owns one connection with a cache of those statements keyed
 * by their SQL text. Query hands out the cached statement reset and cleared, so callers bind, step
 * and reset again when done. A statement left on a row holds a read snapshot, which
 * ResetStatements ends.
 */
#include "Database.h"

#include "Transaction.h"

#include <sqlite3.h>

namespace kalvo_server {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw TDatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

} // namespace

TStatement::TStatement(sqlite3* db, std::string_view sql) : FDb(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &FStmt, nullptr) != SQLITE_OK)
        Fail(db, "prepare failed");
}

TStatement::~TStatement() {
    sqlite3_finalize(FStmt);
}

TStatement& TStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(FStmt, index, value) != SQLITE_OK)
        Fail(FDb, "bind failed");
    return *this;
}

TStatement& TStatement::Bind(int index, double value) {
    if (sqlite3_bind_double(FStmt, index, value) != SQLITE_OK)
        Fail(FDb, "bind failed");
    return *this;
}

TStatement& TStatement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
    if (sqlite3_bind_text64(FStmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        Fail(FDb, "bind failed");
    return *this;
}

TStatement& TStatement::BindBlob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob64(FStmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(FDb, "bind failed");
    return *this;
}

TStatement& TStatement::BindNull(int index) {
    if (sqlite3_bind_null(FStmt, index) != SQLITE_OK)
        Fail(FDb, "bind failed");
    return *this;
}

bool TStatement::Step() {
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any code other than a row or done, such as busy or a constraint failure, throws.
    Fail(FDb, "step failed");
}

void TStatement::Run() {
    // Run steps until SQLITE_DONE; any rows the statement yields are dropped.
    while (Step()) {
    }
}

void TStatement::Reset() {
    sqlite3_reset(FStmt);
    // Clearing bindings too means a reused statement never carries a value from an earlier caller.
    sqlite3_clear_bindings(FStmt);
}

std::int64_t TStatement::Int(int column) const {
    return sqlite3_column_int64(FStmt, column);
}

double TStatement::Float(int column) const {
    return sqlite3_column_double(FStmt, column);
}

std::string TStatement::Text(int column) const {
    // Reading the column as a blob with its byte count keeps embedded zero bytes; a NULL column
    // gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(FStmt, column));
    const int size = sqlite3_column_bytes(FStmt, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

bool TStatement::IsNull(int column) const {
    return sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

TDatabase::TDatabase(const std::string& path) {
    // NOMUTEX leaves locking to the callers: each connection is used by one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        throw TDatabaseError("cannot open database " + path + ": " + message);
    }
    // Writers queue behind each other instead of failing at once when requests overlap.
    sqlite3_busy_timeout(FDb, 10000);
    Execute("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

TDatabase::~TDatabase() {
    // Statements are finalized before the connection closes, since sqlite3_close refuses a
    // connection that still has unfinalized statements.
    FCache.clear();
    sqlite3_close(FDb);
}

TStatement& TDatabase::Query(std::string_view sql) {
    auto it = FCache.find(sql);
    // std::less<> lets the map be searched with the string_view directly; the SQL text is copied
    // only for a new entry.
    if (it == FCache.end())
        it = FCache.emplace(std::string(sql), std::make_unique<TStatement>(FDb, sql)).first;
    it->second->Reset();
    return *it->second;
}

void TDatabase::Execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        // Only the first 40 characters of the SQL go into the message.
        throw TDatabaseError("SQL failed: " + message + " (" + sql.substr(0, 40) + ")");
    }
}

std::int64_t TDatabase::LastInsertId() const {
    return sqlite3_last_insert_rowid(FDb);
}

int TDatabase::Changes() const {
    return sqlite3_changes(FDb);
}

int TDatabase::UserVersion() {
    TStatement& q = Query("PRAGMA user_version");
    const int version = q.Step() ? static_cast<int>(q.Int(0)) : 0;
    q.Reset();
    return version;
}

void TDatabase::EnableWal() {
    TStatement& q = Query("PRAGMA journal_mode=WAL");
    const std::string mode = q.Step() ? q.Text(0) : std::string();
    q.Reset();
    if (mode != "wal")
        throw TDatabaseError("the database cannot run in WAL mode (journal mode " + mode + ")");
}

void TDatabase::ResetStatements() {
    for (auto& [sql, statement] : FCache)
        statement->Reset();
}

void TDatabase::InTransaction(const std::function<void()>& fn) {
    TTransaction transaction(*this);
    fn();
    transaction.Commit();
}

} // namespace kalvo_server
