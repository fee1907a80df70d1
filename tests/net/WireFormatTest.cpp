// Every request the terminal sends, driven through the code that builds it against a recording
// server and compared with what a server built to the terminal's description expects: method, path,
// the query pairs in order and the body pairs in order, value formats included. A value written
// "~regex" must match the whole regular expression (random numbers, today's dates).
#include "GlobalsFixture.h"
#include "KeyInput.h"
#include "accounts/ACPayout.h"
#include "accounts/ACReport.h"
#include "accounts/EnterDeposit.h"
#include "accounts/IntTeleCodes.h"
#include "accounts/OpenClientAC.h"
#include "betting/BetSlip400.h"
#include "betting/PayoutBetWin.h"
#include "betting/ZephynBet.h"
#include "fixtures/EventNumbers.h"
#include "fixtures/FixtureSelectExtras.h"
#include "fixtures/OfferCodeTypesContainer.h"
#include "fixtures/ScrollPanel.h"
#include "fixtures/SelectFixtures.h"
#include "net/HttpBaseConnection.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "print/SelPrintFixtures.h"
#include "settings/AppTextStrings.h"
#include "settings/ParamBaseClass.h"
#include "settings/RegistryTermApp.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int TerminalId = 42, LoginId = 77, SessionId = 5;

const TPairs Data1 = {{"data1", "42"}};
const TPairs SessionPair = {{"loginid", "77"}, {"sessionid", "5"}};

TPairs operator+(TPairs left, const TPairs& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

const std::string Ok = "STATUS=0\r\nERRCODE=0\r\n";
const std::string PrintSets = Ok + "ITEM_COUNT=2\r\nLIGANUM_1=11\r\nLIGANAME_1=Premier\r\nFIXNUM_1=1\r\n"
                                   "EVENT_TYPE_1=1\r\nLIGANUM_2=21\r\nLIGANAME_2=Outrights\r\nFIXNUM_2=1\r\n"
                                   "EVENT_TYPE_2=2\r\n";
const std::string PrintOdds = Ok + "ITEM_COUNT=1\r\nEVENTCODE_1=2001\r\nFIXNAME_1=A v B\r\nODDS1_1=1.5\r\n"
                                   "ODDSX_1=3.2\r\nODDS2_1=4.75\r\nMIN_ACC_1=1\r\nKICKOFFVAL_1=46367.5\r\n"
                                   "CS_EVID_1=5001\r\nHF_EVID_1=7001\r\n";

class TWireFixture;

struct TWireCase {
    const char* Name;
    const char* UrlKey;
    // Canned replies by URL key besides the default good, empty one.
    std::map<std::string, std::string> Replies;
    std::function<void(TWireFixture&)> Send;
    std::string Method;
    TPairs Query;
    TPairs Body;
};

void PrintTo(const TWireCase& c, std::ostream* os) {
    *os << c.Name;
}

class TWireFixture : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        FakeLogon(TerminalId, LoginId, SessionId);
        TermSettings().SetSelectedCodes(QString());
    }

public:
    std::string Path(const char* key) const { return QUrl(Url(key)).path().toStdString(); }
    QString Address(const char* key) const { return Url(key); }
};

class WireFormat : public TWireFixture, public ::testing::WithParamInterface<TWireCase> {};
class WireEncoding : public TWireFixture {};

// The pairs match when names are equal in order and each value is equal or matches its "~regex".
::testing::AssertionResult PairsMatch(const TPairs& expected, const TPairs& actual) {
    bool same = expected.size() == actual.size();
    for (size_t i = 0; same && i < expected.size(); ++i) {
        const auto& [name, value] = expected[i];
        same = name == actual[i].first;
        if (same && value.rfind('~', 0) == 0)
            same = QRegularExpression(QRegularExpression::anchoredPattern(QString::fromStdString(value.substr(1))))
                       .match(QString::fromStdString(actual[i].second))
                       .hasMatch();
        else if (same)
            same = value == actual[i].second;
    }
    if (same)
        return ::testing::AssertionSuccess();
    std::string text;
    for (const auto& [n, v] : actual)
        text += n + "=" + v + " | ";
    return ::testing::AssertionFailure() << "sent: " << text;
}

TEST_P(WireFormat, RequestIsSentAsTheDescriptionStatesIt) {
    const TWireCase& c = GetParam();
    for (const auto& [key, body] : c.Replies)
        Server->Reply(Path(key.c_str()), body);
    if (!c.Replies.count(c.UrlKey))
        Server->Reply(Path(c.UrlKey), Ok + "ITEM_COUNT=0\r\n");
    c.Send(*this);
    const std::string path = Path(c.UrlKey);
    std::vector<TRecordedRequest> sent;
    for (const TRecordedRequest& r : Server->Requests())
        if (r.Path == path)
            sent.push_back(r);
    ASSERT_FALSE(sent.empty()) << "nothing was sent to " << path;
    const TRecordedRequest& r = sent.back();
    EXPECT_EQ(r.Method, c.Method);
    EXPECT_TRUE(PairsMatch(c.Query, r.QueryPairs)) << "query";
    EXPECT_TRUE(PairsMatch(c.Body, r.FormPairs)) << "body";
}

