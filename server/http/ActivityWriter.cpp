/*
 * Flushes noted terminal activity to the database on a background thread every FEvery, leasing a
 * connection from the pool for each flush. The destructor raises the stop flag under the mutex,
 * wakes and joins the thread, then flushes once more on its own thread.
 */
#include "http/ActivityWriter.h"

#include "http/TerminalActivity.h"
#include "storage/DatabasePool.h"

#include <exception>
#include <iostream>

namespace kalvo_server {

// FThread is declared last, so every other member exists before Run starts.
TActivityWriter::TActivityWriter(TDatabasePool& pool, TTerminalActivity& activity,
                                 std::chrono::milliseconds every)
    : FPool(pool), FActivity(activity), FEvery(every), FThread([this] { Run(); }) {}

TActivityWriter::~TActivityWriter() {
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    FThread.join();
    FlushOnce();
}

void TActivityWriter::Run() {
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FWake.wait_for(lock, FEvery, [this] { return FStopping; })) {
        lock.unlock();
        FlushOnce();
        lock.lock();
    }
}

void TActivityWriter::FlushOnce() {
    try {
        TDatabasePool::TLease db = FPool.Acquire();
        FActivity.Flush(*db);
    } catch (const std::exception& e) {
        // The entries stay noted and go with the next flush.
        std::cerr << "kalvo-server: writing the counters' activity: " << e.what() << '\n';
    }
}

} // namespace kalvo_server
