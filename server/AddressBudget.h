#pragma once

#include "Clock.h"

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kalvo_server {

// How often one network address may do something costly or guessable (make a pre-bet code, name a
// session that does not exist): a bucket per address that holds Allowance tries and fills up again
// evenly over Period. Thread-safe; the number of addresses remembered is bounded, so a flood from many
// addresses costs memory up to that bound only. An allowance of 0 or less sets no limit.
class TAddressBudget {
public:
    TAddressBudget(int allowance, std::chrono::seconds period);
    TAddressBudget(const TAddressBudget&) = delete;
    TAddressBudget& operator=(const TAddressBudget&) = delete;

    // Takes one try from the address's budget; false (and nothing taken) when it is spent.
    bool Spend(const std::string& address);
    // True when the address has no try left now.
    bool Exhausted(const std::string& address);

    static constexpr std::size_t MaxAddresses = 50000;

private:
    struct TBucket {
        double Tries = 0;
        TClock::TTime Filled;
    };
    TBucket& Refilled(const std::string& address, TClock::TTime now);
    void MakeRoom(TClock::TTime now);

    const int FAllowance;
    const std::chrono::seconds FPeriod;
    std::mutex FMutex;
    std::unordered_map<std::string, TBucket> FBuckets;
};

} // namespace kalvo_server
