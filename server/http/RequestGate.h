#pragma once

#include "http/ForwardedFor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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
        // Threads of their own for the requests the triage sends to the slow lane; with none they
        // share the workers.
        int SlowWorkers = 0;
    };
    // Answers one whole request read from the stream; false or connectionClosed ends the connection.
    using TProcess = std::function<bool(httplib::Stream&, bool closeConnection, bool& connectionClosed)>;

    // An answer the gate writes itself, without a worker, after Delay: a sender that is only ever
    // refused is slowed down instead of being invited to send again at once (the wait costs no worker).
    struct TQuickAnswer {
        std::string Status; // "429 Too Many Requests"
        std::vector<std::pair<std::string, std::string>> Headers;
        std::string Body;
        std::chrono::milliseconds Delay{0};
    };
    // What the server makes of a whole request from its method, path and sender alone, before any
    // worker is taken: requests that may wait long (for a password check) go to a lane with threads of
    // its own, so they never hold a worker that other requests need, and a request the server would
    // only refuse can be answered on the spot.
    struct TVerdict {
        bool SlowLane = false;
        std::optional<TQuickAnswer> Answer;
    };
    using TTriage =
        std::function<TVerdict(std::string_view method, std::string_view path, const std::string& remoteIp)>;

    // Binds and listens; throws when that fails. Port 0 picks a free port. forwarded says whose
    // X-Forwarded-For names the client; the triage and the request see that client as the sender.
    TRequestGate(const std::string& host, int port, TLimits limits, TProcess process, TTriage triage = {},
                 TForwardedFor forwarded = {});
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
    // False when the answer could not be written whole (the connection is dropped then).
    bool Send(TConnection& c, const std::string& text);
    void SendHeld();
    void Queue(TJob job, bool slow);
    void Drop(int fd);
    void Evict();
    void SweepDeadlines();
    void TakeBack();
    void Work(bool slow);
    void Answer(TJob& job);
    void Finish(std::unique_ptr<TConnection> c);
    void Wake();

    TLimits FLimits;
    TProcess FProcess;
    TTriage FTriage;
    TForwardedFor FForwarded;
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
    std::condition_variable FSlowJobReady;
    std::deque<TJob> FJobs;
    std::deque<TJob> FSlowJobs;
    bool FWorkersEnd = false;
    std::vector<std::unique_ptr<TConnection>> FReturned;
};

} // namespace kalvo_server
