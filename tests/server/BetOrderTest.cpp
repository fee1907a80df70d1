/*
 * Checks ParsePlaceOrder, which turns a placing form into a TPlaceOrder or a TOrderError with a
 * code. Each case starts from the valid two-selection slip and changes or drops one field. A
 * parsed order is read back from its own Body and must give the same Fingerprint. Stake and check
 * numbers both change the fingerprint. ParseAmountCents and FormatCents are held to exact decimal
 * text.
 */
#include "betting/BetOrder.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

using namespace kalvo_server;

namespace {

using TList = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte that is not a letter or digit, so "1.50,2.00" becomes
// "1%2E50%2C2%2E00". The cast to unsigned char keeps bytes above 0x7F out of isalnum's undefined
// range and prints them as two hex digits. The four-byte buffer holds "%XX" and its terminator.
std::string Body(const TList& pairs) {
    std::string body;
    for (const auto& [name, value] : pairs) {
        if (!body.empty())
            body += '&';
        body += name + '=';
        for (const char c : value) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            body += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : std::string(hex);
        }
    }
    return body;
}

// A valid slip. Each OBJ_DATA_ARR entry holds the object id, the odds text, the outcome code and
// the check number, and entries are separated by ';'. The check number is kept as text, so "0042"
// keeps its zeros.
TList TwoSelections() {
    return {{"BET_TYPE", "35000"},
            {"BET_TYPE_1", "1"},
            {"BET_TYPE_2", "1"},
            {"LC", "35000"},
            {"COUPON_TYPE", "35000"},
            {"MCOUNT", "2"},
            {"STAKE", "10.00"},
            {"OBJECTS_ARR", "1001,1002"},
            {"EVENT_ARR", "101,102"},
            {"ODDS_ARR", "1.50,2.00"},
            {"TOT_ODDS", "3.00"},
            {"RND", "123456789"},
            {"OBJ_DATA_ARR", "1001,1.50,4,0042;1002,2.00,1,731209"}};
}

// Removes every pair with that name and appends the new value at the end. "<absent>" only removes,
// which is how the missing-field cases are built.
TFormData With(TList pairs, const std::string& name, const std::string& value) {
    TList out;
    for (auto& p : pairs)
        if (p.first != name)
            out.push_back(p);
    if (value != "<absent>")
        out.emplace_back(name, value);
    return TFormData("", Body(out));
}

TFormData Form(const TList& pairs) {
    return TFormData("", Body(pairs));
}

} // namespace

TEST(BetOrder, ReadsTheTwoSelectionExample) {
    const auto result = ParsePlaceOrder(Form(TwoSelections()));
    ASSERT_TRUE(std::holds_alternative<TPlaceOrder>(result));
    const auto& order = std::get<TPlaceOrder>(result);
    // "10.00" becomes 1000 cents.
    EXPECT_EQ(order.StakeCents, 1000);
    EXPECT_EQ(order.Rnd, 123456789u);
    ASSERT_EQ(order.Selections.size(), 2u);
    EXPECT_EQ(order.Selections[1].ObjectId, 1002);
    EXPECT_EQ(order.Selections[1].EventId, 102);
    EXPECT_EQ(order.Selections[1].OddsText, "2.00");
    EXPECT_EQ(order.Selections[1].OutcomeCode, 1);
    EXPECT_EQ(order.Selections[0].CheckNumber, "0042");

    // Stored and read back, the order is the same bet.
    const auto again = ParsePlaceOrder(TFormData("", order.Body()));
    ASSERT_TRUE(std::holds_alternative<TPlaceOrder>(again));
    EXPECT_EQ(std::get<TPlaceOrder>(again).Fingerprint(), order.Fingerprint());
    EXPECT_EQ(std::get<TPlaceOrder>(again).Body(), order.Body());
}

TEST(BetOrder, FingerprintCoversStakeAndCheckNumbers) {
    const auto base = std::get<TPlaceOrder>(ParsePlaceOrder(Form(TwoSelections()))).Fingerprint();
    EXPECT_EQ(std::get<TPlaceOrder>(ParsePlaceOrder(Form(TwoSelections()))).Fingerprint(), base);
    // Only the check numbers differ here, and the fingerprint must still change.
    const auto otherChecks =
        ParsePlaceOrder(With(TwoSelections(), "OBJ_DATA_ARR", "1001,1.50,4,9999;1002,2.00,1,0001"));
    EXPECT_NE(std::get<TPlaceOrder>(otherChecks).Fingerprint(), base);
    EXPECT_NE(std::get<TPlaceOrder>(ParsePlaceOrder(With(TwoSelections(), "STAKE", "10.01"))).Fingerprint(),
              base);
}

// A refusal case: the field to change, its new value or "<absent>", and the expected error code.
struct TBadCase {
    const char* Name;
    const char* Value;
    int Code;
};

// Listed by what the case holds, not by its bytes.
void PrintTo(const TBadCase& c, std::ostream* os) {
    *os << c.Name << "=" << c.Value;
}