TBasePanel& SetRow(TF_SelPrintFixtures& form, int i) {
    return *form.SetList()->Row(i);
}

const TWireCase Cases[] = {
    // Logon: the URL unchanged, no data1 and no session pair. Our terminal's own user agent and TLS 1.2
    // or newer stand where the description has its HTTP client's defaults.
    {"Logon", "LOGIN", {},
     [](TWireFixture& t) { Connection().Logon(t.Address("LOGIN"), "op & co", QString::fromUtf8("p\u00e4 ss="), false); },
     "POST", {},
     {{"username", "op & co"}, {"password", "p\u00e4 ss="}, {"SessionID", "~\\d{9}"}, {"CKey", "~\\d{9}"},
      {"SKey", "~\\d{9}"}, {"AppVersion", "~\\d+\\.\\d\\d"}, {"ForceLogin", "0"}}},
    {"Logout", "LOGOUT", {}, [](TWireFixture& t) { Connection().Logout(t.Address("LOGOUT"), LoginId); }, "POST",
     Data1, SessionPair + TPairs{{"logoutlogid", "77"}}},
    {"DisplayTexts", "STRDATA", {}, [](TWireFixture&) { Texts().Download(std::nullopt, 3); }, "GET",
     {{"type", "1"}, {"regionid", "3"}}, {}},
    {"TerminalParameters", "TERMPARAMS", {}, [](TWireFixture&) { TParamBaseClass().DownloadAndStore(); }, "POST",
     Data1, SessionPair},
    // The country list asks with an empty extra query, which leaves the address at data1.
    {"CountryCodes", "INTTELCODES", {},
     [](TWireFixture& t) {
         QStringList entries;
         LoadIntTelCodes(Connection(), entries, t.Address("INTTELCODES"), true);
     },
     "POST", Data1, SessionPair},
    {"AlphaCodes", "ALPHACODELISTURL", {}, [](TWireFixture&) { TOfferCodeTypesContainer().LoadAlphaCodes(); },
     "POST", Data1, SessionPair},
    {"CouponFixtureSets", "LEAGUEURL", {},
     [](TWireFixture&) {
         TF_SelectFixtures form;
         form.show();
     },
     "POST", Data1, SessionPair},
    {"EventByNumber", "EVENTLISTURL", {},
     [](TWireFixture&) {
         TF_EventNumbers form;
         form.show();
         form.activateWindow();
         QTest::qWaitForWindowActive(&form);
         TypeText(QApplication::focusWidget(), "0123");
         TypeKey(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
     },
     "POST", Data1, SessionPair + TPairs{{"evcode", "0123"}}},
    {"PrebetCode", "PREBETEVENTLISTURL", {},
     [](TWireFixture&) {
         TF_EventNumbers form;
         form.show();
         form.edPreBetCode->setText("K7MX3P");
         form.LoadPrebet();
     },
     "POST", Data1, SessionPair + TPairs{{"code", "K7MX3P"}}},
    {"WinningBet", "GETWIN", {},
     [](TWireFixture&) {
         TF_PayoutBetWin form(nullptr);
         form.show();
         TypeText(form.edReceiptNo, "9001");
         TypeKey(form.edReceiptNo, Qt::Key_Return, QStringLiteral("\r"));
     },
     "POST", Data1, SessionPair + TPairs{{"Type", "1"}, {"RECEIPT", "9001"}}},
    {"WinPayout", "INSPAY",
     {{"GETWIN", Ok + "BETID=41\r\nAMOUNT=25.00\r\nPAYSTATUS=0\r\n"}},
     [](TWireFixture&) {
         TF_PayoutBetWin form(nullptr);
         form.show();
         TypeText(form.edReceiptNo, "9001");
         TypeKey(form.edReceiptNo, Qt::Key_Return, QStringLiteral("\r"));
         form.PayoutButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"Type", "2"}, {"RECEIPT", "9001"}}},
    {"GeneratedBetAmounts", "GETCGBPARAMS", {{"GETCGBPARAMS", Ok + "SCOUNT=0\r\nPCOUNT=0\r\n"}},
     [](TWireFixture&) {
         TF_ZephynBet form;
         form.LoadParameters();
     },
     "POST", Data1, SessionPair},
    {"PayoutParameters", "PAYOUTPARAMS", {},
     [](TWireFixture&) {
         TF_ACPayout form;
         form.show();
     },
     "POST", Data1, SessionPair},
    {"PayoutRequestCode", "REQUESTPAYOUT", {{"PAYOUTPARAMS", "STATUS=0\r\nITEM_COUNT=2\r\nMIN_COMMENT_LEN=10\r\nRECEIPTCODE_LEN=6\r\n"}},
     [](TWireFixture&) {
         TF_ACPayout form;
         form.show();
         TypeText(form.edReqCode, "ABCDEFGH");
         form.ReqCodeButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"rcode", "ABCDEFGH"}}},
    // The forced payout's pairs ride in the address; each value is encoded on its own, so a reason
    // holding "&", "=", blanks or umlauts stays one value.
    {"ForcedPayout", "EFFECTPAYOUT", {},
     [](TWireFixture&) {
         TF_ForcePayout form(QString::fromUtf8("Lost & found = M\u00fcller\r\n"), "W-31");
         form.btnOkClick();
     },
     "POST",
     Data1 + TPairs{{"rcode", "0000"}, {"forc", "1"}, {"comment", "Lost & found = M\u00fcller\r\n"}, {"wid", "W-31"}},
     SessionPair},
    {"AccountReport", "GETREPORT", {},
     [](TWireFixture&) {
         TF_GetACReport form;
         form.show();
         form.OkButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"STARTDATE", "~\\d{4}-\\d\\d-\\d\\d"}, {"ENDDATE", "~\\d{4}-\\d\\d-\\d\\d"}}},
    {"FurtherOffers", "LLGROUPEVENTSURL", {},
     [](TWireFixture&) {
         TBetSlip400 slip;
         TF_FixtureSelectExtras form(nullptr, 500, slip);
         form.show();
     },
     "POST", Data1, SessionPair + TPairs{{"evid", "500"}, {"oddstype", "1"}}},
    // Refused, so that no receipt is printed; the request is the same.
    {"OpenAccount", "OPENAC", {{"OPENAC", "STATUS=0\r\nERRCODE=5\r\nERRMSG=No\r\n"}},
     [](TWireFixture&) {
         TF_OpenClientAC form(nullptr);
         form.show();
         TypeText(form.edUserName, "walker");
         form.OkButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"data2", ""}, {"data3", "walker"}, {"data4", ""}}},
    {"Deposit", "PLACEDEPOSIT", {{"PLACEDEPOSIT", "STATUS=0\r\nERRCODE=5\r\nERRMSG=No\r\n"}},
     [](TWireFixture&) {
         TF_EnterDeposit form(nullptr);
         form.show();
         TypeText(form.edCustID, "ac9");
         TypeText(form.edAmount, "7");
         form.OkButton()->Click();
     },
     "POST", Data1,
     SessionPair + TPairs{{"BET_TYPE", "40000"}, {"DAC", "AC9"}, {"AMOUNT", "7"}, {"RND", "~\\d{1,9}"}}},
    // The print dialog: its own pairs after data1, the body the session pair alone.
    {"PrintFixtureSets", "LEAGUEURL", {{"LEAGUEURL", PrintSets}},
     [](TWireFixture&) {
         TF_SelPrintFixtures form(nullptr);
         form.show();
     },
     "POST", Data1 + TPairs{{"prn", "1"}}, SessionPair},
    {"PrintOddsList", "LLPRNURL", {{"LEAGUEURL", PrintSets}},
     [](TWireFixture&) {
         TermSettings().SetSelectedCodes("X,DC");
         TF_SelPrintFixtures form(nullptr);
         form.show();
         form.ChooseSet(SetRow(form, 0));
     },
     "POST", Data1 + TPairs{{"oddstype", "1"}, {"cat", "11"}, {"ot", "X,DC"}}, SessionPair},
    {"PrintTwoUpList", "SPALLURL", {{"LEAGUEURL", PrintSets}},
     [](TWireFixture&) {
         TermSettings().SetOddsType(2);
         TF_SelPrintFixtures form(nullptr);
         form.show();
         form.ChooseSet(SetRow(form, 1));
     },
     "POST", Data1 + TPairs{{"ot", "2"}, {"cat", "21"}}, SessionPair},
    // On purpose a session request like the coupon's, where the description has a GET with
    // "bt=3&cat=%d&evid=%d": prices are answered to a live session only.
    {"PrintCorrectScore", "CSURL", {{"LEAGUEURL", PrintSets}, {"LLPRNURL", PrintOdds}},
     [](TWireFixture&) {
         TF_SelPrintFixtures form(nullptr);
         form.show();
         form.ChooseSet(SetRow(form, 0));
         form.sgFixtures->setCurrentCell(1, 0);
         form.CorrectScore1->trigger();
     },
     "POST", Data1, SessionPair + TPairs{{"bt", "3"}, {"cat", "11"}, {"evid", "5001"}}},
};

INSTANTIATE_TEST_SUITE_P(EveryRequest, WireFormat, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The address carries the query exactly as a form would encode it: a comma, "&", "=", a blank and
// an umlaut are percent-escaped, so a server splitting the raw text at "&" still finds each pair.
TEST_F(WireEncoding, QueryValuesArePercentEncodedOneByOne) {
    Server->Reply(Path("EFFECTPAYOUT"), Ok);
    TF_ForcePayout form(QString::fromUtf8("a&b=c d\u00fc,"), "W 1");
    form.btnOkClick();
    EXPECT_EQ(Server->LastRequest().Query, "data1=42&rcode=0000&forc=1&comment=a%26b%3Dc%20d%C3%BC%2C&wid=W%201");
}

} // namespace
