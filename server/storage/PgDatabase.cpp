/*
 * Runs the TDatabase interface over one libpq connection. Prepare rewrites the SQLite-style
 * placeholders, prepares the statement on the server under a per-connection name and asks how many
 * parameters it takes. The TPgStatement it returns stores bound values as strings until its first
 * Step, which sends them through RunPrepared and keeps the whole result to walk row by row. Every
 * failed libpq call goes through Fail, which reads the SQLSTATE and the connection status to
 * choose between TDatabaseRetry and TDatabaseError and marks the connection broken when it cannot
 * be reused. The schema version is a one-row table, and the schema lock is a session-level
 * advisory lock.
 */
#include "storage/PgDatabase.h"

#include "storage/SqlText.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

namespace kalvo_server {

namespace {

// Type OIDs compared with PQftype: results come back as text, so a boolean reads as "t" or "f" and
// a bytea in its escaped form.
constexpr Oid BoolType = 16;
constexpr Oid ByteaType = 17;
// Any number will do as long as nothing else in the database takes the same advisory lock.
constexpr const char* SchemaLockKey = "720815";

using TResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A null result, which libpq returns when out of memory, reports a fatal status and so also counts
// as a failure.
bool Succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Parameter slots start as NULL in text format; the PGresult is owned here and freed on Reset and
// on destruction.
class TPgStatement : public TStatement {
public:
    TPgStatement(TPgDatabase& db, std::string name, int parameters)
        : FDb(db), FName(std::move(name)), FValues(parameters), FNull(parameters, true),
          FFormats(parameters, 0) {}
    ~TPgStatement() override { PQclear(FResult); }
    TPgStatement(const TPgStatement&) = delete;
    TPgStatement& operator=(const TPgStatement&) = delete;

    // Format 1 sends the bytes as binary, so a bytea needs no escaping and may hold zero bytes.
    TStatement& BindBlob(int index, std::string_view bytes) override { return Set(index, bytes, 1); }
    TStatement& BindNull(int index) override {
        Slot(index);
        FNull[index - 1] = true;
        return *this;
    }

    // Only the first call after Reset runs the statement, fetching every row at once; later calls
    // only advance FRow. A two-row result gives true, true, then false on the third call and on
    // any call after it.
    bool Step() override {
        if (!FResult) {
            std::vector<const char*> values(FValues.size());
            std::vector<int> lengths(FValues.size());
            for (size_t i = 0; i < FValues.size(); ++i) {
                // A null pointer is how libpq receives SQL NULL; the lengths matter only for
                // binary-format values.
                values[i] = FNull[i] ? nullptr : FValues[i].c_str();
                lengths[i] = static_cast<int>(FValues[i].size());
            }
            FResult = FDb.RunPrepared(FName, static_cast<int>(values.size()), values.data(), lengths.data(),
                                      FFormats.data());
            FRow = -1;
        }
        return ++FRow < PQntuples(FResult);
    }

    // Clears the bindings as well as the result, so any parameter not bound again before the next
    // Step is sent as NULL.
    void Reset() override {
        PQclear(FResult);
        FResult = nullptr;
        FRow = -1;
        std::fill(FNull.begin(), FNull.end(), true);
        std::fill(FFormats.begin(), FFormats.end(), 0);
    }

