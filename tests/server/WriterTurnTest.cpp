/*
 * Checks TWriterTurn, a lock with lock, unlock, try_lock, try_lock_for and a Waiting count. The
 * tests show that writers queued behind a holder get the turn in the order they asked, and that a
 * writer whose try_lock_for timed out leaves the queue. UntilWaiting spins on Waiting so a thread
 * is known to be queued before the next one starts.
 */
#include "storage/WriterTurn.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace kalvo_server;

namespace {

// Waits until n writers queue behind the holder.
void UntilWaiting(TWriterTurn& turn, std::size_t n) {
    // Spins with yield and never returns if fewer than n writers ever queue.
    while (turn.Waiting() < n)
        std::this_thread::yield();
}

} // namespace

TEST(WriterTurn, PassesTheTurnInTheOrderItWasAskedFor) {
    TWriterTurn turn;
    turn.lock();
    std::mutex orderLock;
    std::vector<int> order;
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i) {
        writers.emplace_back([&, i] {
            turn.lock();
            {
                const std::lock_guard guard(orderLock);
                order.push_back(i);
            }
            turn.unlock();
        });
        // Waiting for i + 1 queued writers before starting the next fixes the queue order as 0, 1,
        // 2, 3.
        UntilWaiting(turn, static_cast<std::size_t>(i + 1));
    }
    // While the turn is held, try_lock fails at once.
    EXPECT_FALSE(turn.try_lock());
    turn.unlock();
    for (std::thread& w : writers)
        w.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(turn.try_lock()) << "the last writer left the turn free";
    turn.unlock();
}

TEST(WriterTurn, AWriterThatGaveUpIsSkippedAndTheNextOneServed) {
    TWriterTurn turn;
    turn.lock();
    // Gives up after 20 ms because the main thread holds the turn.
    EXPECT_FALSE(turn.try_lock_for(std::chrono::milliseconds(20)));
    EXPECT_EQ(turn.Waiting(), 0u) << "the one that gave up left the queue";
    bool served = false;
    std::thread next([&] {
        served = turn.try_lock_for(std::chrono::seconds(30));
        turn.unlock();
    });
    // The thread is queued before the unlock, so the unlock hands the turn to it.
    UntilWaiting(turn, 1);
    turn.unlock();
    next.join();
    EXPECT_TRUE(served);
    EXPECT_TRUE(turn.try_lock());
    turn.unlock();
}
