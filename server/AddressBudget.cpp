#include "AddressBudget.h"

#include "Clock.h"

#include <algorithm>
#include <cmath>

namespace kalvo_server {

namespace {
// Beyond this many addresses the buckets that have filled up again are dropped: they hold nothing an
// empty map would not.
constexpr std::size_t MaxRemembered = 10000;
} // namespace

TAddressBudget::TAddressBudget(int burst, int perMinute)
    : FBurst(std::max(1, burst)), FPerSecond(std::max(1, perMinute) / 60.0) {}

TAddressBudget::TBucket& TAddressBudget::Refilled(const std::string& address, TTime now) {
    if (FBuckets.size() >= MaxRemembered && !FBuckets.count(address))
        ForgetFull(now);
    const auto [it, added] = FBuckets.try_emplace(address, TBucket{FBurst, now});
    TBucket& b = it->second;
    const double seconds = std::chrono::duration<double>(now - b.Filled).count();
    if (seconds > 0)
        b.Tries = std::min(FBurst, b.Tries + seconds * FPerSecond);
    b.Filled = now;
    return b;
}

void TAddressBudget::ForgetFull(TTime now) {
    for (auto it = FBuckets.begin(); it != FBuckets.end();) {
        const double seconds = std::chrono::duration<double>(now - it->second.Filled).count();
        if (it->second.Tries + seconds * FPerSecond >= FBurst)
            it = FBuckets.erase(it);
        else
            ++it;
    }
}

bool TAddressBudget::Spend(const std::string& address) {
    const std::lock_guard<std::mutex> lock(FMutex);
    TBucket& b = Refilled(address, TClock::Current());
    if (b.Tries < 1)
        return false;
    b.Tries -= 1;
    return true;
}

int TAddressBudget::SecondsUntilNext(const std::string& address) {
    const std::lock_guard<std::mutex> lock(FMutex);
    const TBucket& b = Refilled(address, TClock::Current());
    // Less a hair, so a wait of exactly 30 s does not read as 31 after rounding errors.
    return b.Tries >= 1 ? 0 : static_cast<int>(std::ceil((1 - b.Tries) / FPerSecond - 1e-6));
}

} // namespace kalvo_server
