#include "storage/Migrations.h"

#include "storage/Database.h"
#include "base/Resources.h"
#include "storage/SqlText.h"
#include "storage/Transaction.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <vector>

namespace kalvo_server {

namespace {

struct TMigration {
    int Number;
    std::string_view Sql;
    // The script's own PostgreSQL form, where the plain one cannot be translated.
    std::string_view PostgresSql;
};

constexpr std::string_view SchemaFolder = "schema/";
constexpr std::string_view PostgresFolder = "schema/pg/";

// The number a script's file name starts with; 0 for a file of another folder.
int NumberOf(std::string_view name, std::string_view folder) {
    if (name.substr(0, folder.size()) != folder)
        return 0;
    const std::string_view file = name.substr(folder.size());
    int number = 0;
    const auto [end, ec] = std::from_chars(file.data(), file.data() + file.size(), number);
    return ec == std::errc() && end != file.data() ? number : 0;
}

std::vector<TMigration> Migrations() {
    std::map<int, TMigration> byNumber;
    for (const TResource& r : EmbeddedResources()) {
        if (const int number = NumberOf(r.Name, SchemaFolder); number > 0)
            byNumber[number].Sql = r.Text;
    }
    for (const TResource& r : EmbeddedResources()) {
        if (const int number = NumberOf(r.Name, PostgresFolder); number > 0)
            byNumber[number].PostgresSql = r.Text;
    }
    std::vector<TMigration> list;
    for (auto& [number, m] : byNumber) {
        m.Number = number;
        if (!m.Sql.empty())
            list.push_back(m);
    }
    return list;
}

// SQLite compares user names without regard to case by its NOCASE collation; PostgreSQL gets one
// of the same name before the first script uses it.
constexpr const char* PostgresPrelude =
    "CREATE COLLATION IF NOT EXISTS nocase (provider = icu, locale = 'und-u-ks-level2', "
    "deterministic = false)";

std::string ScriptFor(const TDatabase& db, const TMigration& m) {
    if (!db.IsPostgres())
        return std::string(m.Sql);
    return m.PostgresSql.empty() ? SqlText::PostgresDdl(m.Sql) : std::string(m.PostgresSql);
}

class TSchemaLock {
public:
    explicit TSchemaLock(TDatabase& db) : FDb(db) { FDb.LockSchema(); }
    ~TSchemaLock() {
        try {
            FDb.UnlockSchema();
        } catch (...) {
            // A lost connection has given the lock back already.
        }
    }
    TSchemaLock(const TSchemaLock&) = delete;
    TSchemaLock& operator=(const TSchemaLock&) = delete;

private:
    TDatabase& FDb;
};

} // namespace

int TMigrations::Apply(TDatabase& db) {
    db.EnableWal();
    // A second server process starting at the same time waits here, then finds the work done.
    TSchemaLock lock(db);
    int version = db.UserVersion();
    for (const TMigration& m : Migrations()) {
        if (m.Number <= version)
            continue;
        TTransaction transaction(db);
        if (db.IsPostgres() && version == 0)
            db.Execute(PostgresPrelude);
        db.Execute(ScriptFor(db, m));
        db.SetUserVersion(m.Number);
        transaction.Commit();
        version = m.Number;
    }
    return version;
}

int TMigrations::Newest() {
    const std::vector<TMigration> list = Migrations();
    return list.empty() ? 0 : list.back().Number;
}

} // namespace kalvo_server
