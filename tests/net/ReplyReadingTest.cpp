/*
 * Tests reading a reply as a list of key=value lines with TBaseStringList. Names are matched
 * without regard to case, the first line of a name wins, and indexed names such as ODDS_3_2 are
 * supported. Lookups must follow every change to the list, and values are kept as UTF-8 bytes
 * until read as text or numbers. It also tests TDFValueClass formatting of point decimals, and how
 * THttpConnectStatus reduces the status keys to a status, a code, a description and a verdict.
 */
#include "net/BaseStringList.h"
#include "net/DFValueClass.h"
#include "net/HttpConnectStatus.h"

#include "LocaleScope.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

constexpr auto Reply = &TBaseStringList::FromText;

} // namespace

TEST(BaseStringList, NamesIgnoreCaseAndTheFirstLineWins) {
    TBaseStringList r =
        Reply("Amount= 12.50 \r\nAMOUNT=99\nnoequals\n=orphan\r\nodds_3=1.5\rODDS_3_2=2.25\r\n");
    EXPECT_EQ(r.Count(), 6);
    // Values returns the value untrimmed, while Value trims it. The later AMOUNT=99 is never seen.
    EXPECT_EQ(r.Values("amount"), " 12.50 ");
    EXPECT_EQ(r.Value("AMOUNT"), "12.50");
    EXPECT_EQ(r.Value("ODDS", 3), "1.5");
    EXPECT_EQ(r.Value("Odds", 3, 2), "2.25");
    EXPECT_EQ(r.Value("missing"), "");
    // A line without = and a line with an empty name match no lookup.
    EXPECT_EQ(r.Value("noequals"), "");
    EXPECT_EQ(r.Value(""), "");
    // Line drops trailing blanks but keeps the blank after =.
    EXPECT_EQ(r.Line(0), "Amount= 12.50");
    EXPECT_EQ(r.Line(42), "");
}

TEST(BaseStringList, IndexedKeysAppendOnlyTheIndexesInUse) {
    // An index of 0 adds nothing, and a second index is only added after a non-zero first one.
    EXPECT_EQ(TBaseStringList::IndexedKey("ODDS", 0, 7), "ODDS");
    EXPECT_EQ(TBaseStringList::IndexedKey("ODDS", 3, 0), "ODDS_3");
    EXPECT_EQ(TBaseStringList::IndexedKey("ODDS", 3, 2), "ODDS_3_2");
    EXPECT_EQ(TBaseStringList::IndexedKey("ODDS", 12, 10), "ODDS_12_10");
}

TEST(BaseStringList, LookupsFollowEveryChangeOfTheList) {
    TBaseStringList r = Reply("A=1\nB=2\n");
    EXPECT_EQ(r.IntValue("B"), 2);
    // The inserted b=0 now comes first and wins; deleting it brings back B=2.
    r.Insert(0, "b=0");
    EXPECT_EQ(r.IntValue("B"), 0);
    r.Delete(0);
    EXPECT_EQ(r.IntValue("B"), 2);
    r.Add("C=3");
    r.Add("c=4");
    EXPECT_EQ(r.IntValue("C"), 3);
    // SetValues rewrites the existing line with the name as given. Setting an empty value removes
    // the line altogether.
    r.SetValues("a", "9");
    EXPECT_EQ(r.Strings(0), "a=9");
    r.SetValues("A", "");
    EXPECT_EQ(r.IndexOfName("A"), -1);
    r.SetStrings(0, "Z=26");
    EXPECT_EQ(r.IntValue("z"), 26);
    r.Clear();
    EXPECT_EQ(r.Value("Z"), "");
}

