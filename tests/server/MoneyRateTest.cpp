// Shares of money by a rate: whole numbers, one rounding rule (half a cent away from zero).
#include "base/MoneyRate.h"
#include "betting/BetFigures.h"

#include <gtest/gtest.h>

#include <cstdint>

using kalvo_server::TMoneyRate;

namespace {

// The share worked out exactly as a fraction: cents x basis points / 10000, with half a cent and more
// going away from zero.
std::int64_t ExactShare(std::int64_t cents, std::int64_t basisPoints) {
    const __int128 twice = 2 * static_cast<__int128>(cents) * basisPoints;
    const __int128 whole = 2 * 10000;
    const __int128 half = twice >= 0 ? 10000 : -10000;
    return static_cast<std::int64_t>((twice + half) / whole);
}

} // namespace

TEST(MoneyRate, SharesFollowExactArithmeticForEveryRateAndAmount) {
    // The per-cent rates whose binary fractions tip half cents the wrong way, and fractional rates.
    const std::int64_t rates[] = {2900, 3500,  4100, 4700, 5700, 5800, 100,
                                  1000, 10000, 250,  25,   1275, 1,    9999};
    const std::int64_t amounts[] = {
        0,   1,    25, 50, 90, 150, 2150, 4350, 99999, 100000, 1234567, 987654321, 4000000000000000000,
        -50, -2150};
    for (const std::int64_t rate : rates)
        for (const std::int64_t cents : amounts) {
            const auto share = TMoneyRate::Share(cents, rate);
            ASSERT_TRUE(share) << cents << " at " << rate;
            EXPECT_EQ(*share, ExactShare(cents, rate)) << cents << " at " << rate << " bp";
        }
}

TEST(MoneyRate, HalfCentsGoAwayFromZero) {
    const struct {
        std::int64_t Cents;
        std::int64_t BasisPoints;
        std::int64_t Share;
    } cases[] = {
        {50, 2900, 15},                       // 14.5
        {90, 3500, 32},                       // 31.5
        {150, 4100, 62},                      // 61.5
        {2150, 4700, 1011},                   // 1010.5
        {100, 50, 1},                         // 0.5
        {100, 49, 0},                         // 0.49
        {-50, 2900, -15},   {333, 3333, 111}, // 110.9889
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMoneyRate::Share(c.Cents, c.BasisPoints), c.Share) << c.Cents << " at " << c.BasisPoints;
    EXPECT_FALSE(TMoneyRate::Share(INT64_MAX, 20000)) << "a share past 64 bits";
}

TEST(MoneyRate, RatesPrintAsPerCent) {
    EXPECT_EQ(TMoneyRate::Text(1000), "10%");
    EXPECT_EQ(TMoneyRate::Text(250), "2.5%");
    EXPECT_EQ(TMoneyRate::Text(1275), "12.75%");
    EXPECT_EQ(TMoneyRate::Text(5), "0.05%");
    EXPECT_EQ(TMoneyRate::Text(0), "0%");
}

TEST(MoneyRate, BetFiguresTakeTaxAndBonusByTheSameRule) {
    TBetTerms terms;
    terms.StakeTaxBasisPoints = 2900;
    terms.WinTaxBasisPoints = 3500;
    terms.WinTaxThresholdCents = 0;
    // 0.50 staked: 29 % tax is 14.5 cents; the 0.35 net stake at 2.00 wins 0.70, whose 35 % is 24.5.
    const auto f = ComputeFigures(50, 2.0, 1, terms);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->StakeTax, 15);
    EXPECT_EQ(f->NetStake, 35);
    EXPECT_EQ(f->MaxWin, 70);
    EXPECT_EQ(f->WinTax, 25);

    // Three selections earn 3 % bonus: 3 % of 0.50 is 1.5 cents.
    const auto bonus = ComputeFigures(50, 1.0, 3, TBetTerms{});
    ASSERT_TRUE(bonus);
    EXPECT_EQ(bonus->WinBonus, 2);
}
