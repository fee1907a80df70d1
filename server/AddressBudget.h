#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kalvo_server {

// How many tries one network address may make: a bucket of Burst tries per address that fills again
// at PerMinute tries a minute. Each server process keeps its own buckets in memory; they guard the
// process's own cores, and a try must cost no database write before it is let through.
class TAddressBudget {
public:
    TAddressBudget(int burst, int perMinute);

    // Takes one try from address's bucket; false when it is empty.
    bool Spend(const std::string& address);
    // Whole seconds until address has a try again; 0 when it has one now.
    int SecondsUntilNext(const std::string& address);

private:
    using TTime = std::chrono::system_clock::time_point;
    struct TBucket {
        double Tries = 0;
        TTime Filled;
    };

    TBucket& Refilled(const std::string& address, TTime now);
    void ForgetFull(TTime now);

    const double FBurst;
    const double FPerSecond;
    std::mutex FMutex;
    std::unordered_map<std::string, TBucket> FBuckets;
};

} // namespace kalvo_server