TEST(BaseStringList, RecordKeysFindTheirFirstLineWhateverTheirNumbers) {
    TBaseStringList r = Reply("K_1=a\nK_01=b\nk_1=c\nK_900000=d\nK_2=e\nK_900000=f\nK=g\nK_1_2=h\n"
                              "K_0=i\nK_999999999=j\nK_1234567890=k\n\u00c4_3=l\n_4=m\nK_=n\n");
    EXPECT_EQ(r.Value("K", 1), "a");
    // K_01 is its own name, not a second spelling of K_1, so only Values with that exact name
    // finds it.
    EXPECT_EQ(r.Values("K_01"), "b");
    EXPECT_EQ(r.Value("K", 900000), "d");
    EXPECT_EQ(r.Value("K", 2), "e");
    EXPECT_EQ(r.Value("K"), "g");
    EXPECT_EQ(r.Value("K", 1, 2), "h");
    EXPECT_EQ(r.Values("K_0"), "i");
    EXPECT_EQ(r.Value("K", 999999999), "j");
    EXPECT_EQ(r.Values("k_1234567890"), "k");
    // A name made of a non-ASCII letter and an index matches its lower-case form.
    EXPECT_EQ(r.Value("\u00e4", 3), "l");
    EXPECT_EQ(r.Values("_4"), "m");
    EXPECT_EQ(r.Values("K_"), "n");
    // K_3 was never given and a negative index matches nothing.
    EXPECT_EQ(r.Value("K", 3), "");
    EXPECT_EQ(r.Value("K", -1), "");
    // A far-off number first, then the array grows past it: the first line still wins.
    TBaseStringList grown;
    grown.Add("N_100=first");
    for (int n = 0; n < 200; ++n)
        grown.Add(QStringLiteral("N_%1=%2").arg(n).arg(n));
    // N_100 was added before the array grew past 100, yet it stays the first line for that key.
    // Deleting it exposes the later N_100.
    EXPECT_EQ(grown.Value("N", 100), "first");
    EXPECT_EQ(grown.Value("N", 150), "150");
    grown.Delete(0);
    EXPECT_EQ(grown.Value("N", 100), "100");
}

TEST(BaseStringList, NumbersReadToleratingBadInput) {
    // Trailing letters, a number too large for int, an empty value and two decimal points all read
    // as 0.
    TBaseStringList r = Reply("I=42\nN=-7\nX=4x\nBIG=99999999999\nF=1.25\nBAD=1.2.3\nE=\n");
    EXPECT_EQ(r.IntValue("I"), 42);
    EXPECT_EQ(r.IntValue("N"), -7);
    EXPECT_EQ(r.IntValue("X"), 0);
    EXPECT_EQ(r.IntValue("BIG"), 0);
    EXPECT_EQ(r.IntValue("E"), 0);
    EXPECT_DOUBLE_EQ(r.FloatValue("F"), 1.25);
    EXPECT_DOUBLE_EQ(r.FloatValue("BAD"), 0.0);
    EXPECT_DOUBLE_EQ(r.FloatValue("absent"), 0.0);
}

TEST(BaseStringList, PointDecimalsReadTheSameUnderACommaLocale) {
    TLocaleScope german(QLocale::German);
    // Under a comma locale both the point and the comma read as the decimal mark. Two marks of
    // either kind, or one of each, make the value 0.
    TBaseStringList r = Reply("P=4.11\nC=4,11\nTWO=1.2.3\nMIX=1,2.3\n");
    EXPECT_DOUBLE_EQ(r.FloatValue("P"), 4.11);
    EXPECT_DOUBLE_EQ(r.FloatValue("C"), 4.11);
    EXPECT_DOUBLE_EQ(r.FloatValue("TWO"), 0.0);
    EXPECT_DOUBLE_EQ(r.FloatValue("MIX"), 0.0);
}

TEST(BaseStringList, TextRoundTripsWithCrLf) {
    TBaseStringList r = Reply("A=1\n\nB=2");
    EXPECT_EQ(r.Count(), 3);
    // Text joins lines with CR LF and ends the last line with one, so an input missing the final
    // break gains it.
    EXPECT_EQ(r.Text(), "A=1\r\n\r\nB=2\r\n");
    EXPECT_EQ(Reply("").Count(), 0);
    // Empty text has no lines, while a lone line break is one empty line.
    EXPECT_EQ(Reply("\r\n").Count(), 1);
}

