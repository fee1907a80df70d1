#include "storage/Transaction.h"

#include "storage/Database.h"

#include <chrono>
#include <random>
#include <thread>

namespace kalvo_server {

TTransaction::TTransaction(TDatabase& db) : FDb(db) {
    FDb.BeginWrite();
}

TTransaction::~TTransaction() {
    if (!FOpen)
        return;
    try {
        FDb.Rollback();
    } catch (...) {
        // The connection already rolled back on its own (e.g. after a failed commit), or is gone.
    }
}

void TTransaction::Commit() {
    FDb.Commit();
    FOpen = false;
}

void RunRetrying(const std::function<void()>& attempt) {
    thread_local std::minstd_rand random{std::random_device{}()};
    for (int run = 1;; ++run) {
        try {
            attempt();
            return;
        } catch (const TDatabaseRetry&) {
            if (run >= MaxRequestAttempts)
                throw;
        }
        // Requests that collided once would collide again if they came back at the same moment.
        const int ceiling = 1 << std::min(run, 7);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % ceiling));
    }
}

} // namespace kalvo_server
