/*
 * Works out a bet's receipt figures from its stake, total odds and selection count under given
 * terms, and finds the largest stake whose gross win stays within a limit. ComputeFigures takes
 * the steps in order: stake tax, net stake, max win, bonus, then win tax, each using the one
 * before. Any figure reaching Largest empties the whole result, so an overflowing amount never
 * wraps. LargestStakeWithin counts such an empty result as over the limit.
 */
#include "betting/BetFigures.h"

#include "base/MoneyRate.h"

#include <algorithm>
#include <cmath>

namespace {

// Every figure stays below this, so that sums of two of them cannot overflow either.
constexpr std::int64_t Largest = 4'000'000'000'000'000'000;

// The negated comparison also rejects NaN, because every comparison with NaN is false.
std::optional<std::int64_t> Cents(double value) {
    if (!(std::fabs(value) < static_cast<double>(Largest)))
        return std::nullopt;
    return std::llround(value);
}

std::optional<std::int64_t> Share(std::int64_t cents, std::int64_t basisPoints) {
    const auto share = kalvo_server::TMoneyRate::Share(cents, basisPoints);
    if (!share || *share >= Largest || *share <= -Largest)
        return std::nullopt;
    return share;
}

} // namespace

std::optional<TBetFigures> ComputeFigures(std::int64_t grossStakeCents, double totalOdds, int selections,
                                          const TBetTerms& terms) {
    TBetFigures f;
    f.GrossStake = grossStakeCents;
    const auto stakeTax = Share(grossStakeCents, terms.StakeTaxBasisPoints);
    if (!stakeTax)
        return std::nullopt;
    f.StakeTax = *stakeTax;
    f.NetStake = grossStakeCents - f.StakeTax;
    // The net stake times the odds is rounded to the nearest cent.
    const auto maxWin = Cents(static_cast<double>(f.NetStake) * totalOdds);
    if (!maxWin)
        return std::nullopt;
    f.MaxWin = *maxWin;
    // With the default terms, 5 selections earn 5 percent, 12 selections earn 10 percent and 2
    // earn none.
    if (selections >= terms.BonusFromSelections)
        f.BonusPercent = std::min(selections, terms.MaxBonusPercent);
    const auto bonus = Share(f.MaxWin, kalvo_server::TMoneyRate::FromPercent(f.BonusPercent));
    // Checks that MaxWin plus the bonus also fits, so GrossWin cannot overflow later.
    if (!bonus || !Cents(static_cast<double>(f.MaxWin) + static_cast<double>(*bonus)))
        return std::nullopt;
    f.WinBonus = *bonus;
    // Only the part above the threshold is taxed. A gross win of 150000 against a threshold of
    // 100000 is taxed on 50000; a win at or below the threshold is taxed nothing.
    const std::int64_t taxable = f.GrossWin() - terms.WinTaxThresholdCents;
    const auto winTax =
        taxable > 0 ? Share(taxable, terms.WinTaxBasisPoints) : std::optional<std::int64_t>(0);
    if (!winTax)
        return std::nullopt;
    f.WinTax = *winTax;
    return f;
}

// This is a binary search over 0..stakeCents that relies on the gross win growing with the stake.
// It returns 0 when even one cent is over the limit.
std::int64_t LargestStakeWithin(std::int64_t stakeCents, std::int64_t winLimitCents, double totalOdds,
                                int selections, const TBetTerms& terms) {
    std::int64_t low = 0;
    std::int64_t high = stakeCents;
    while (low < high) {
        // Rounding mid up makes low = mid always progress: with low 0 and high 1, mid is 1, not 0.
        const std::int64_t mid = low + (high - low + 1) / 2;
        const auto figures = ComputeFigures(mid, totalOdds, selections, terms);
        if (figures && figures->GrossWin() <= winLimitCents)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}
