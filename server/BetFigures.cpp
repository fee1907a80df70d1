#include "BetFigures.h"

#include <algorithm>
#include <cmath>

namespace {

std::int64_t PercentOf(std::int64_t cents, int percent) {
    return std::llround(cents * (percent / 100.0));
}

} // namespace

TBetFigures ComputeFigures(std::int64_t grossStakeCents, double totalOdds, int selections,
                           const TBetTerms& terms) {
    TBetFigures f;
    f.GrossStake = grossStakeCents;
    f.StakeTax = PercentOf(grossStakeCents, terms.StakeTaxPercent);
    f.NetStake = grossStakeCents - f.StakeTax;
    f.MaxWin = std::llround(static_cast<double>(f.NetStake) * totalOdds);
    if (selections >= terms.BonusFromSelections)
        f.BonusPercent = std::min(selections, terms.MaxBonusPercent);
    f.WinBonus = PercentOf(f.MaxWin, f.BonusPercent);
    const std::int64_t taxable = f.GrossWin() - terms.WinTaxThresholdCents;
    f.WinTax = taxable > 0 ? PercentOf(taxable, terms.WinTaxPercent) : 0;
    return f;
}

std::int64_t LargestStakeWithin(std::int64_t stakeCents, std::int64_t winLimitCents, double totalOdds,
                                int selections, const TBetTerms& terms) {
    std::int64_t low = 0;
    std::int64_t high = stakeCents;
    while (low < high) {
        const std::int64_t mid = low + (high - low + 1) / 2;
        if (ComputeFigures(mid, totalOdds, selections, terms).GrossWin() <= winLimitCents)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}
