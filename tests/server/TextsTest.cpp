/*
 * Tests the display texts the server sends to terminals. Every text number the terminal uses must
 * be present for both regions, and the second region translates some texts and falls back to
 * English for the rest. Further tests cover full wording per region, address texts, escapes,
 * failure wording and refused requests. The fixture's tests fetch strdata over HTTP and read
 * TEXTSTRING(n) fields, or read the server's TTextTable directly. One plain test builds TTextTable
 * objects to check its version, {BASE} substitution, fallback and parsing.
 */
#include "ServerFixture.h"

#include "params/TextTable.h"

#include <set>

using namespace kalvo_server;

namespace {

// Every display text number the terminal shows, from its captions, messages and prompts.
const std::set<int> TerminalTextNumbers = {
    1,   3,   4,   6,   8,   11,  13,  16,  17,  18,  21,  22,  23,  24,  27,  38,  40,  42,  45,  46,  47,
    50,  52,  53,  63,  64,  66,  71,  72,  73,  75,  79,  80,  81,  82,  85,  86,  87,  90,  92,  96,  97,
    102, 108, 116, 117, 120, 121, 123, 126, 129, 170, 173, 174, 175, 177, 178, 179, 180, 181, 182, 183, 184,
    187, 204, 209, 214, 216, 217, 218, 219, 220, 224, 225, 226, 227, 228, 229, 230, 231, 232, 234, 235, 237,
    238, 239, 240, 241, 242, 243, 244, 246, 247, 248, 249, 250, 252, 253, 254, 255, 256, 257, 260, 262, 263,
    264, 265, 266, 267, 268, 270, 271, 272, 273, 274, 275, 277, 278, 279, 280, 281, 289, 290, 292, 294, 295,
    296, 297, 298, 299, 300, 301, 302, 303, 304, 308, 321, 325, 330, 332, 335, 338, 340, 341, 342, 343, 344,
    345, 346, 347, 348, 349, 350, 351, 352, 356, 357, 358, 359, 360, 361, 362, 363, 371, 372, 373, 374, 375,
    376, 377, 378, 379, 383, 384, 385, 388, 389, 390, 391, 392, 393, 394, 395, 399, 400, 401, 402, 405, 406,
    407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 423, 424, 425, 426, 427, 428, 440, 450,
    451, 452, 453, 454, 455, 456, 457, 458, 459, 460, 461, 462, 463, 464, 465, 466, 467, 468, 469};

// Reads the field TEXTSTRING(n), the form in which strdata lists each text.
std::string Text(const TServerReply& r, int n) {
    return r.Value("TEXTSTRING(" + std::to_string(n) + ")");
}

} // namespace

// The display texts the terminal downloads.
class Texts : public TServerFixture {};

TEST_F(Texts, TextDownloadHasEveryNumberTheTerminalUses) {
    for (const int region : {1, 2}) {
        // type=1 and a regionid pick the table, and each region must carry a positive VERSION.
        const TServerReply r = Get(Url("strdata") + "?type=1&regionid=" + std::to_string(region));
        ASSERT_EQ(r.Status(), 0);
        EXPECT_GT(r.Int("VERSION"), 0);
        for (const int n : TerminalTextNumbers)
            EXPECT_FALSE(Text(r, n).empty()) << "region " << region << " text " << n;
    }
}

TEST_F(Texts, SecondRegionTranslatesSomeTextsAndKeepsTheRest) {
    const TServerReply en = Get(Url("strdata") + "?type=1&regionid=1");
    const TServerReply de = Get(Url("strdata") + "?type=1&regionid=2");
    int translated = 0;
    for (const int n : TerminalTextNumbers)
        translated += Text(en, n) != Text(de, n) ? 1 : 0;
    EXPECT_GE(translated, 5);
    EXPECT_EQ(Text(en, 325), Text(de, 325));
    EXPECT_NE(en.Int("VERSION"), de.Int("VERSION"));
    // A region without a table of its own reads the English one.
    EXPECT_EQ(Text(Get(Url("strdata") + "?type=1&regionid=9"), 52), Text(en, 52));
}

// A counter works in one language: a text its table lends from English shows the operator a mix.
TEST_F(Texts, EveryLanguageWordsEveryEnglishText) {
    const TTextTable& texts = Server->Texts();
    // More than one region is needed, so the loop below checks at least one table besides English.
    ASSERT_GT(texts.Regions().size(), 1u);
    for (const int region : texts.Regions())
        for (const auto& [n, english] : texts.Texts(TTextTable::EnglishRegion))
            EXPECT_TRUE(texts.Words(region, n))
                << "region " << region << " lacks text " << n << ": " << english;
}