    std::int64_t Int(int column) const override {
        const char* text = Value(column);
        if (!text)
            return 0;
        if (PQftype(FResult, column) == BoolType)
            return text[0] == 't' ? 1 : 0;
        return std::strtoll(text, nullptr, 10);
    }
    double Float(int column) const override {
        const char* text = Value(column);
        return text ? std::strtod(text, nullptr) : 0.0;
    }
    std::string Text(int column) const override {
        const char* text = Value(column);
        if (!text)
            return {};
        const Oid type = PQftype(FResult, column);
        if (type == BoolType)
            return text[0] == 't' ? "1" : "0";
        if (type != ByteaType)
            return {text, static_cast<size_t>(PQgetlength(FResult, FRow, column))};
        size_t length = 0;
        // Decodes the escaped text back into the raw bytes, freed with PQfreemem once copied.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        std::string out(reinterpret_cast<const char*>(bytes), length);
        PQfreemem(bytes);
        return out;
    }
    bool IsNull(int column) const override { return Value(column) == nullptr; }

protected:
    TStatement& BindInt(int index, std::int64_t value) override {
        return Set(index, std::to_string(value), 0);
    }
    TStatement& BindFloat(int index, double value) override {
        char text[32];
        // Seventeen significant digits let the text parse back into the same double; 0.1 is sent
        // as 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.17g", value);
        return Set(index, text, 0);
    }
    TStatement& BindText(int index, std::string_view value) override { return Set(index, value, 0); }

private:
    // Parameters count from 1, as in the SQL: with 3 parameters, indexes 1 to 3 pass, while 0 and
    // 4 throw.
    void Slot(int index) const {
        if (index < 1 || index > static_cast<int>(FValues.size()))
            throw TDatabaseError("bind failed: no parameter " + std::to_string(index));
    }
    TStatement& Set(int index, std::string_view value, int format) {
        Slot(index);
        FValues[index - 1].assign(value);
        FNull[index - 1] = false;
        FFormats[index - 1] = format;
        return *this;
    }
    // Null before the first Step, after the last row, or for a NULL column; this is what lets the
    // readers fall back to 0 or an empty string.
    const char* Value(int column) const {
        if (!FResult || FRow < 0 || FRow >= PQntuples(FResult) || PQgetisnull(FResult, FRow, column))
            return nullptr;
        return PQgetvalue(FResult, FRow, column);
    }

    TPgDatabase& FDb;
    std::string FName;
    std::vector<std::string> FValues;
    std::vector<bool> FNull;
    std::vector<int> FFormats;
    PGresult* FResult = nullptr;
    int FRow = -1;
};

} // namespace

TPgDatabase::TPgDatabase(const std::string& connection) : FConn(PQconnectdb(connection.c_str())) {
    if (PQstatus(FConn) != CONNECTION_OK) {
        const std::string message = FConn ? PQerrorMessage(FConn) : "out of memory";
        PQfinish(FConn);
        throw TDatabaseRetry("cannot connect to PostgreSQL: " + message);
    }
    // Notices (e.g. "relation already exists, skipping") are of no use to anybody reading our log.
    PQsetNoticeProcessor(
        FConn, [](void*, const char*) {}, nullptr);
}

// ForgetStatements is called while the connection is still open, since each TPgStatement refers
// back to this object.
TPgDatabase::~TPgDatabase() {
    ForgetStatements();
    PQfinish(FConn);
}

// The SQLSTATE and the message are copied out before PQclear frees the result; FBroken is what
// Broken reports.
void TPgDatabase::Fail(PGresult* result, const std::string& what) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    const std::string message = what + ": " + PQerrorMessage(FConn);
    PQclear(result);
    if (PQstatus(FConn) != CONNECTION_OK) {
        FBroken = true;
        throw TDatabaseRetry("connection lost: " + message);
    }
    // Serialisation failure, deadlock: another transaction won; ours left nothing behind. A unique
    // key taken by a transaction we could not see yet is the same race: run again, the request
    // finds the row (a repeated RND, a paid bet) and answers from it.
    if (code == "40001" || code == "40P01" || code == "23505")
        throw TDatabaseRetry(message);
    // The server is shutting down or restarting; another connection may find it back.
    if (code.rfind("57P", 0) == 0 || code.rfind("08", 0) == 0) {
        FBroken = true;
        throw TDatabaseRetry(message);
    }
    throw TDatabaseError(message);
}

