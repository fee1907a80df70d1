#include "TestDatabase.h"

#include "storage/Database.h"
#include "storage/DatabasePool.h"

#include <cstdlib>
#include <random>

using namespace kalvo_server;

namespace {

std::string Maintenance() {
    const char* target = std::getenv("KALVO_TEST_DB");
    return target ? target : "";
}

} // namespace

const char* const AccountsOffTheirAuditSql =
    "SELECT COUNT(*) FROM client_accounts a WHERE a.balance_cents <> (SELECT"
    " COALESCE(SUM(m.amount_cents), 0) FROM money_audit m WHERE m.account_id = a.id)";

std::string JoinedRows(TDatabasePool& pool, const std::string& sql, const std::string& separator) {
    TDatabasePool::TLease db = pool.Acquire();
    TStatement& q = db->Query(sql);
    std::string rows;
    while (q.Step())
        rows += q.Text(0) + separator;
    q.Reset();
    return rows;
}

bool TTestDatabase::OnPostgres() {
    return !Maintenance().empty();
}

TTestDatabase::TTestDatabase(const std::filesystem::path& folder) {
    if (!OnPostgres()) {
        FTarget = (folder / "kalvo.db").string();
        return;
    }
    std::mt19937_64 random{std::random_device{}()};
    // A database name cannot be a bound value; this one is made of our own digits only.
    FName = "kalvo_test_" + std::to_string(random() % 1000000000000ULL);
    TDatabase::Open(Maintenance())->Execute("CREATE DATABASE " + FName);
    // In a keyword string a later keyword wins over an earlier one.
    FTarget = Maintenance() + " dbname=" + FName;
}

TTestDatabase::~TTestDatabase() {
    if (FName.empty())
        return;
    try {
        TDatabase::Open(Maintenance())->Execute("DROP DATABASE IF EXISTS " + FName + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster is thrown away after the run anyway.
    }
}
