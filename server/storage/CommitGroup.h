#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace kalvo_server {

class TDatabase;

// Writes of many requests committed together. A commit costs about as much as all the work of a
// small write before it, and only one writer runs at a time anyway: while one request commits, the
// others that arrive queue up, and the next of them runs the writes of all of them in one
// transaction, each in a savepoint of its own, and commits once. A write that is refused or fails
// is undone alone; the others keep theirs. Nobody returns before the commit that holds its writes.
// On PostgreSQL, which commits writers side by side, each write is a transaction of its own.
class TCommitGroup {
public:
    // Writes run inside the shared transaction on the connection given to them, which may be another
    // request's. They return whether their writes are kept; false or a throw undoes them alone.
    using TWrite = std::function<bool(TDatabase&)>;

    // Runs write in the next transaction to begin, on db when this request is the one to run it.
    // Returns once that transaction committed (or the write was undone); rethrows what the write
    // threw, or what beginning or committing the transaction threw.
    void Run(TDatabase& db, const TWrite& write);

    // How many writes wait for the group that runs now to end.
    std::size_t Waiting();

private:
    struct TWaiter {
        const TWrite* Write = nullptr;
        std::exception_ptr Error;
        bool Done = false;
        std::condition_variable Woken;
    };
    static void RunGroup(TDatabase& db, const std::vector<TWaiter*>& group);

    std::mutex FLock;
    bool FRunning = false;
    std::vector<TWaiter*> FQueue;
};

} // namespace kalvo_server
