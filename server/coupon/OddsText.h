#pragma once

#include <string>

namespace kalvo_server {

// A price is held once, as a decimal in hundredths (2.50 is 250); the UK fractional and US moneyline
// texts are always derived from it here, so the coupon, the bet check and the receipt never disagree.
class TOddsText {
public:
    // "2.50"
    static std::string Decimal(int priceCents);
    // The fraction a bookmaker writes for the price ("6/4" for 2.50, "4/6" for 1.67), or the exact
    // reduced fraction when the price is not one of the customary ones ("17/20" for 1.85).
    static std::string Uk(int priceCents);
    // The moneyline of that fraction: "+150" for 6/4, "-150" for 4/6, "+100" for evens.
    static std::string Us(int priceCents);
    // The customary price nearest to a decimal price, in hundredths.
    static int NearestCustomary(double decimal);
};

} // namespace kalvo_server
