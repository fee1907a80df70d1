#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

namespace kalvo_server {

// The turn to write, handed on in the order it was asked for. A plain mutex lets a thread that has
// just arrived take the turn ahead of one that has waited for many writes, which gives a few requests
// a long wait; first come, first served bounds every wait by the writes queued ahead of it.
// Meets the TimedLockable requirements, so std::unique_lock can hold it.
class TWriterTurn {
public:
    void lock();
    bool try_lock();
    template <typename Rep, typename Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait) {
        return WaitUntil(std::chrono::steady_clock::now() + wait);
    }
    void unlock();
    // How many writers wait for the turn now.
    std::size_t Waiting();

private:
    struct TWaiter {
        std::condition_variable Woken;
        bool Granted = false;
    };
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);

    std::mutex FLock;
    bool FTaken = false;
    std::list<TWaiter*> FQueue;
};

} // namespace kalvo_server
