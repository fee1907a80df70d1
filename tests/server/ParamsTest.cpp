/*
 * Checks the parameter download that follows a logon. The tests confirm that each value is in the
 * form the terminal parses (whole number, dot decimal or typed value), that feature switches, fold
 * limits and time zone follow the logged-on terminal and its shop, and that the script needs a
 * session and a POST. Two small helpers test whether a whole string parses as an integer or as a
 * decimal.
 */
#include "ServerFixture.h"

#include <cstdlib>

namespace {

// True only when strtol consumes the whole non-empty text. "12" passes, while "12.5" and "" fail.
// Leading blanks are skipped by strtol, so "  7" passes.
bool IsWhole(const std::string& text) {
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0';
}

// True only when strtod consumes the whole non-empty text with no comma anywhere. This refuses
// "1,50" even under a locale whose strtod reads a comma as the decimal point. Forms strtod
// accepts, such as "1e3", also pass.
bool IsDecimal(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && text.find(',') == std::string::npos;
}

} // namespace

// The parameters the terminal downloads.
class Params : public TServerFixture {};

// Each key in the form the terminal reads it: whole numbers where it reads integers, decimals with
// "." for the fold minimums, and a type line for every typed parameter.
TEST_F(Params, ParametersAreTypedAsTheTerminalReadsThem) {
    const TServerReply r = SessionPost("termparams", LogonOk("demo", "demo1234"));
    ASSERT_EQ(r.Status(), 0) << r.Body;
    // These three keys must be plain integers, because the terminal reads them as integers.
    for (const std::string key : {"TOTAX", "MAXFOLDS", "MINBET"})
        EXPECT_TRUE(IsWhole(r.Value(key))) << key << "=" << r.Value(key);
    const long long folds = r.Int("MAXFOLDS");
    ASSERT_GT(folds, 0);
    // One fold minimum is expected per allowed fold, indexed from 1 up to MAXFOLDS.
    for (long long i = 1; i <= folds; ++i)
        EXPECT_TRUE(IsDecimal(r.Value("MINSTAKEFOLDS[" + std::to_string(i) + "]"))) << i;
    // Twelve feature slots are checked, and each must be a whole number.
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(IsWhole(r.Value("FEATUREID[" + std::to_string(n) + "]"))) << n;
    EXPECT_FALSE(r.Value("PARAM_4").empty());
    EXPECT_FALSE(r.Value("PARAM_5").empty());

    int typed = 0;
    // Walks every PARAM_ line except 4 and 5. Those two carry no type line and are only required
    // to be non-empty above.
    for (const auto& [key, value] : r.Lines) {
        if (key.rfind("PARAM_", 0) != 0 || key == "PARAM_4" || key == "PARAM_5")
            continue;
        // substr(6) strips "PARAM_", so PARAM_7 is looked up as PTYPE_7.
        const long long type = r.Int("PTYPE_" + key.substr(6));
        ASSERT_TRUE(type >= 1 && type <= 4) << key;
        EXPECT_FALSE(value.empty()) << key;
        // Types 2 and 4 must be whole numbers and type 3 a dot decimal. Type 1 is only required to
        // be non-empty.
        if (type == 2 || type == 4) {
            EXPECT_TRUE(IsWhole(value)) << key << "=" << value;
        }
        if (type == 3) {
            EXPECT_TRUE(IsDecimal(value)) << key << "=" << value;
        }
        ++typed;
    }
    EXPECT_GE(typed, 4) << "the printer parameters 6 to 9 at least";
    // Parameters 6 to 9 must all be typed as whole numbers.
    for (int n = 6; n <= 9; ++n)
        EXPECT_EQ(r.Int("PTYPE_" + std::to_string(n)), 2) << n;
}

// The "gib" logon lands on a terminal with its own switches and a fold limit of 6. The download
// therefore stops at MINSTAKEFOLDS[6], and index 7 is absent.
TEST_F(Params, FeatureSwitchesFollowTheTerminal) {
    const TServerReply r = SessionPost("termparams", LogonOk("gib", "gib12345"));
    EXPECT_EQ(r.Int("FEATUREID[2]"), 1);
    EXPECT_EQ(r.Int("FEATUREID[6]"), 1);
    EXPECT_EQ(r.Int("FEATUREID[1]"), 0);
    EXPECT_EQ(r.Int("MAXFOLDS"), 6);
    EXPECT_FALSE(r.Has("MINSTAKEFOLDS[7]"));
}

TEST_F(Params, ParametersNameTheShopsTimeZone) {
    EXPECT_EQ(SessionPost("termparams", LogonOk("berlin", "berlin1234")).Value("TIMEZONE"), "Europe/Berlin");
    EXPECT_EQ(SessionPost("termparams", LogonOk("gib", "gib12345")).Value("TIMEZONE"), "Europe/Gibraltar");
}

// Without a session the script answers with status 103, and a GET is refused at HTTP level with
// 405.
TEST_F(Params, ParametersNeedASession) {
    EXPECT_EQ(Post(Url("termparams") + "?data1=1", {}).Status(), 103);
    EXPECT_EQ(Get(Url("termparams")).HttpStatus, 405) << "session scripts answer POST only";
}
