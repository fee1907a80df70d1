/*
 * Runs password work on its own low-priority threads behind a bounded admission count. Admit hands
 * out a TSlot while fewer than FCapacity checks are in flight, and Run queues a job and blocks its
 * caller until a worker marks it done. The slot's destructor gives the place back. One mutex and
 * one condition variable serve the queue, the waiters and the workers.
 */
#include "logon/PasswordChecks.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

namespace kalvo_server {

struct TPasswordChecks::TJob {
    std::function<void()> Work;
    bool Done = false;
    std::exception_ptr Error;
};

// Example: (2, 0) starts 2 threads with capacity 2, and (0, 5) starts 1 thread with capacity 5.
TPasswordChecks::TPasswordChecks(int threads, int capacity) : FCapacity(std::max({1, threads, capacity})) {
    for (int i = 0; i < std::max(1, threads); ++i)
        FThreads.emplace_back([this] { Work(); });
}

TPasswordChecks::~TPasswordChecks() {
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FEnd = true;
    }
    FChanged.notify_all();
    for (std::thread& t : FThreads)
        t.join();
}

std::optional<TPasswordChecks::TSlot> TPasswordChecks::Admit() {
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FInFlight >= FCapacity)
        return std::nullopt;
    ++FInFlight;
    return TSlot(this);
}

int TPasswordChecks::InFlight() const {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FInFlight;
}

void TPasswordChecks::HoldForTest(bool hold) {
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FHeld = hold;
    }
    FChanged.notify_all();
}

void TPasswordChecks::Release() {
    const std::lock_guard<std::mutex> lock(FMutex);
    --FInFlight;
}

TPasswordChecks::TSlot& TPasswordChecks::TSlot::operator=(TSlot&& other) noexcept {
    // Moving into a slot that already holds a place first gives that place back, so the
    // overwritten admission is not left counted.
    if (this != &other) {
        if (FOwner)
            FOwner->Release();
        FOwner = other.FOwner;
        other.FOwner = nullptr;
    }
    return *this;
}

TPasswordChecks::TSlot::~TSlot() {
    if (FOwner)
        FOwner->Release();
}

void TPasswordChecks::TSlot::Run(const std::function<void()>& work) {
    auto job = std::make_shared<TJob>();
    job->Work = work;
    // The job is shared so the waiter still sees Done and Error after the worker drops its copy.
    // notify_all is used because callers and workers wait on the same condition variable.
    std::unique_lock<std::mutex> lock(FOwner->FMutex);
    FOwner->FJobs.push_back(job);
    FOwner->FChanged.notify_all();
    FOwner->FChanged.wait(lock, [&] { return job->Done; });
    if (job->Error)
        std::rethrow_exception(job->Error);
}

void TPasswordChecks::Work() {
    // Below the request workers: when the cores are busy, a terminal's request goes first and the
    // hashes take what is left.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 15);
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        // While held for a test, workers leave jobs in the queue.
        FChanged.wait(lock, [this] { return FEnd || (!FHeld && !FJobs.empty()); });
        if (FEnd)
            return;
        const std::shared_ptr<TJob> job = FJobs.front();
        FJobs.pop_front();
        // The lock is released during the work so that other requests can queue and be admitted
        // meanwhile; an exception is kept and rethrown in the waiting caller's thread.
        lock.unlock();
        try {
            job->Work();
        } catch (...) {
            job->Error = std::current_exception();
        }
        lock.lock();
        job->Done = true;
        FChanged.notify_all();
    }
}

} // namespace kalvo_server
