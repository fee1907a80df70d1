#include "storage/CommitGroup.h"
#include "storage/Database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kalvo_server;

namespace {

// Waits until n writes queue behind the running group.
void UntilWaiting(TCommitGroup& commits, std::size_t n) {
    while (commits.Waiting() < n)
        std::this_thread::yield();
}

void Insert(TDatabase& db, int id) {
    db.Query("INSERT INTO kept (id) VALUES (?1)").Bind(1, id).Run();
}

} // namespace

class CommitGroup : public ::testing::Test {
protected:
    CommitGroup()
        : Dir(std::filesystem::temp_directory_path() /
              ("kalvo-group-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(Dir);
        const auto db = Open();
        db->EnableWal();
        db->Execute("CREATE TABLE kept (id BIGINT PRIMARY KEY)");
    }
    ~CommitGroup() override {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }

    // Writes are grouped on SQLite; PostgreSQL runs them side by side.
    std::unique_ptr<TDatabase> Open() const { return TDatabase::Open((Dir / "group.db").string()); }

    std::vector<long long> Kept() const {
        const auto db = Open();
        std::vector<long long> ids;
        TStatement& q = db->Query("SELECT id FROM kept ORDER BY id");
        while (q.Step())
            ids.push_back(q.Int(0));
        q.Reset();
        return ids;
    }

    std::filesystem::path Dir;
    TCommitGroup Commits;
};

// Kept, refused, failing and kept again: the writes that queued while another group ran commit
// together on the first one's connection, and each undone write takes only its own rows along.
TEST_F(CommitGroup, WritesThatQueuedCommitTogetherAndEachIsUndoneAlone) {
    const TCommitGroup::TWrite writes[] = {
        [](TDatabase& db) {
            Insert(db, 1);
            return true;
        },
        [](TDatabase& db) {
            Insert(db, 2);
            return false;
        },
        [](TDatabase& db) {
            Insert(db, 3);
            Insert(db, 1); // taken already: the database refuses it
            return true;
        },
        [](TDatabase& db) {
            Insert(db, 4);
            return true;
        },
    };
    constexpr std::size_t Count = std::size(writes);
    std::vector<std::unique_ptr<TDatabase>> connections;
    for (std::size_t i = 0; i < Count; ++i)
        connections.push_back(Open());
    std::vector<const TDatabase*> ranOn(Count);
    std::vector<int> threw(Count);

    std::atomic<bool> holding{false};
    std::thread running([&] {
        const auto db = Open();
        Commits.Run(*db, [&](TDatabase&) {
            holding = true;
            UntilWaiting(Commits, Count);
            return false;
        });
    });
    while (!holding)
        std::this_thread::yield();
    std::vector<std::thread> queued;
    for (std::size_t i = 0; i < Count; ++i) {
        queued.emplace_back([&, i] {
            try {
                Commits.Run(*connections[i], [&](TDatabase& db) {
                    ranOn[i] = &db;
                    return writes[i](db);
                });
            } catch (const TDatabaseError&) {
                threw[i] = 1;
            }
        });
        // In the order given; the running group waits for the last one itself.
        if (i + 1 < Count)
            UntilWaiting(Commits, i + 1);
    }
    running.join();
    for (std::thread& t : queued)
        t.join();

    EXPECT_EQ(Kept(), (std::vector<long long>{1, 4}));
    EXPECT_EQ(threw, (std::vector<int>{0, 0, 1, 0}));
    for (std::size_t i = 0; i < Count; ++i)
        EXPECT_EQ(ranOn[i], connections[0].get()) << "write " << i;
}
