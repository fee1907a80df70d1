#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kalvo_server {

// Password hashing on a few threads of its own. A hash costs a third of a second of one core, so a
// flood of log-in posts must never get hold of the request workers: at most Capacity() requests wait
// for a check at any time, and a request that finds them all taken is answered "busy" at once.
// Terminals' session requests never hash and so never queue here.
class TPasswordChecks {
public:
    // threads hash side by side; capacity counts the checks running and waiting (at least threads).
    TPasswordChecks(int threads, int capacity);
    ~TPasswordChecks();
    TPasswordChecks(const TPasswordChecks&) = delete;
    TPasswordChecks& operator=(const TPasswordChecks&) = delete;

    // A place in the queue, held from admission until the request's check has run.
    class TSlot {
    public:
        TSlot(TSlot&& other) noexcept : FOwner(other.FOwner) { other.FOwner = nullptr; }
        TSlot(const TSlot&) = delete;
        TSlot& operator=(const TSlot&) = delete;
        TSlot& operator=(TSlot&& other) noexcept;
        ~TSlot();
        // Runs work on a hashing thread and waits for it; its exception comes back here.
        void Run(const std::function<void()>& work);
        // The common case: does password match the stored hash?
        template <typename THash, typename TText> bool Verify(const THash& stored, const TText& password) {
            bool good = false;
            Run([&] { good = stored.Verify(password); });
            return good;
        }

    private:
        friend class TPasswordChecks;
        explicit TSlot(TPasswordChecks* owner) : FOwner(owner) {}
        TPasswordChecks* FOwner;
    };

    // A slot, or nothing when every place is taken.
    std::optional<TSlot> Admit();

    int Capacity() const { return FCapacity; }
    // Checks admitted and not yet done.
    int InFlight() const;

    // Tests hold the hashing threads to see what happens while every place is taken.
    void HoldForTest(bool hold);

private:
    struct TJob;

    void Work();
    void Release();

    const int FCapacity;
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::shared_ptr<TJob>> FJobs;
    int FInFlight = 0;
    bool FHeld = false;
    bool FEnd = false;
    std::vector<std::thread> FThreads;
};

} // namespace kalvo_server
