#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The money of a bet as its receipt prints it, in cents. Stake tax is taken out of the stake paid; the
// win is the net stake times the total odds, an accumulator bonus is added to it and win tax is taken
// from the part of the win above a threshold.

// The terms a bet is placed under, kept with the bet: a bet is settled by the terms it was sold on.
// Tax rates are in basis points (TMoneyRate).
struct TBetTerms {
    std::int64_t StakeTaxBasisPoints = 0;
    std::int64_t WinTaxBasisPoints = 0;
    std::int64_t WinTaxThresholdCents = 0;
    // An accumulator of this many selections or more earns one percent of bonus per selection. The
    // shop's terms; these are a new shop's.
    int BonusFromSelections = 3;
    int MaxBonusPercent = 10;
};

struct TBetFigures {
    std::int64_t GrossStake = 0;
    std::int64_t StakeTax = 0;
    std::int64_t NetStake = 0;
    std::int64_t MaxWin = 0;
    int BonusPercent = 0;
    std::int64_t WinBonus = 0;
    std::int64_t WinTax = 0;

    std::int64_t GrossWin() const { return MaxWin + WinBonus; }
    std::int64_t NetWin() const { return GrossWin() - WinTax; }
};

// Empty when a figure would not fit in 64 bits: such a win is above every limit a counter can have.
std::optional<TBetFigures> ComputeFigures(std::int64_t grossStakeCents, double totalOdds, int selections,
                                          const TBetTerms& terms);

// The largest stake, in cents and not above stakeCents, whose gross win stays within winLimitCents.
std::int64_t LargestStakeWithin(std::int64_t stakeCents, std::int64_t winLimitCents, double totalOdds,
                                int selections, const TBetTerms& terms);