// A reply is kept as the UTF-8 bytes it came in: values are cut out of them, trimmed of blanks as text
// is (those of several bytes too) and become text only when asked for.
TEST(BaseStringList, ValuesOfSeveralByteCharactersReadAsText) {
    struct TCase {
        const char* Value;   // the bytes after "V="
        const char* Trimmed; // the bytes Utf8Value gives
        double Number;
    };
    // Blanks of several bytes are trimmed from both ends. A letter of several bytes and a
    // character cut off partway are kept as bytes, and only the trimmed bytes that form a number
    // read as one.
    const TCase cases[] = {
        {"M\xC3\xBCller \xE2\x82\xAC 5", "M\xC3\xBCller \xE2\x82\xAC 5", 0.0},
        {"\xC2\xA0 2.50\xE3\x80\x80", "2.50", 2.5},                  // no-break and ideographic blanks
        {"2.50\xC3\xA9", "2.50\xC3\xA9", 0.0},                         // a letter of two bytes last
        {"\xE2\x80\x83", "", 0.0},                                      // nothing but an em space
        {"\xC3\xA9\xE2\x82", "\xC3\xA9\xE2\x82", 0.0},             // cut off inside a character
        {" \xE2\x80\x8A-7.5\xE2\x80\xAF ", "-7.5", -7.5},
    };
    for (const TCase& c : cases) {
        const TBaseStringList r = TBaseStringList::FromUtf8(QByteArray("A=1\r\nV=") + c.Value + "\r\nB=2");
        SCOPED_TRACE(c.Value);
        const QUtf8StringView value = r.Utf8Value("v");
        EXPECT_EQ(QByteArray(value.data(), value.size()), QByteArray(c.Trimmed));
        EXPECT_EQ(r.Value("V"), QString::fromUtf8(c.Trimmed));
        EXPECT_DOUBLE_EQ(r.FloatValue("V"), c.Number);
        // Values gives back the untrimmed bytes as text.
        EXPECT_EQ(r.Values("V"), QString::fromUtf8(c.Value));
        // The line after V must still read, so a value of odd bytes does not disturb its
        // neighbours.
        EXPECT_EQ(r.IntValue("B"), 2);
    }
}

TEST(DFValueClass, ShowsPointDecimalsPaddedToWidth) {
    TLocaleScope german(QLocale::German);
    TDFValueClass v;
    // The default prints 0.00 with a point, even under the German locale set above.
    EXPECT_EQ(v.AsText(), "0.00");
    v.SetValue(4.11);
    EXPECT_EQ(v.AsText(), "4.11");
    // Format pads on the left to the given width, giving ten characters here. A width too small,
    // as with -1234.50 below, does not cut the number.
    EXPECT_EQ(v.Format(10, 2), "      4.11");
    EXPECT_EQ(TDFValueClass(3.5, 8, 3).AsText(), "   3.500");
    EXPECT_EQ(TDFValueClass(-1234.5, 3, 2).AsText(), "-1234.50");
    v.SetFromText("12,5");
    EXPECT_DOUBLE_EQ(v.GetValue(), 12.5);
    v.SetFromText("rubbish");
    EXPECT_DOUBLE_EQ(v.GetValue(), 0.0);
    EXPECT_FALSE(v.IsGreaterThan(0.0));
}

TEST(DFValueClass, RoundsHalfCentsAwayFromZeroAsWritten) {
    // 2.675 and 1.005 are stored as doubles just below the half, yet must round up as they are
    // written in decimal.
    EXPECT_EQ(TDFValueClass(2.675, 3, 2).AsText(), "2.68");
    EXPECT_EQ(TDFValueClass(1.005, 3, 2).AsText(), "1.01");
    EXPECT_EQ(TDFValueClass(-2.675, 3, 2).AsText(), "-2.68");
    EXPECT_EQ(TDFValueClass(0.125, 3, 2).AsText(), "0.13");
    // With no decimals, 2.5 rounds away from zero to 3.
    EXPECT_EQ(TDFValueClass(2.5, 1, 0).AsText(), "3");
}

TEST(DFValueClass, ScalingKeepsZeroPositive) {
    TDFValueClass tax(0.0, 10, 2);
    tax.ScaleIfNonZero(-1);
    // Scaling zero by -1 must not print -0.00.
    EXPECT_EQ(tax.AsText(), "      0.00");
    tax.SetValue(1.2);
    tax.ScaleIfNonZero(-1);
    EXPECT_EQ(tax.AsText(), "     -1.20");
    EXPECT_EQ(TDFValueClass(-0.0, 3, 2).AsText(), "0.00");
    // Negative zero and a negative value that rounds to zero both print without a minus sign.
    EXPECT_EQ(TDFValueClass(-0.001, 3, 2).AsText(), "0.00");
}

