/*
 * Token buckets keyed by address: each bucket stores a fractional try count and the time it was
 * last brought up to date, and Refilled adds the tries earned since then, capped at FBurst, before
 * anything reads it. Spend, Exhausted and SecondsUntilNext each take the mutex first. Only Spend
 * creates buckets, and a new one starts full. When the map has reached MaxAddresses, MakeRoom
 * frees space before the insert.
 */
#include "http/AddressBudget.h"

#include <algorithm>
#include <cmath>

namespace kalvo_server {

TAddressBudget::TAddressBudget(int allowance, std::chrono::seconds period)
    : TAddressBudget(allowance, allowance, period) {}

// Tries per second, with refill raised to at least 1 and period to at least one second: refill 10
// over 60 s gives 10 / 60, about 0.167 per second.
TAddressBudget::TAddressBudget(int burst, int refill, std::chrono::seconds period)
    : FBurst(burst),
      FPerSecond(std::max(1, refill) / std::chrono::duration<double>(std::max(period, std::chrono::seconds(1))).count()) {}

bool TAddressBudget::Spend(const std::string& address) {
    if (Unlimited())
        return true;
    const std::lock_guard<std::mutex> lock(FMutex);
    TBucket& bucket = Refilled(address, TClock::Current());
    if (bucket.Tries < 1)
        return false;
    bucket.Tries -= 1;
    return true;
}

bool TAddressBudget::Exhausted(const std::string& address) {
    if (Unlimited())
        return false;
    const std::lock_guard<std::mutex> lock(FMutex);
    const auto found = FBuckets.find(address);
    // An address never seen is not exhausted, and the short-circuit means the check creates no
    // bucket for it.
    return found != FBuckets.end() && Refilled(address, TClock::Current()).Tries < 1;
}

int TAddressBudget::SecondsUntilNext(const std::string& address) {
    if (Unlimited())
        return 0;
    const std::lock_guard<std::mutex> lock(FMutex);
    const auto found = FBuckets.find(address);
    if (found == FBuckets.end())
        return 0;
    // For example, 0.4 tries left at 1/6 per second: (1 - 0.4) * 6 = 3.6, which rounds up to 4
    // seconds.
    const double tries = Refilled(address, TClock::Current()).Tries;
    // Less a hair, so a wait of exactly 30 s does not read as 31 after rounding errors.
    return tries >= 1 ? 0 : static_cast<int>(std::ceil((1 - tries) / FPerSecond - 1e-6));
}

double TAddressBudget::TriesAt(const TBucket& bucket, TClock::TTime now) const {
    const double elapsed = std::chrono::duration<double>(now - bucket.Filled).count();
    return elapsed > 0 ? std::min(FBurst, bucket.Tries + elapsed * FPerSecond) : bucket.Tries;
}

TAddressBudget::TBucket& TAddressBudget::Refilled(const std::string& address, TClock::TTime now) {
    auto found = FBuckets.find(address);
    if (found == FBuckets.end()) {
        if (FBuckets.size() >= MaxAddresses)
            MakeRoom(now);
        return FBuckets.emplace(address, TBucket{FBurst, now}).first->second;
    }
    TBucket& bucket = found->second;
    // A clock reading earlier than Filled leaves the bucket untouched, so the count never drops
    // from a step back in time.
    if (now > bucket.Filled) {
        bucket.Tries = TriesAt(bucket, now);
        bucket.Filled = now;
    }
    return bucket;
}

// An address whose bucket has filled up again is no different from one never seen; forgetting those
// first keeps every address that is still being held back.
void TAddressBudget::MakeRoom(TClock::TTime now) {
    std::erase_if(FBuckets, [&](const auto& entry) { return TriesAt(entry.second, now) >= FBurst; });
    // When every bucket is still short of full, the one updated longest ago is dropped, freeing
    // exactly one place.
    if (FBuckets.size() >= MaxAddresses)
        FBuckets.erase(std::min_element(FBuckets.begin(), FBuckets.end(), [](const auto& a, const auto& b) {
            return a.second.Filled < b.second.Filled;
        }));
}

} // namespace kalvo_server
