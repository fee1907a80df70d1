// A bet holds one selection of a match, whichever of the match's markets the selections come from:
// the server refuses the slip whatever the terminal sends.
#include "seed/FixtureSeeder.h"
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace kalvo_server;

namespace {

int Cents(const std::string& decimal) {
    return static_cast<int>(std::lround(std::stod(decimal) * 100));
}

struct TSameMatchCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Picks; // offer number and side ("1", "X", "2", "CS")
};

// Listed by what the case holds, not by its bytes.
void PrintTo(const TSameMatchCase& c, std::ostream* os) {
    *os << c.Name;
}

} // namespace

class OneMatchPerBet : public TServerFixture, public ::testing::WithParamInterface<TSameMatchCase> {
protected:
    void SetUp() override {
        TServerFixture::SetUp();
        Demo = LogonOk("demo", "demo1234");
    }

    // A selection as the coupon builds it from the offer's number: a side of its home/draw/away
    // outcomes, or "CS" for the first correct-score line of the match.
    TSelection Pick(const std::string& number, const std::string& side) {
        const TServerReply offer = SessionPost("eventlist", Demo, {{"evcode", number}});
        EXPECT_EQ(offer.Int("ITEM_COUNT"), 1) << number << offer.Body;
        if (side == "CS") {
            const TServerReply lines =
                SessionPost("cs", Demo,
                            {{"cat", std::to_string(TFixtureSeeder::NorthernPremierSetId)},
                             {"evid", offer.Value("EventID")}});
            EXPECT_GT(lines.Int("ITEM_COUNT"), 0) << lines.Body;
            return {3,   offer.Value("EventID"),      lines.Value("COMPID_1"), lines.Value("ODDS_1"),
                    "0", Cents(lines.Value("ODDS_1"))};
        }
        const std::string code = side == "1" ? "4" : side == "X" ? "2" : "1";
        return {1,
                offer.Value("EventID"),
                offer.Value("ObjectID_" + side),
                offer.Value("Odds" + side),
                code,
                Cents(offer.Value("Odds" + side))};
    }
    TServerReply Place(const std::vector<std::pair<std::string, std::string>>& picks) {
        std::vector<TSelection> selections;
        for (const auto& [number, side] : picks)
            selections.push_back(Pick(number, side));
        return SessionPost("place", Demo, PlacePairs(selections, "2.00"));
    }

    TLogonIds Demo;
};

TEST_P(OneMatchPerBet, TwoMarketsOfOneMatchAreRefused) {
    const TServerReply r = Place(GetParam().Picks);
    EXPECT_EQ(r.ErrCode(), -3511) << r.Body;
    EXPECT_NE(r.Value("BETERRMSG").find("only one selection of each match"), std::string::npos) << r.Body;
    EXPECT_EQ(r.Value("ERRMSG"), r.Value("BETERRMSG"));
    EXPECT_EQ(Count("bets"), 0);
}

// 2001 carries correct-score lines and the further offers; 2003 is another match.
INSTANTIATE_TEST_SUITE_P(
    Slips, OneMatchPerBet,
    ::testing::Values(TSameMatchCase{"HomeWinAndHomeOrDraw", {{"2001", "1"}, {"2001DC", "1"}}},
                      TSameMatchCase{"CorrectScoreAndDoubleChance", {{"2001", "CS"}, {"2001DC", "2"}}},
                      TSameMatchCase{"BothToScoreAndOverTwoAndAHalf",
                                     {{"2003", "1"}, {"2001BTS", "1"}, {"2001OU", "1"}}}),
    [](const ::testing::TestParamInfo<TSameMatchCase>& info) { return std::string(info.param.Name); });

TEST_F(OneMatchPerBet, AnAccumulatorOfDifferentMatchesIsPlaced) {
    const TServerReply r = Place({{"2001", "1"}, {"2003DC", "1"}, {"2004BTS", "1"}});
    EXPECT_EQ(r.ErrCode(), 0) << r.Body;
    EXPECT_EQ(Count("bets"), 1);
}
