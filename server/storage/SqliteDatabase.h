#pragma once

#include "storage/Database.h"
#include "storage/WriterTurn.h"

#include <mutex>

struct sqlite3;

namespace kalvo_server {

// The embedded backend: one connection to an SQLite file.
class TSqliteDatabase : public TDatabase {
public:
    explicit TSqliteDatabase(const std::string& path);
    ~TSqliteDatabase() override;

    void Execute(const std::string& sql) override;
    std::int64_t LastInsertId() override;
    int Changes() const override;
    bool IsPostgres() const override { return false; }
    int UserVersion() override;
    void SetUserVersion(int version) override;
    void EnableWal() override;
    void BeginWrite() override;
    void Commit() override;
    void Rollback() override;

protected:
    std::unique_ptr<TStatement> Prepare(std::string_view sql) override;

private:
    sqlite3* FDb = nullptr;
    // Held from BEGIN to COMMIT or ROLLBACK: the writers of this process wait their turn here.
    std::unique_lock<TWriterTurn> FWriting;
};

} // namespace kalvo_server
