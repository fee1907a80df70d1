/*
 * Turns a price held in hundredths into decimal, fractional and moneyline text, and snaps a
 * decimal to the nearest customary price. A fraction is taken from the customary table when its
 * hundredths match exactly; any other price gets the reduced fraction of its winnings over 100.
 */
#include "coupon/OddsText.h"

#include <cmath>
#include <cstdio>
#include <numeric>

namespace kalvo_server {

namespace {

struct TFraction {
    int Num;
    int Den;
};

// The fractions a shop board shows. Several of them are not in lowest terms (6/4, 4/6), which is
// how punters know them; reducing them would show prices nobody writes.
constexpr TFraction Customary[] = {
    {1, 10},  {1, 9},  {1, 8},   {1, 7},  {1, 6},  {1, 5},  {2, 9},  {1, 4},  {2, 7},   {3, 10}, {1, 3},
    {4, 11},  {2, 5},  {4, 9},   {1, 2},  {8, 15}, {4, 7},  {8, 13}, {4, 6},  {8, 11},  {4, 5},  {5, 6},
    {10, 11}, {1, 1},  {11, 10}, {6, 5},  {5, 4},  {11, 8}, {6, 4},  {13, 8}, {7, 4},   {15, 8}, {2, 1},
    {9, 4},   {5, 2},  {11, 4},  {3, 1},  {10, 3}, {7, 2},  {4, 1},  {9, 2},  {5, 1},   {11, 2}, {6, 1},
    {13, 2},  {7, 1},  {15, 2},  {8, 1},  {17, 2}, {9, 1},  {10, 1}, {11, 1}, {12, 1},  {14, 1}, {16, 1},
    {18, 1},  {20, 1}, {25, 1},  {33, 1}, {40, 1}, {50, 1}, {66, 1}, {80, 1}, {100, 1},
};

// A fraction's price in hundredths is the stake back plus the winnings: 6/4 gives 100 + 150 = 250,
// and 4/6 gives 100 + 67 = 167.
int CentsOf(const TFraction& f) {
    return 100 + static_cast<int>(std::lround(100.0 * f.Num / f.Den));
}

TFraction FractionOf(int priceCents) {
    for (const TFraction& f : Customary)
        if (CentsOf(f) == priceCents)
            return f;
    // For a price that is not customary, the winnings are put over 100 and reduced: 185 gives
    // 85/100, and with gcd 5 that is 17/20.
    const int num = priceCents - 100;
    const int g = std::gcd(num, 100);
    return {num / g, 100 / g};
}

} // namespace

int TOddsText::NearestCustomary(double decimal) {
    // Starts at the first entry and replaces it only with a strictly nearer one, so a tie keeps
    // the earlier, shorter price. For example, 2.48 gives 250.
    int best = CentsOf(Customary[0]);
    for (const TFraction& f : Customary) {
        const int cents = CentsOf(f);
        if (std::fabs(cents - decimal * 100.0) < std::fabs(best - decimal * 100.0))
            best = cents;
    }
    return best;
}

std::string TOddsText::Decimal(int priceCents) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", priceCents / 100, priceCents % 100);
    return text;
}

std::string TOddsText::Uk(int priceCents) {
    const TFraction f = FractionOf(priceCents);
    return std::to_string(f.Num) + "/" + std::to_string(f.Den);
}

std::string TOddsText::Us(int priceCents) {
    const TFraction f = FractionOf(priceCents);
    if (f.Num >= f.Den)
        return "+" + std::to_string(std::lround(100.0 * f.Num / f.Den));
    return "-" + std::to_string(std::lround(100.0 * f.Den / f.Num));
}

} // namespace kalvo_server