std::unique_ptr<TStatement> TPgDatabase::Prepare(std::string_view sql) {
    // Names run k1, k2 and so on and are never reused on this connection, so each Prepare gets its
    // own server-side statement.
    const std::string name = "k" + std::to_string(++FStatements);
    const std::string text = SqlText::NumberedPlaceholders(sql);
    PGresult* prepared = PQprepare(FConn, name.c_str(), text.c_str(), 0, nullptr);
    if (!Succeeded(prepared))
        Fail(prepared, "prepare failed");
    PQclear(prepared);
    // The server counts the parameters, for example 3 for "... ?1 ... ?3", and TPgStatement sizes
    // its slots from that count.
    PGresult* described = PQdescribePrepared(FConn, name.c_str());
    if (!Succeeded(described))
        Fail(described, "prepare failed");
    const int parameters = PQnparams(described);
    PQclear(described);
    return std::make_unique<TPgStatement>(*this, name, parameters);
}

PGresult* TPgDatabase::RunPrepared(const std::string& name, int count, const char* const* values,
                                   const int* lengths, const int* formats) {
    PGresult* result = PQexecPrepared(FConn, name.c_str(), count, values, lengths, formats, 0);
    if (!Succeeded(result))
        Fail(result, "step failed");
    // PQcmdTuples gives the count as text, for example "3" after an UPDATE of three rows; an empty
    // string, for a command without a count, becomes 0.
    const char* changed = PQcmdTuples(result);
    FChanges = changed && *changed ? std::atoi(changed) : 0;
    return result;
}

void TPgDatabase::Execute(const std::string& sql) {
    PGresult* result = PQexec(FConn, sql.c_str());
    if (!Succeeded(result))
        Fail(result, "SQL failed (" + sql.substr(0, 40) + ")");
    PQclear(result);
}

std::int64_t TPgDatabase::LastInsertId() {
    // The id an identity column drew last in this session; our inserts draw at most one each.
    const int changes = FChanges;
    TStatement& q = Query("SELECT lastval()");
    const std::int64_t id = q.Step() ? q.Int(0) : 0;
    q.Reset();
    FChanges = changes;
    return id;
}

int TPgDatabase::UserVersion() {
    // to_regclass yields NULL instead of an error for a missing table, so a fresh database reads
    // as version 0.
    TStatement& exists = Query("SELECT to_regclass('kalvo_schema_version') IS NOT NULL");
    const bool known = exists.Step() && exists.Int(0) != 0;
    exists.Reset();
    if (!known)
        return 0;
    TStatement& q = Query("SELECT COALESCE(MAX(version), 0) FROM kalvo_schema_version");
    const int version = q.Step() ? static_cast<int>(q.Int(0)) : 0;
    q.Reset();
    return version;
}

void TPgDatabase::SetUserVersion(int version) {
    Execute("CREATE TABLE IF NOT EXISTS kalvo_schema_version (version BIGINT NOT NULL)");
    Execute("DELETE FROM kalvo_schema_version");
    Query("INSERT INTO kalvo_schema_version (version) VALUES (?1)").Bind(1, version).Run();
}

void TPgDatabase::LockSchema() {
    // pg_advisory_lock waits until any other session releases the lock, and it stays held until
    // UnlockSchema runs or the session ends.
    Execute(std::string("SELECT pg_advisory_lock(") + SchemaLockKey + ")");
}

void TPgDatabase::UnlockSchema() {
    Execute(std::string("SELECT pg_advisory_unlock(") + SchemaLockKey + ")");
}

// setval with false makes the next draw return the value itself: ids up to 41 give a next id of
// 42, and an empty table gives 1.
void TPgDatabase::AfterExplicitIds() {
    // Moves every identity column's sequence past the largest id in its table.
    Execute("DO $$ DECLARE c record; BEGIN"
            " FOR c IN SELECT table_name, column_name FROM information_schema.columns"
            "   WHERE table_schema = current_schema() AND is_identity = 'YES' LOOP"
            "  EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L),"
            "   COALESCE((SELECT MAX(%I) FROM %I), 0) + 1, false)',"
            "   c.table_name, c.column_name, c.column_name, c.table_name);"
            " END LOOP; END $$");
}

int TPgDatabase::BackendPid() const {
    return PQbackendPID(FConn);
}

} // namespace kalvo_server
