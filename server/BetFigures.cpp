/*
 * Works out a bet's money in cents: stake tax from the gross stake, maximum win from the net stake
 * and odds, a bonus by number of selections and win tax above a threshold. LargestStakeWithin
 * searches for the biggest stake whose gross win stays within a limit. Any figure that would leave
 * the Largest range makes ComputeFigures return nothing.
 */
#include "BetFigures.h"

#include <algorithm>
#include <cmath>

namespace {

// Every figure stays below this, so that sums of two of them cannot overflow either.
constexpr double Largest = 4.0e18;

std::optional<std::int64_t> Cents(double value) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(std::fabs(value) < Largest))
        return std::nullopt;
    return std::llround(value);
}

std::optional<std::int64_t> PercentOf(std::int64_t cents, int percent) {
    return Cents(static_cast<double>(cents) * (percent / 100.0));
}

} // namespace

std::optional<TBetFigures> ComputeFigures(std::int64_t grossStakeCents, double totalOdds, int selections,
                                          const TBetTerms& terms) {
    TBetFigures f;
    f.GrossStake = grossStakeCents;
    const auto stakeTax = PercentOf(grossStakeCents, terms.StakeTaxPercent);
    if (!stakeTax)
        return std::nullopt;
    f.StakeTax = *stakeTax;
    f.NetStake = grossStakeCents - f.StakeTax;
    const auto maxWin = Cents(static_cast<double>(f.NetStake) * totalOdds);
    if (!maxWin)
        return std::nullopt;
    f.MaxWin = *maxWin;
    // Each selection adds one percent up to the cap: with bonus from 3 selections and a cap of 10,
    // five selections give 5 percent and twelve give 10.
    if (selections >= terms.BonusFromSelections)
        f.BonusPercent = std::min(selections, terms.MaxBonusPercent);
    const auto bonus = PercentOf(f.MaxWin, f.BonusPercent);
    if (!bonus || !Cents(static_cast<double>(f.MaxWin) + static_cast<double>(*bonus)))
        return std::nullopt;
    f.WinBonus = *bonus;
    const std::int64_t taxable = f.GrossWin() - terms.WinTaxThresholdCents;
    const auto winTax =
        taxable > 0 ? PercentOf(taxable, terms.WinTaxPercent) : std::optional<std::int64_t>(0);
    if (!winTax)
        return std::nullopt;
    f.WinTax = *winTax;
    return f;
}

std::int64_t LargestStakeWithin(std::int64_t stakeCents, std::int64_t winLimitCents, double totalOdds,
                                int selections, const TBetTerms& terms) {
    std::int64_t low = 0;
    std::int64_t high = stakeCents;
    while (low < high) {
        // Rounding mid up lets low = mid always advance: low 0 and high 1 give mid 1. The search
        // takes gross win to grow with stake and returns 0 when no stake fits.
        const std::int64_t mid = low + (high - low + 1) / 2;
        const auto figures = ComputeFigures(mid, totalOdds, selections, terms);
        if (figures && figures->GrossWin() <= winLimitCents)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}
