/*
 * Hands out the write turn first come, first served. FTaken says whether the turn is held, and
 * FQueue lists the waiters, each with its own condition variable and Granted flag; FLock guards
 * all three.
 */
#include "storage/WriterTurn.h"

namespace kalvo_server {

void TWriterTurn::lock() {
    WaitUntil(std::chrono::steady_clock::time_point::max());
}

bool TWriterTurn::try_lock() {
    const std::lock_guard guard(FLock);
    if (FTaken)
        return false;
    FTaken = true;
    return true;
}

bool TWriterTurn::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(FLock);
    if (!FTaken) {
        FTaken = true;
        return true;
    }
    // The waiter lives on this stack frame; either unlock or the timeout path removes its queue
    // entry before the frame ends.
    TWaiter me;
    const auto place = FQueue.insert(FQueue.end(), &me);
    while (!me.Granted) {
        // A grant that arrives at the deadline still wins, because unlock has already taken this
        // waiter off the queue.
        if (me.Woken.wait_until(guard, deadline) == std::cv_status::timeout && !me.Granted) {
            FQueue.erase(place);
            return false;
        }
    }
    return true;
}

void TWriterTurn::unlock() {
    const std::lock_guard guard(FLock);
    if (FQueue.empty()) {
        FTaken = false;
        return;
    }
    // The turn passes straight to the longest waiter; it stays taken in between.
    TWaiter* next = FQueue.front();
    FQueue.pop_front();
    next->Granted = true;
    next->Woken.notify_one();
}

std::size_t TWriterTurn::Waiting() {
    const std::lock_guard guard(FLock);
    return FQueue.size();
}

} // namespace kalvo_server
