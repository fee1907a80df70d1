#pragma once

#include "base/Clock.h"

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kalvo_server {

// How often one network address may do something costly or guessable (log in, make a pre-bet code,
// name a session that does not exist): a bucket per address that holds Burst tries and fills again
// evenly at Refill tries per Period. Each server process keeps its own buckets in memory, so a try
// costs no database write before it is let through. Thread-safe; the number of addresses remembered
// is bounded, so a flood from many addresses costs memory up to that bound only. A burst of 0 or less
// sets no limit.
class TAddressBudget {
public:
    // Allowance tries at once, filled again over Period.
    TAddressBudget(int allowance, std::chrono::seconds period);
    TAddressBudget(int burst, int refill, std::chrono::seconds period);
    TAddressBudget(const TAddressBudget&) = delete;
    TAddressBudget& operator=(const TAddressBudget&) = delete;

    // Takes one try from the address's budget; false (and nothing taken) when it is spent.
    bool Spend(const std::string& address);
    // True when the address has no try left now.
    bool Exhausted(const std::string& address);
    // Whole seconds until the address has a try again; 0 when it has one now.
    int SecondsUntilNext(const std::string& address);

    static constexpr std::size_t MaxAddresses = 50000;

private:
    struct TBucket {
        double Tries = 0;
        TClock::TTime Filled;
    };
    bool Unlimited() const { return FBurst <= 0; }
    TBucket& Refilled(const std::string& address, TClock::TTime now);
    double TriesAt(const TBucket& bucket, TClock::TTime now) const;
    void MakeRoom(TClock::TTime now);

    const double FBurst;
    const double FPerSecond;
    std::mutex FMutex;
    std::unordered_map<std::string, TBucket> FBuckets;
};

} // namespace kalvo_server
