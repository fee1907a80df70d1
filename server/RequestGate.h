#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace httplib {
class Stream;
}

namespace kalvo_server {

// The connections of the HTTP server. One thread waits on every connection at once (epoll) and reads
// until a request is whole; only whole requests reach the workers, which build the answer and write
// it. So connections that stay idle or send half a request cost a file descriptor and no worker, and
// a terminal's request never queues behind them. Stopping closes the listening socket and every
// connection that waits at once, lets the workers finish the requests they have, and returns.
class TRequestGate {
public:
    struct TLimits {
        std::size_t MaxHeaderBytes = 64 * 1024;
        std::size_t MaxBodyBytes = 1 << 20;
        // From the first byte of a request to its last.
        std::chrono::milliseconds RequestTime = std::chrono::seconds(10);
        // Between two requests on one connection.
        std::chrono::milliseconds KeepAlive = std::chrono::seconds(30);
        std::chrono::milliseconds WriteTime = std::chrono::seconds(10);
        int Workers = 16;
    };
    // Answers one whole request read from the stream; false or connectionClosed ends the connection.
    using TProcess = std::function<bool(httplib::Stream&, bool closeConnection, bool& connectionClosed)>;

    // Binds and listens; throws when that fails. Port 0 picks a free port.
    TRequestGate(const std::string& host, int port, TLimits limits, TProcess process);
    ~TRequestGate();
    TRequestGate(const TRequestGate&) = delete;
    TRequestGate& operator=(const TRequestGate&) = delete;

    int Port() const { return FPort; }
    void Start();
    void Stop();

    struct TConnection;

private:
    struct TJob;

    void Loop();
    void Accept();
    void Read(TConnection& c);
    // Hands a whole request to the workers, answers a bad one, or keeps waiting for more.
    void Examine(int fd);
    void RefuseAndDrain(TConnection& c, const char* status);
    void Drop(int fd);
    void Evict();
    void SweepDeadlines();
    void TakeBack();
    void Work();
    void Finish(std::unique_ptr<TConnection> c);
    void Wake();

    TLimits FLimits;
    TProcess FProcess;
    int FListen = -1;
    int FEpoll = -1;
    int FWake = -1;
    int FPort = 0;
    std::size_t FMaxConnections = 0;
    std::atomic<bool> FStopping{false};
    std::atomic<std::size_t> FOpen{0};
    std::thread FLoop;
    std::vector<std::thread> FWorkers;
    // Owned by the loop thread only.
    std::unordered_map<int, std::unique_ptr<TConnection>> FWaiting;

    std::mutex FMutex;
    std::condition_variable FJobReady;
    std::deque<TJob> FJobs;
    bool FWorkersEnd = false;
    std::vector<std::unique_ptr<TConnection>> FReturned;
};

} // namespace kalvo_server
