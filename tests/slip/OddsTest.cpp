/*
 * Tests TOdds, which holds a notation, a decimal value and the text shown for it, and
 * TOddsValueClass, which builds up a product of decimal odds. ReadFromReply takes the ODDS keys of
 * a reply for a selection index and an outcome index. It reads the decimal value and, by notation,
 * the matching ODDSUK or ODDSUS text or else a decimal text. A missing or unreadable decimal gives
 * 0.
 */
#include "slip/Odds.h"
#include "net/BaseStringList.h"
#include "slip/OddsValueClass.h"

#include "LocaleScope.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Parses CRLF-separated KEY=value text into a reply list.
constexpr auto Reply = &TBaseStringList::FromText;

} // namespace

TEST(Odds, EachWayOfSettingOddsShowsTheTextOfItsNotation) {
    // A notation set without a value reads as 0 and still shows two decimals.
    const TOdds empty(OddsNotation::Uk);
    EXPECT_EQ(empty.OddsType, 2);
    EXPECT_EQ(empty.GetValue(), 0.0);
    EXPECT_EQ(empty.GetText(), "0.00");

    TOdds odds = TOdds::FromDecimal(1.5);
    EXPECT_EQ(odds.OddsType, 1);
    EXPECT_EQ(odds.GetText(), "1.50");
    odds.SetDecimal(12);
    EXPECT_EQ(odds.GetText(), "12.00");

    odds.SetAll(OddsNotation::Us, 2.5, "+150");
    EXPECT_EQ(odds.OddsType, 3);
    EXPECT_EQ(odds.GetText(), "+150");
    EXPECT_DOUBLE_EQ(odds.GetValue(), 2.5);
    // An empty text falls back to the decimal with two places, even in US notation.
    odds.SetValueAndText(3.25, "");
    EXPECT_EQ(odds.GetText(), "3.25");

    // The copy keeps its own state, so changing the original leaves it as it was.
    const TOdds copy = odds;
    odds.SetDecimal(9);
    EXPECT_EQ(copy.GetText(), "3.25");
    EXPECT_EQ(copy.OddsType, 3);
}

struct TReadCase {
    const char* Name;
    int Notation;
    int Index1;
    int Index2;
    double Value;
    const char* Text;
};

// Listed by what the case holds, not by its bytes.
void PrintTo(const TReadCase& c, std::ostream* os) {
    *os << c.Name;
}

class OddsReadFromReply : public ::testing::TestWithParam<TReadCase> {};

TEST_P(OddsReadFromReply, TakesTheNotationsKeyOrFallsBackToTheDecimal) {
    // Keys without an index belong to the whole bet, _N to selection N and _N_M to outcome M of
    // it; the spaces around 1.9 in ODDS_2_4 are still read.
    const TBaseStringList reply = Reply("ODDS=3.1\r\nODDSUK=21/10\r\nODDS_2=1.85\r\nODDSUK_2=17/20\r\n"
                                        "ODDS_2_4= 1.9 \r\nODDSUS_2_4=-111\r\nODDS_7=2\r\nODDS_8=abc\r\n");
    const TReadCase c = GetParam();
    const TOdds odds = TOdds::ReadFromReply(reply, c.Index1, c.Index2, c.Notation);
    EXPECT_EQ(odds.OddsType, c.Notation);
    EXPECT_DOUBLE_EQ(odds.GetValue(), c.Value);
    EXPECT_EQ(odds.GetText(), c.Text);
}

// FractionalOfTheWholeBet passes 0 and 5 yet reads ODDS and ODDSUK, so the second index has no
// effect when the first is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddsReadFromReply,
    ::testing::Values(TReadCase{"FractionalOfASelection", 2, 2, 0, 1.85, "17/20"},
                      TReadCase{"AmericanWithoutItsKeyFallsBackToTheDecimal", 3, 2, 0, 1.85, "1.85"},
                      TReadCase{"DecimalOfASelection", 1, 2, 0, 1.85, "1.85"},
                      TReadCase{"FractionalOfTheWholeBet", 2, 0, 5, 3.1, "21/10"},
                      TReadCase{"DecimalOfTheWholeBetWithTwoPlaces", 1, 0, 5, 3.1, "3.10"},
                      TReadCase{"AmericanOfAnOutcome", 3, 2, 4, 1.9, "-111"},
                      // Any other notation shows the server's own decimal text.
                      TReadCase{"NoNotationShowsTheServersText", 0, 7, 0, 2.0, "2"},
                      TReadCase{"UnknownNotationShowsTheServersText", 4, 2, 4, 1.9, "1.9"},
                      TReadCase{"UnreadableDecimalIsZero", 1, 8, 0, 0.0, "0.00"},
                      TReadCase{"MissingFractionalIsZero", 2, 9, 0, 0.0, "0.00"},
                      TReadCase{"MissingDecimalIsZero", 1, 9, 0, 0.0, "0.00"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Under a German locale both "2.5" and "2,5" read as 2.5, the text is still formatted with a
// point, and "x" reads as 0.
TEST(Odds, ReadsEitherSeparatorOnACommaLocale) {
    TLocaleScope german(QLocale::German);
    const TBaseStringList reply = Reply("ODDS_1=2.5\r\nODDS_2=2,5\r\nODDS_3=x\r\n");
    EXPECT_DOUBLE_EQ(TOdds::ReadFromReply(reply, 1, 0, 1).GetValue(), 2.5);
    EXPECT_DOUBLE_EQ(TOdds::ReadFromReply(reply, 2, 0, 1).GetValue(), 2.5);
    EXPECT_EQ(TOdds::ReadFromReply(reply, 2, 0, 1).GetText(), "2.50");
    EXPECT_DOUBLE_EQ(TOdds::ReadFromReply(reply, 3, 0, 1).GetValue(), 0.0);
}

// Text is formatted only in decimal notation; in UK notation it stays empty while the value still
// multiplies, and a product started at zero stays zero.
TEST(OddsValueClass, MultipliesAndShowsTextOnlyForDecimal) {
    TOddsValueClass total(OddsNotation::Decimal);
    EXPECT_EQ(total.GetText(), "0.00");
    total.SetValue(1.0);
    total.MultiplyBy(1.5);
    total.MultiplyBy(2.0);
    EXPECT_EQ(total.GetText(), "3.00");
    // Product returns 3.0 × 2.0 without changing the stored total.
    EXPECT_DOUBLE_EQ(total.Product(2.0), 6.0);
    EXPECT_DOUBLE_EQ(total.GetValue(), 3.0);

    TOddsValueClass uk(OddsNotation::Uk);
    uk.SetValue(1.0);
    uk.MultiplyBy(1.5);
    EXPECT_EQ(uk.GetText(), "");
    EXPECT_DOUBLE_EQ(uk.GetValue(), 1.5);
    uk.SetValue(0.0);
    uk.MultiplyBy(4.0);
    EXPECT_EQ(uk.GetValue(), 0.0);
}
