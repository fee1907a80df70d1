#include "AddressBudget.h"

#include <algorithm>

namespace kalvo_server {

TAddressBudget::TAddressBudget(int allowance, std::chrono::seconds period)
    : FAllowance(allowance), FPeriod(std::max(period, std::chrono::seconds(1))) {}

bool TAddressBudget::Spend(const std::string& address) {
    if (FAllowance <= 0)
        return true;
    const std::lock_guard<std::mutex> lock(FMutex);
    TBucket& bucket = Refilled(address, TClock::Current());
    if (bucket.Tries < 1)
        return false;
    bucket.Tries -= 1;
    return true;
}

bool TAddressBudget::Exhausted(const std::string& address) {
    if (FAllowance <= 0)
        return false;
    const std::lock_guard<std::mutex> lock(FMutex);
    const auto found = FBuckets.find(address);
    return found != FBuckets.end() && Refilled(address, TClock::Current()).Tries < 1;
}

TAddressBudget::TBucket& TAddressBudget::Refilled(const std::string& address, TClock::TTime now) {
    auto found = FBuckets.find(address);
    if (found == FBuckets.end()) {
        if (FBuckets.size() >= MaxAddresses)
            MakeRoom(now);
        return FBuckets.emplace(address, TBucket{static_cast<double>(FAllowance), now}).first->second;
    }
    TBucket& bucket = found->second;
    const double elapsed = std::chrono::duration<double>(now - bucket.Filled).count();
    if (elapsed > 0) {
        const double perSecond = FAllowance / std::chrono::duration<double>(FPeriod).count();
        bucket.Tries = std::min<double>(FAllowance, bucket.Tries + elapsed * perSecond);
        bucket.Filled = now;
    }
    return bucket;
}

// An address whose bucket has filled up again is no different from one never seen; forgetting those
// first keeps every address that is still being held back.
void TAddressBudget::MakeRoom(TClock::TTime now) {
    const auto full = [&](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.Filled).count();
        return entry.second.Tries + elapsed * FAllowance / std::chrono::duration<double>(FPeriod).count() >=
               FAllowance;
    };
    std::erase_if(FBuckets, full);
    if (FBuckets.size() >= MaxAddresses)
        FBuckets.erase(std::min_element(FBuckets.begin(), FBuckets.end(), [](const auto& a, const auto& b) {
            return a.second.Filled < b.second.Filled;
        }));
}

} // namespace kalvo_server
