/*
 * Tests loading international telephone codes from a server reply and filtering them into
 * "Country, code" entries. The reply is fetched once per connection and parsed into a container
 * attached to that connection. Later loads filter that cached copy into EU members or non-members.
 * A failed fetch caches nothing, so the next load asks the server again. The raw reader, the code
 * extraction from an entry and the combo box key handler are checked on their own.
 */
#include "phone/IntTeleCodes.h"
#include "GlobalsFixture.h"
#include "KeyInput.h"
#include "net/BaseStringList.h"
#include "platform/Globals.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// Index 3 has no country name: it must not become a ", " entry. EU_ values cover the member rule.
const char* const CodesReply = "STATUS=0\r\nERRCODE=0\r\n"
                               "CID_1=1\r\nCCODE_1=SE\r\nTELCODE_1=46\r\nCOUNTRY_1=Sweden\r\nEU_1=1\r\n"
                               "CID_2=2\r\nCCODE_2=NO\r\nTELCODE_2=47\r\nCOUNTRY_2=Norway\r\nEU_2=0\r\n"
                               "CID_3=3\r\nCCODE_3=XX\r\nTELCODE_3=999\r\nEU_3=1\r\n"
                               "CID_4=4\r\nCCODE_4=FI\r\nTELCODE_4=358\r\nCOUNTRY_4=Finland\r\nEU_4=2\r\n"
                               "CID_5=5\r\nCCODE_5=BS\r\nTELCODE_5=1242\r\nCOUNTRY_5=Bahamas\r\nEU_5=word\r\n"
                               "CID_6=6\r\nCCODE_6=SI\r\nTELCODE_6=386\r\nCOUNTRY_6=Slovenia\r\nEU_6=-1\r\n"
                               "CID_7=7\r\nCCODE_7=CH\r\nTELCODE_7=41\r\nCOUNTRY_7=Switzerland\r\nEU_7=\r\n"
                               "TERMTELCODE=44\r\n";

} // namespace

class IntTeleCodesTest : public TGlobalsFixture {};

TEST_F(IntTeleCodesTest, FilterListsMembersOrTheOthersAndDropsNamelessIndices) {
    // Every load in this test is answered with the same reply, so the request count shows whether
    // the cached copy was used.
    Server->Reply("/scripts/inttelcodes", CodesReply);
    QStringList eu;
    // Members are the indices whose EU_ value is a nonzero number (1, 2 and -1 here), while 0, a
    // word and an empty value count as non-members. Index 3 has no country and is in neither list.
    ASSERT_TRUE(LoadIntTelCodes(Connection(), eu, Url("INTTELCODES"), true));
    EXPECT_EQ(eu, QStringList({"Sweden, 46", "Finland, 358", "Slovenia, 386"}));
    // The terminal's own code comes from the TERMTELCODE key of the same reply.
    EXPECT_EQ(TermTelCode(Connection()), "44");

    // The list is replaced, not appended to, so "left over" must be gone afterwards.
    QStringList others{"left over"};
    ASSERT_TRUE(LoadIntTelCodes(Connection(), others, Url("INTTELCODES"), false));
    EXPECT_EQ(others, QStringList({"Norway, 47", "Bahamas, 1242", "Switzerland, 41"}));

    QStringList again;
    ASSERT_TRUE(LoadIntTelCodes(Connection(), again, Url("INTTELCODES"), true));
    EXPECT_EQ(again, eu);
    EXPECT_EQ(Server->RequestCount(), 1u) << "the codes are read once per connection";
    // Six records are kept: the seven indices less the nameless index 3.
    EXPECT_EQ(Connection().Attached<TConnectionTeleCodes>().Codes.Count(), 6);
}

TEST_F(IntTeleCodesTest, FailedFetchLeavesTheListAndFetchesAgainNextTime) {
    Server->Reply("/scripts/inttelcodes", "gone", 500);
    QStringList list{"kept"};
    EXPECT_FALSE(LoadIntTelCodes(Connection(), list, Url("INTTELCODES"), true));
    // The failed load leaves the caller's list exactly as it was.
    EXPECT_EQ(list, QStringList({"kept"}));
    // No terminal code is known, because nothing from the failed reply was cached.
    EXPECT_EQ(TermTelCode(Connection()), "");

    Server->Reply("/scripts/inttelcodes", CodesReply);
    // This load fetches again and now gets the three non-members.
    EXPECT_TRUE(LoadIntTelCodes(Connection(), list, Url("INTTELCODES"), false));
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(Server->RequestCount(), 2u);
}

TEST_F(IntTeleCodesTest, ReaderKeepsRecordsInOrderAndMissingKeysEmpty) {
    TIntTeleCodesContainer codes;
    // Keys arrive out of order and incomplete, but records come back sorted by index: Iceland (1)
    // comes before Spain (2).
    codes.ReadReply(TBaseStringList::FromText(
        "COUNTRY_2=Spain\r\nTELCODE_2=34\r\nCID_2=x\r\nCCODE_2=ES\r\nEU_2=1\r\nCOUNTRY_1=Iceland\r\n"));
    ASSERT_EQ(codes.Count(), 2);
    EXPECT_EQ(codes.Item(0)->Country, "Iceland");
    // A key missing for an index reads as an empty string, or as false for the member flag.
    EXPECT_EQ(codes.Item(0)->TelCode, "");
    EXPECT_FALSE(codes.Item(0)->EuMember);
    EXPECT_EQ(codes.Item(1)->Country, "Spain");
    EXPECT_EQ(codes.Item(1)->CountryId, "x");
    EXPECT_EQ(codes.Item(1)->CountryCode, "ES");
    EXPECT_TRUE(codes.Item(1)->EuMember);
    // An index past the end yields a null pointer rather than failing.
    EXPECT_EQ(codes.Item(2), nullptr);
    EXPECT_EQ(codes.TermTelCode, "");
}

// The entry is trimmed and its last five characters are taken, keeping what follows a comma if one
// is there. "Finland, 358" ends in ", 358", giving " 358". The five characters of "Bahamas, 1242"
// are " 1242", with no comma, so all five are kept. Text shorter than five characters, like "Abc",
// comes back whole.
TEST(IntTeleCodes, CodeIsWhatFollowsTheCommaInTheLastFiveCharacters) {
    const struct {
        const char* entry;
        const char* code;
    } cases[] = {{"Sweden, 46", " 46"},
                 {"Finland, 358", " 358"},
                 {"Bahamas, 1242", " 1242"},
                 {"  Sweden, 46  ", " 46"},
                 {"Chad, 235", " 235"},
                 {"Abc", "Abc"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ExtractTelCode(c.entry), c.code) << c.entry;
}

TEST_F(IntTeleCodesTest, LetterKeySelectsTheFirstCountryAndDigitsBeep) {
    QComboBox combo;
    combo.addItems({"Austria, 43", "Sweden, 46", "Spain, 34", "Slovenia, 386"});
    int chosen = 0;
    // The callback counts each time a key chooses a country.
    new TCountryListKeys(&combo, [&] { ++chosen; });
    combo.setCurrentIndex(0);

    // A lowercase "s" selects Sweden, the first entry starting with S, not Spain or Slovenia.
    TypeText(&combo, "s");
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(chosen, 1);
    TypeText(&combo, "4q");
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(chosen, 1);
    // The two keys together give a single beep, and neither moves the selection or runs the
    // callback.
    EXPECT_EQ(Recorder->Beeps(), 1);
    // Letter matching ignores case: "A" finds Austria.
    TypeText(&combo, "A");
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(chosen, 2);
}