// Expected results for one reply: Status, StatusCode, StatusDescription, ErrorCode and IsGood, in
// that order.
struct TStatusCase {
    const char* Name;
    const char* Reply;
    int Status;
    int Code;
    const char* Description;
    int ErrCode;
    bool Good;
};

void PrintTo(const TStatusCase& c, std::ostream* os) {
    *os << c.Reply;
}

class StatusBlock : public ::testing::TestWithParam<TStatusCase> {};

TEST_P(StatusBlock, ReadsAndReducesTheStatusKeys) {
    const TStatusCase& c = GetParam();
    THttpConnectStatus s;
    s.ReadFrom(Reply(QString::fromLatin1(c.Reply)));
    EXPECT_EQ(s.Status(), c.Status);
    EXPECT_EQ(s.StatusCode(), c.Code);
    EXPECT_EQ(s.StatusDescription(), QString::fromLatin1(c.Description));
    EXPECT_EQ(s.ErrorCode(), c.ErrCode);
    EXPECT_EQ(s.IsGood(), c.Good);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, StatusBlock,
    ::testing::Values(TStatusCase{"StatusAndErrorCodeZeroIsGood", "ERRCODE=0\r\nSTATUS=0\r\nSTATUS_DESC=fine",
                                  0, 0, "fine", 0, true},
                      TStatusCase{"NoStatusIsAnEmptyTransaction", "ERRCODE=5\r\n", 101, 1108,
                                  "TRANS_STATUS_EMPTY", 5, false},
                      TStatusCase{"EmptyStatusIsAnEmptyTransaction", "STATUS=\r\n", 101, 1108,
                                  "TRANS_STATUS_EMPTY", 114, false},
                      TStatusCase{"AWordForAStatusIsUndefined", "STATUS=OK\r\nSTATUS_DESC=x", 999999, 1108,
                                  "WEB_UNDEFINED", 114, false},
                      TStatusCase{"KeysIgnoreCaseAndABadErrorCodeIsNotGood", "status=103\r\nERRCODE=abc", 103,
                                  103, "", 114, false},
                      TStatusCase{"StatusZeroWithoutAnErrorCodeIsNotGood", "STATUS=0\r\nEXCEPTNUM=5", 0, 0,
                                  "", 114, false},
                      TStatusCase{"AnotherStatusKeepsItsNumber", "STATUS=7", 7, 1108, "", 114, false},
                      TStatusCase{"HtmlIsAnEmptyTransaction", "<html>garbage</html>", 101, 1108,
                                  "TRANS_STATUS_EMPTY", 114, false}),
    [](const ::testing::TestParamInfo<TStatusCase>& info) { return std::string(info.param.Name); });

TEST(StatusBlock, KeepsTheServerTextsAndResets) {
    THttpConnectStatus s;
    s.ReadFrom(Reply(
        "STATUS=0\nERRMSG= Stake too low \nEXCEPTNUM=3\nEXCEPTNUMLOW=4\nEXCEPTNUMHIGH=x\nEXCEPTMSG=boom"));
    // ERRMSG is trimmed, and the unreadable EXCEPTNUMHIGH reads as 0.
    EXPECT_EQ(s.ErrorMessage(), "Stake too low");
    EXPECT_EQ(s.ExceptNum(), 3);
    EXPECT_EQ(s.ExceptNumLow(), 4);
    EXPECT_EQ(s.ExceptNumHigh(), 0);
    EXPECT_EQ(s.ExceptMessage(), "boom");
    // A transport failure sets both status and code to 1108 and stores the exception number.
    s.SetTransportFailure(201, "refused");
    EXPECT_EQ(s.Status(), 1108);
    EXPECT_EQ(s.StatusCode(), 1108);
    EXPECT_EQ(s.ExceptNum(), 201);
    // Reset returns the block to its good, empty state.
    s.Reset();
    EXPECT_EQ(s.Status(), 0);
    EXPECT_EQ(s.ErrorCode(), 0);
    EXPECT_TRUE(s.ErrorMessage().isEmpty());
    EXPECT_TRUE(s.IsGood());
}
