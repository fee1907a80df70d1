/*
 * Works out shares of basis-point rates in 128-bit whole numbers and prints rates as receipt text.
 */
#include "base/MoneyRate.h"

#include <limits>

namespace kalvo_server {

std::optional<std::int64_t> TMoneyRate::Share(std::int64_t cents, std::int64_t basisPoints) {
    // Any 64-bit amount times any 64-bit rate fits 128 bits.
    const __int128 product = static_cast<__int128>(cents) * basisPoints;
    __int128 share = product / Whole;
    const __int128 rest = product % Whole; // takes the sign of the product
    // 50 cents at 100 bp: product 5000, share 0, rest 5000; twice the rest reaches Whole, so the
    // share becomes 1. At -50 cents the rest is -5000 and the share becomes -1.
    if (2 * rest >= Whole)
        ++share;
    else if (2 * rest <= -Whole)
        --share;
    if (share > std::numeric_limits<std::int64_t>::max() || share < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return static_cast<std::int64_t>(share);
}

std::string TMoneyRate::Text(std::int64_t basisPoints) {
    const bool negative = basisPoints < 0;
    // Negating in unsigned arithmetic keeps the lowest int64 value from overflowing.
    const std::uint64_t a =
        negative ? 0 - static_cast<std::uint64_t>(basisPoints) : static_cast<std::uint64_t>(basisPoints);
    std::string text = std::to_string(a / PerPercent);
    if (const std::uint64_t fraction = a % PerPercent; fraction != 0) {
        text += fraction < 10 ? ".0" : ".";
        // 250 bp gives fraction 50, trimmed to "2.5%"; 5 bp gives ".0" then "5", so "0.05%".
        text += std::to_string(fraction % 10 == 0 ? fraction / 10 : fraction);
    }
    return (negative ? "-" : "") + text + "%";
}

} // namespace kalvo_server
