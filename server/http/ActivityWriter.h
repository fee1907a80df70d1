#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kalvo_server {

class TDatabasePool;
class TTerminalActivity;

// Writes the counters' noted activity to the database every few seconds on a thread of its own, and
// once more when it ends, so the requests themselves never write it.
class TActivityWriter {
public:
    TActivityWriter(TDatabasePool& pool, TTerminalActivity& activity, std::chrono::milliseconds every);
    ~TActivityWriter();
    TActivityWriter(const TActivityWriter&) = delete;
    TActivityWriter& operator=(const TActivityWriter&) = delete;

private:
    void Run();
    void FlushOnce();

    TDatabasePool& FPool;
    TTerminalActivity& FActivity;
    const std::chrono::milliseconds FEvery;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::thread FThread;
};

} // namespace kalvo_server
