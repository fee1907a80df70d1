/*
 * Tests TAppTextStrings: the escape expansion of stored texts, reading texts by item number with a
 * placeholder for missing or empty ones, and Download from /scripts/strdata. Download stores
 * TEXTSTRING(n) lines, the version and the region, and decides from the stored version and region
 * whether to ask the server at all. The fixture supplies Texts(), a scripted Server and a Recorder
 * of shown messages.
 */
#include "settings/AppTextStrings.h"
#include "GlobalsFixture.h"
#include "platform/Globals.h"
#include "net/AgentBaseData.h"

#include <gtest/gtest.h>

TEST(AppTextStrings, EscapesExpandAndAStrayBackslashIsDropped) {
    // \n becomes CR LF, \r CR and \h a tab; with any other letter the backslash and that letter
    // are both dropped, as "Join\xed" gives "Joined". A double backslash is dropped whole, and a
    // trailing one is dropped.
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"Two\\nlines", "Two\r\nlines"},
        {"Cr\\rhere", "Cr\rhere"},
        {"Two\\hwords", "Two\twords"},
        {"Join\\xed", "Joined"},
        {"Trailing\\", "Trailing"},
        {"\\\\n", "n"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAppTextStrings::ExpandEscapes(c.raw), c.shown) << c.raw;
}

class AppTextStringsTest : public TGlobalsFixture {};

TEST_F(AppTextStringsTest, MissingTextReadsAsPlaceholderAndNumbersAreRead) {
    StoreTexts({{5, "12"}, {6, "Deposit\\nnow"}, {7, ""}});
    // Item 1 was never stored and item 7 is stored empty; both read as the placeholder.
    EXPECT_EQ(Texts().Text(1), "!* Unable to find String value!");
    EXPECT_EQ(Texts().Text(7), "!* Unable to find String value!");
    EXPECT_EQ(Texts().Text(6), "Deposit\r\nnow");
    EXPECT_EQ(Texts().TextAsNumber(5), 12);
    // A text that is not a number reads as 0.
    EXPECT_EQ(Texts().TextAsNumber(6), 0);
    // Texts alone are not enough; with no stored version a download is still needed.
    EXPECT_TRUE(Texts().NeedsDownload());
}

TEST_F(AppTextStringsTest, StartUpDownloadStoresOnlyTextLinesVersionAndRegion) {
    Server->Reply("/scripts/strdata", "STATUS=0\r\nVERSION=17\r\nTEXTSTRING(1)=Exit\r\nOTHER=x\r\n"
                                      "TEXTSTRING(384)=No connection\r\n");
    bool changed = false;
    // With no version given the request is always sent; only TEXTSTRING lines, VERSION and the
    // region are kept.
    EXPECT_EQ(Texts().Download(std::nullopt, 1, &changed), TAppTextStrings::TDownloadResult::Downloaded);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Server->LastRequest().Query, "type=1&regionid=1");
    EXPECT_EQ(Texts().Text(1), "Exit");
    EXPECT_EQ(Texts().StoredVersion(), 17);
    EXPECT_EQ(Texts().StoredRegion(), 1);
    EXPECT_FALSE(Texts().ValueExists(TAppTextStrings::ItemsKey(), "OTHER"));
    EXPECT_FALSE(Texts().NeedsDownload());
}

// A reply with VERSION 0 stores texts and region but keeps the stored version 9 and reports no
// change.
TEST_F(AppTextStringsTest, VersionZeroKeepsStoredVersionButStoresTextsAndRegion) {
    Texts().SetStoredVersion(9);
    Server->Reply("/scripts/strdata", "STATUS=0\r\nVERSION=0\r\nTEXTSTRING(2)=Two\r\n");
    bool changed = true;
    EXPECT_EQ(Texts().Download(0, 4, &changed), TAppTextStrings::TDownloadResult::Downloaded);
    EXPECT_FALSE(changed);
    EXPECT_EQ(Texts().StoredVersion(), 9);
    EXPECT_EQ(Texts().StoredRegion(), 4);
    EXPECT_EQ(Texts().Text(2), "Two");
}

TEST_F(AppTextStringsTest, TextsAreDownloadedOnlyWhenVersionOrRegionChanged) {
    Server->Reply("/scripts/strdata", "STATUS=0\r\nVERSION=5\r\n");
    Texts().SetStoredVersion(5);
    Texts().SetStoredRegion(2);
    const struct {
        int version;
        int region;
        bool sent;
    } cases[] = {{5, 2, false}, {5, 3, true}, {6, 2, true}, {0, 2, true}};
    for (const auto& c : cases) {
        Texts().SetStoredVersion(5);
        Texts().SetStoredRegion(2);
        const size_t before = Server->RequestCount();
        Session().StringVersion = c.version;
        Texts().Download(c.version, c.region);
        EXPECT_EQ(Server->RequestCount() - before, c.sent ? 1u : 0u) << c.version << "/" << c.region;
    }
}

// Without a VERSION line the stored version stays 0, so the next start asks again.
TEST_F(AppTextStringsTest, ReplyWithoutVersionStoresTextsAndLeavesStoreToBeFetchedAgain) {
    Server->Reply("/scripts/strdata", "STATUS=0\r\nTEXTSTRING(1)=Exit\r\n");
    EXPECT_EQ(Texts().Download(std::nullopt, 1), TAppTextStrings::TDownloadResult::Downloaded);
    EXPECT_EQ(Texts().Text(1), "Exit");
    EXPECT_EQ(Texts().StoredVersion(), 0);
    EXPECT_TRUE(Texts().NeedsDownload());
}

// An EXCEPTNUM line fails the download. With a version given the stored text 384 is shown; with
// none, a fixed message saying the terminal must close.
TEST_F(AppTextStringsTest, FailureMessagesDependOnTheMoment) {
    StoreTexts({{384, "Connection failed"}});
    Server->Reply("/scripts/strdata", "STATUS=0\r\nEXCEPTNUM=4\r\n");
    EXPECT_EQ(Texts().Download(3, 1), TAppTextStrings::TDownloadResult::Failed);
    EXPECT_EQ(Texts().Download(std::nullopt, 1), TAppTextStrings::TDownloadResult::Failed);
    EXPECT_EQ(Recorder->Messages(),
              QStringList({"Connection failed",
                           "The Connection to the server failed,\n while loading text strings, "
                           "the Terminal must close..."}));
}

TEST_F(AppTextStringsTest, ButtonColourDefaultsToYellow) {
    // The default is 0xFFFF. The lowest byte is red, the next green and the third blue, so 0xFFFF
    // gives yellow and 0x00FF0000 gives blue.
    EXPECT_EQ(Texts().ButtonTextColour(), 0xFFFF);
    EXPECT_EQ(TAppTextStrings::ColourFromRef(0xFFFF), QColor(255, 255, 0));
    EXPECT_EQ(TAppTextStrings::ColourFromRef(0x00FF0000), QColor(0, 0, 255));
}
