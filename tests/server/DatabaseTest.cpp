/*
 * Checks the storage layer on throwaway database files in the temp directory: migrations on a
 * fresh file and again on reopen, password hashing, and a pooled connection giving up its read
 * snapshot when its lease ends. File tests pick a random name and open connections in nested
 * scopes so each closes before the next step. They remove the database and its -wal and -shm files
 * at the end.
 */
#include "storage/Database.h"
#include "storage/DatabasePool.h"
#include "storage/Migrations.h"
#include "base/PasswordHash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace kalvo_server;

TEST(Database, MigrationsRunOnceAndRecordTheirNumber) {
    // A random suffix keeps separate runs from sharing a file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("kalvo-migrate-" + std::to_string(std::random_device{}()) + ".db");
    {
        const auto db = TDatabase::Open(file.string());
        EXPECT_EQ(db->UserVersion(), 0);
        // Apply returns the number it leaves recorded, and a fresh file starts at user version 0.
        EXPECT_EQ(TMigrations::Apply(*db), TMigrations::Newest());
        EXPECT_GE(TMigrations::Newest(), 1);
        // A row written after migrating must survive reopening, proving the second Apply rebuilt
        // nothing.
        db->Query("INSERT INTO regions (id, name) VALUES (1, 'English')").Run();
    }
    {
        const auto db = TDatabase::Open(file.string());
        EXPECT_EQ(TMigrations::Apply(*db), TMigrations::Newest()) << "a second start migrates nothing";
        TStatement& q = db->Query("SELECT COUNT(*) FROM regions");
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.Int(0), 1);
        // The reopened connection must report WAL journaling.
        TStatement& mode = db->Query("PRAGMA journal_mode");
        ASSERT_TRUE(mode.Step());
        EXPECT_EQ(mode.Text(0), "wal");
    }
    // WAL mode leaves -wal and -shm files beside the database, so all three are removed.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix);
}

TEST(PasswordHash, VerifiesOnlyThePasswordItWasMadeFrom) {
    // Same password and cost twice: the salts must differ, so the hashes differ. Verify must
    // reject near misses, including other case and a trailing space. The hash must not contain the
    // plaintext.
    const TPasswordHash a = TPasswordHash::Make("counter1", 1000);
    const TPasswordHash b = TPasswordHash::Make("counter1", 1000);
    EXPECT_TRUE(a.Verify("counter1"));
    for (const char* wrong : {"counter2", "", "Counter1", "counter1 "})
        EXPECT_FALSE(a.Verify(wrong)) << wrong;
    EXPECT_NE(a.Salt, b.Salt) << "every user gets a salt of its own";
    EXPECT_NE(a.Hash, b.Hash);
    EXPECT_EQ(a.Hash.find("counter1"), std::string::npos);
}

// A statement left on a row keeps an old snapshot; the pool must end it, or the next write on that
// connection fails at once as "locked" once another connection has written.
TEST(DatabasePool, ReturnedConnectionKeepsNoOldSnapshot) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("kalvo-pool-" + std::to_string(std::random_device{}()) + ".db");
    {
        const auto db = TDatabase::Open(file.string());
        TMigrations::Apply(*db);
        db->Query("INSERT INTO regions (id, name) VALUES (1, 'English'), (2, 'Deutsch')").Run();
    }
    TDatabasePool pool(file.string());
    {
        // The lease ends at the block's close while its statement still sits on its first row.
        TDatabasePool::TLease reader = pool.Acquire();
        TStatement& q = reader->Query("SELECT id FROM regions ORDER BY id");
        ASSERT_TRUE(q.Step());
    }
    {
        TDatabasePool::TLease again = pool.Acquire(); // the same connection as the reader
        TDatabasePool::TLease other = pool.Acquire();
        // This commit makes any snapshot held by the first connection stale; the write in again's
        // transaction must not throw.
        other->Query("INSERT INTO regions (id, name) VALUES (3, 'Other')").Run();
        EXPECT_NO_THROW(again->InTransaction(
            [&] { again->Query("INSERT INTO regions (id, name) VALUES (4, 'Fourth')").Run(); }));
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix);
}