TEST_F(Texts, AddressTextsPointAtThisServer) {
    const TServerReply r = Get(Url("strdata") + "?type=1&regionid=1");
    for (const int n : {268, 290, 325}) {
        const std::string address = Text(r, n);
        // rfind with position 0 matches only at the start, so this checks that the text begins
        // with the server's base URL followed by /web/.
        ASSERT_EQ(address.rfind(BaseUrl() + "/web/", 0), 0u) << n << ": " << address;
        const int status = Get(address.substr(BaseUrl().size())).HttpStatus;
        // Each address is fetched by its path; only 325 may answer 403 instead of 200.
        EXPECT_TRUE(status == 200 || (n == 325 && status == 403)) << address << " answered " << status;
    }
}

TEST_F(Texts, TextsUseOnlyTheKnownEscapes) {
    for (const int region : {1, 2}) {
        for (const auto& [n, text] : Server->Texts().Texts(region)) {
            EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << n;
            // After each backslash the search restarts two places on, past the escaped letter.
            // Each backslash must be followed by n, r or h; a trailing backslash or any other
            // letter fails.
            for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2))
                EXPECT_TRUE(at + 1 < text.size() &&
                            std::string("nrh").find(text[at + 1]) != std::string::npos)
                    << "text " << n << " has a backslash the terminal would drop";
        }
    }
    EXPECT_EQ(Server->Texts().Texts(1).at(1).find("Unable"), std::string::npos);
}

// Texts shown after a failure must be true whatever the failure was: after a lost reply the bet may
// exist (so the operator is sent to the ledger and never told it was not placed), and the logon
// failure text follows both a broken connection and a refused password.
TEST_F(Texts, FailureTextsHoldForEveryCauseTheyFollow) {
    struct TWording {
        int Region;
        int Number;
        std::string MustSay;    // empty: the caption of the ledger button (text 321)
        std::string MustNotSay; // empty: no wording ruled out
    };
    const TWording cases[] = {{1, 385, "", "not placed"},
                              {2, 385, "", "nicht platziert"},
                              {1, 13, "connection", ""},
                              {2, 13, "Verbindung", ""}};
    for (const TWording& c : cases) {
        const auto& texts = Server->Texts().Texts(c.Region);
        const std::string& text = texts.at(c.Number);
        // Text 385 must contain the ledger button's caption, text 321 of the same region, and must
        // not say the bet was not placed; text 13 must name the connection in each language.
        const std::string mustSay = c.MustSay.empty() ? texts.at(321) : c.MustSay;
        EXPECT_NE(text.find(mustSay), std::string::npos) << c.Region << "/" << c.Number << ": " << text;
        if (!c.MustNotSay.empty()) {
            EXPECT_EQ(text.find(c.MustNotSay), std::string::npos)
                << c.Region << "/" << c.Number << ": " << text;
        }
    }
}

TEST(TextTable, VersionFollowsContentAndAddress) {
    // The version depends on both content and base address: the same pair gives equal versions,
    // while changing one text or the address gives another.
    const TTextTable a("http://a", "1=Close\n2=Open\n");
    EXPECT_EQ(a.Version(1), TTextTable("http://a", "1=Close\n2=Open\n").Version(1));
    EXPECT_NE(a.Version(1), TTextTable("http://a", "1=Close\n2=Opened\n").Version(1));
    EXPECT_NE(a.Version(1), TTextTable("http://b", "1=Close\n2=Open\n").Version(1));
    EXPECT_EQ(TTextTable("http://x:1", "7={BASE}/web/main").Texts(1).at(7), "http://x:1/web/main");
    // The third argument gives region 2 its own wording for text 1 only. Text 2 falls back to the
    // English "Open", while Words reports it as not worded.
    const TTextTable partial("http://a", "1=Close\n2=Open\n", {{2, "1=Zu\n"}});
    EXPECT_EQ(partial.Regions(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(partial.Words(2, 1));
    EXPECT_FALSE(partial.Words(2, 2));
    EXPECT_EQ(partial.Texts(2).at(2), "Open");
    // Parse throws on a number given twice and on a key that is not a number.
    EXPECT_THROW(TTextTable::Parse("1=a\n1=b\n"), std::runtime_error);
    EXPECT_THROW(TTextTable::Parse("one=a\n"), std::runtime_error);
}

TEST_F(Texts, BadTextRequestsAreRefused) {
    // A missing or different type gives 1401, and a region that is not a number, even a quoted
    // SQL-like one, gives 1402.
    EXPECT_EQ(Get(Url("strdata")).ErrCode(), 1401);
    EXPECT_EQ(Get(Url("strdata") + "?type=2&regionid=1").ErrCode(), 1401);
    EXPECT_EQ(Get(Url("strdata") + "?type=1&regionid=abc").ErrCode(), 1402);
    EXPECT_EQ(Get(Url("strdata") + "?type=1&regionid='%20OR%201=1").ErrCode(), 1402);
    const TServerReply noRegion = Get(Url("strdata") + "?type=1");
    // With no regionid, region 1's table is sent, as their equal versions show.
    EXPECT_EQ(noRegion.Int("VERSION"), Get(Url("strdata") + "?type=1&regionid=1").Int("VERSION"));
}
