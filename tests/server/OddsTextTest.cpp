/*
 * Checks that odds given in hundredths print in three matching forms: decimal with two places, a
 * UK fraction of the profit, and a signed US moneyline.
 */
#include "coupon/OddsText.h"

#include <gtest/gtest.h>

using namespace kalvo_server;

TEST(OddsText, DecimalUkAndUsFollowOneAnother) {
    struct TCase {
        int Cents;
        const char* Decimal;
        const char* Uk;
        const char* Us;
    };
    // For example, 250 prints as 2.50, its profit 1.50 as 6/4, and as +150. Below 2.00 the US form
    // goes negative: 167 gives -150.
    const TCase cases[] = {
        {250, "2.50", "6/4", "+150"},     {167, "1.67", "4/6", "-150"},     {200, "2.00", "1/1", "+100"},
        {191, "1.91", "10/11", "-110"},   {185, "1.85", "17/20", "-118"},   {238, "2.38", "11/8", "+138"},
        {110, "1.10", "1/10", "-1000"},   {433, "4.33", "10/3", "+333"},    {1100, "11.00", "10/1", "+1000"},
        {233, "2.33", "133/100", "+133"}, {3400, "34.00", "33/1", "+3300"}, {153, "1.53", "8/15", "-188"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TOddsText::Decimal(c.Cents), c.Decimal) << c.Cents;
        EXPECT_EQ(TOddsText::Uk(c.Cents), c.Uk) << c.Cents;
        EXPECT_EQ(TOddsText::Us(c.Cents), c.Us) << c.Cents;
    }
}
