#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kalvo_server {

// A rate of money (stake tax, win tax, accumulator bonus, a charge) held in basis points, hundredths
// of a per cent: 47 % is 4700, 2.5 % is 250. Shares are worked out in whole numbers, never through a
// binary fraction such as 0.47, which cannot hold the rate exactly and tips half cents either way.
class TMoneyRate {
public:
    static constexpr std::int64_t PerPercent = 100;
    static constexpr std::int64_t Whole = 100 * PerPercent;

    static constexpr std::int64_t FromPercent(std::int64_t percent) { return percent * PerPercent; }
    // basisPoints of cents to the nearest cent, half a cent away from zero; empty when the share does
    // not fit 64 bits.
    static std::optional<std::int64_t> Share(std::int64_t cents, std::int64_t basisPoints);
    // The rate as a receipt prints it: "10%", "2.5%", "0.25%".
    static std::string Text(std::int64_t basisPoints);
};

} // namespace kalvo_server