// The case's name in the test list: the field and its value spelled out, "STAKE_Minus5Point00".
std::string BadCaseName(const ::testing::TestParamInfo<TBadCase>& info) {
    // gtest needs each test name to be unique and made only of letters, digits and underscores.
    // Other characters are spelled out or dropped: "' OR 1=1 --" under RND becomes
    // "RND_QuoteOR1Is1MinusMinus", and spaces vanish.
    const std::string value = info.param.Value;
    if (value == "<absent>")
        return std::string(info.param.Name) + "_Missing";
    static const std::map<char, std::string> spelled{{'-', "Minus"}, {'.', "Point"}, {',', "Comma"},
                                                     {';', "Then"},  {'=', "Is"},    {'\'', "Quote"}};
    std::string name = std::string(info.param.Name) + "_";
    for (const char c : value) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (const auto it = spelled.find(c); it != spelled.end())
            name += it->second;
    }
    return name;
}

class BetOrderBad : public ::testing::TestWithParam<TBadCase> {};

TEST_P(BetOrderBad, IsRefusedWithACode) {
    const TBadCase c = GetParam();
    const auto result = ParsePlaceOrder(With(TwoSelections(), c.Name, c.Value));
    ASSERT_TRUE(std::holds_alternative<TOrderError>(result)) << c.Name << "=" << c.Value;
    EXPECT_EQ(std::get<TOrderError>(result).Code, c.Code);
    EXPECT_FALSE(std::get<TOrderError>(result).Message.empty());
}

// -3508 marks a bad stake value, but a missing STAKE gives -3501. MCOUNT 0 and 21 are out of range
// (-3502), while 3 or "two" disagree with two array entries (-3501). A repeated event gives -3506.
// Every other shape or number error gives -3501.
INSTANTIATE_TEST_SUITE_P(
    Cases, BetOrderBad,
    ::testing::Values(TBadCase{"STAKE", "-5.00", -3508}, TBadCase{"STAKE", "0", -3508},
                      TBadCase{"STAKE", "99999999999", -3508}, TBadCase{"STAKE", "1e3", -3508},
                      TBadCase{"STAKE", "ten", -3508}, TBadCase{"STAKE", "1.234", -3508},
                      TBadCase{"STAKE", "<absent>", -3501}, TBadCase{"MCOUNT", "21", -3502},
                      TBadCase{"MCOUNT", "0", -3502}, TBadCase{"MCOUNT", "two", -3501},
                      TBadCase{"MCOUNT", "3", -3501}, TBadCase{"OBJECTS_ARR", "1001", -3501},
                      TBadCase{"EVENT_ARR", "101,102,103", -3501}, TBadCase{"EVENT_ARR", "101,x", -3501},
                      TBadCase{"EVENT_ARR", "101,-102", -3501}, TBadCase{"EVENT_ARR", "101,101", -3506},
                      TBadCase{"OBJECTS_ARR", "1001,0", -3501}, TBadCase{"ODDS_ARR", "1.50,", -3501},
                      TBadCase{"OBJ_DATA_ARR", "1001,1.50,4,0042", -3501},
                      TBadCase{"OBJ_DATA_ARR", "1001,1.50,4,0042;1002,2.50,1,7312", -3501},
                      TBadCase{"OBJ_DATA_ARR", "1001,1.50,4,42;1002,2.00,1,7312", -3501},
                      TBadCase{"OBJ_DATA_ARR", "1001,1.50,x,0042;1002,2.00,1,7312", -3501},
                      TBadCase{"BET_TYPE_2", "4", -3501}, TBadCase{"BET_TYPE_2", "<absent>", -3501},
                      TBadCase{"BET_TYPE", "1", -3501}, TBadCase{"TOT_ODDS", "abc", -3501},
                      TBadCase{"TOT_ODDS", "1e3", -3501}, TBadCase{"TOT_ODDS", "-3.00", -3501},
                      TBadCase{"RND", "4294967296", -3501}, TBadCase{"RND", "<absent>", -3501},
                      TBadCase{"RND", "' OR 1=1 --", -3501}),
    BadCaseName);

// 12.5 is read as 1250 cents. Leading spaces, a bare dot at either end and a plus sign are all
// refused, although TFormData::Int accepts "+7".
TEST(BetOrder, AmountsAreReadStrictly) {
    EXPECT_EQ(ParseAmountCents("12"), 1200);
    EXPECT_EQ(ParseAmountCents("12.5"), 1250);
    EXPECT_EQ(ParseAmountCents("0.05"), 5);
    EXPECT_EQ(ParseAmountCents(" 12"), std::nullopt);
    EXPECT_EQ(ParseAmountCents("12."), std::nullopt);
    EXPECT_EQ(ParseAmountCents(".5"), std::nullopt);
    EXPECT_EQ(ParseAmountCents("+1"), std::nullopt);
    EXPECT_EQ(FormatCents(1250), "12.50");
    EXPECT_EQ(FormatCents(5), "0.05");
    // Negative amounts keep their sign and two decimals.
    EXPECT_EQ(FormatCents(-250), "-2.50");
}
