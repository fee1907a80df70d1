// What the server words itself (receipt captions, coupon market and selection words, the customers'
// pages' refusals) follows the language of the shop: English in region 1, German in region 2.
#include "ServerFixture.h"

#include "ClientBrowser.h"

#include "betting/ReceiptCaptions.h"
#include "coupon/CouponWords.h"
#include "http/FormData.h"
#include "params/TextTable.h"
#include "seed/FixtureSeeder.h"

using namespace kalvo_server;

namespace {

// One region's expected captions for a 5 % bonus and a 10 % win tax above 1000.00.
struct TCaptionCase {
    const char* Name;
    int Region;
    const char* Bonus;
    const char* WinTax;
    const char* BeforeTax;
    const char* AfterTax;
};

class ReceiptCaptionWording : public ::testing::TestWithParam<TCaptionCase> {};

TEST_P(ReceiptCaptionWording, FollowsTheRegion) {
    const TCaptionCase& c = GetParam();
    TBetFigures figures;
    figures.BonusPercent = 5;
    TBetTerms terms;
    // 1000 basis points are 10 %, and 100000 cents are 1000.00, which gives "Win tax 10% above
    // 1000.00".
    terms.WinTaxBasisPoints = 1000;
    terms.WinTaxThresholdCents = 100000;
    const TReceiptCaptions captions =
        TReceiptCaptions::Of(TTextTable::FromResources(""), c.Region, figures, terms);
    EXPECT_EQ(captions.Bonus, c.Bonus);
    EXPECT_EQ(captions.WinTax, c.WinTax);
    EXPECT_EQ(captions.BeforeTax, c.BeforeTax);
    EXPECT_EQ(captions.AfterTax, c.AfterTax);
}

// Region 9 has no table and falls back to the English wording.
INSTANTIATE_TEST_SUITE_P(
    Languages, ReceiptCaptionWording,
    ::testing::Values(TCaptionCase{"English", 1, "Accumulator bonus 5%", "Win tax 10% above 1000.00",
                                   "Possible win before tax", "Possible win after tax"},
                      TCaptionCase{"German", 2, "Kombibonus 5%", "Gewinnsteuer 10% über 1000.00",
                                   "Möglicher Gewinn vor Steuer", "Möglicher Gewinn nach Steuer"},
                      TCaptionCase{"RegionWithoutTable", 9, "Accumulator bonus 5%",
                                   "Win tax 10% above 1000.00", "Possible win before tax",
                                   "Possible win after tax"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TCouponWordCase {
    const char* Name;
    int Region;
    bool Market;
    const char* English;
    const char* Worded;
};

// Market chooses whether the text is translated as a market name or as a selection.
class CouponWording : public ::testing::TestWithParam<TCouponWordCase> {};

TEST_P(CouponWording, FollowsTheRegionAndKeepsNames) {
    const TCouponWordCase& c = GetParam();
    const TCouponWords& words = TCouponWords::Of(c.Region);
    EXPECT_EQ(c.Market ? words.Market(c.English) : words.Selection(c.English), c.Worded);
}

// Only known words are translated: team names, the unknown market "Corners", and "Drawbridge
// Rovers", which merely starts with "Draw", stay as they are, while line values get a decimal
// comma (2.5 becomes 2,5).
INSTANTIATE_TEST_SUITE_P(
    Languages, CouponWording,
    ::testing::Values(
        TCouponWordCase{"EnglishMarket", 1, true, "Double chance", "Double chance"},
        TCouponWordCase{"EnglishDraw", 1, false, "Arsenal or draw", "Arsenal or draw"},
        TCouponWordCase{"MatchResult", 2, true, "Match result", "Spielergebnis"},
        TCouponWordCase{"OverUnder", 2, true, "Over/under 2.5 goals", "Über/Unter 2,5 Tore"},
        TCouponWordCase{"HalfFullMarket", 2, true, "Half-time/full-time", "Halbzeit/Endstand"},
        TCouponWordCase{"Outright", 2, true, "Outright winner", "Sieger"},
        TCouponWordCase{"UnknownMarket", 2, true, "Corners", "Corners"},
        TCouponWordCase{"Draw", 2, false, "Draw", "Unentschieden"},
        TCouponWordCase{"Yes", 2, false, "Yes", "Ja"},
        TCouponWordCase{"Under", 2, false, "Under 2.5", "Unter 2,5"},
        TCouponWordCase{"HomeOrDrawShort", 2, false, "Home or draw", "Heim oder Unentschieden"},
        TCouponWordCase{"TeamOrDraw", 2, false, "Arsenal or draw", "Arsenal oder Unentschieden"},
        TCouponWordCase{"DrawOrTeam", 2, false, "Draw or Hull City", "Unentschieden oder Hull City"},
        TCouponWordCase{"TeamOrTeam", 2, false, "Arsenal or Hull City", "Arsenal oder Hull City"},
        TCouponWordCase{"HalfFull", 2, false, "Draw/Hull City", "Unentschieden/Hull City"},
        TCouponWordCase{"CorrectScoreDraw", 2, false, "Draw 1-1", "Unentschieden 1-1"},
        TCouponWordCase{"CorrectScoreTeam", 2, false, "Arsenal 2-0", "Arsenal 2-0"},
        TCouponWordCase{"TeamName", 2, false, "Drawbridge Rovers", "Drawbridge Rovers"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Builds indexed reply fields, e.g. Key("OTNAME", 1) is "OTNAME_1".
std::string Key(const char* key, int n) {
    return std::string(key) + "_" + std::to_string(n);
}

} // namespace

class ShopLanguage : public TServerFixture {};

TEST_F(ShopLanguage, AGermanCounterGetsAGermanCouponAndReceipt) {
    // berlin works at a counter of a region 2 shop.
    const TLogonIds berlin = LogonOk("berlin", "berlin1234");
    const TServerReply offers = SessionPost(
        "offers", berlin, {{"cat", std::to_string(TFixtureSeeder::NorthernPremierSetId)}, {"oddstype", "1"}});
    ASSERT_EQ(offers.ErrCode(), 0) << offers.Body;
    EXPECT_EQ(offers.Value(Key("OTNAME", 1)), "Spielergebnis");
    EXPECT_EQ(offers.Value(Key("OBJDESC2X", 1)), "Unentschieden");
    // The fixture name is the two team descriptions joined by " v ".
    EXPECT_EQ(offers.Value(Key("OBJDESC21", 1)) + " v " + offers.Value(Key("OBJDESC22", 1)),
              offers.Value(Key("FIXNAME", 1)));

    const TServerReply placed = SessionPost(
        "place", berlin, PlacePairs({{101, 1, "1.85", 4}, {102, 2, "4.00", 2}}, "10.00", {}, "4711"));
    ASSERT_EQ(placed.ErrCode(), 0) << placed.Body;
    EXPECT_EQ(placed.Value("WINBTCAPTION"), "Möglicher Gewinn vor Steuer");
    EXPECT_EQ(placed.Value("WINATCAPTION"), "Möglicher Gewinn nach Steuer");
    // rfind from position 0 is a prefix test, as the rest holds the percent.
    EXPECT_EQ(placed.Value("WBDESC").rfind("Kombibonus ", 0), 0u) << placed.Value("WBDESC");
    EXPECT_EQ(placed.Value("WTDESC").rfind("Gewinnsteuer ", 0), 0u) << placed.Value("WTDESC");
}

TEST_F(ShopLanguage, AGermanCustomerPageRefusesInGerman) {
    // OpenLoginPage loads the login page, which provides the FormToken the login form must send
    // back.
    TClientBrowser browser(Server->Port());
    browser.OpenLoginPage();
    const auto login = browser.Post(
        "/web/account/login",
        TFormData::Encode(
            {{"form", browser.FormToken}, {"shop", "2"}, {"user", "nobody"}, {"secret", "wrong"}}));
    ASSERT_TRUE(login);
    // Wrong credentials for shop 2 get 401 with the German refusal.
    EXPECT_EQ(login->status, 401);
    EXPECT_NE(login->body.find("Der Benutzername oder das Passwort ist falsch."), std::string::npos)
        << login->body;

    // A prebet for shop 2 without any selection is refused with 400 in German.
    const TServerReply prebet = Post("/web/prebet", {{"shop", "2"}});
    EXPECT_EQ(prebet.HttpStatus, 400);
    EXPECT_NE(prebet.Body.find("Wählen Sie mindestens einen Tipp."), std::string::npos) << prebet.Body;
}
