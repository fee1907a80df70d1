// Every request the terminal sends, driven through the code that builds it against a recording
// server and compared with what server/PROTOCOL.md promises any betting server: method, path, the
// query pairs in order and the body pairs in order, value formats included. A value written "~regex"
// must match the whole regular expression (random numbers, check numbers, today's dates).
#include "CanvasProxy.h"
#include "GlobalsFixture.h"
#include "KeyInput.h"
#include "accounts/ACPayout.h"
#include "accounts/ACReport.h"
#include "accounts/EnterDeposit.h"
#include "accounts/OpenClientAC.h"
#include "app/Kalvo400Main.h"
#include "betting/Authorise.h"
#include "betting/MatchDisplay.h"
#include "betting/PayoutBetWin.h"
#include "betting/PlaceBet.h"
#include "betting/ZephynBet.h"
#include "coupon/CSHFDisplay.h"
#include "coupon/EventNumbers.h"
#include "coupon/FixSelectBox.h"
#include "coupon/FixtureEventList.h"
#include "coupon/FixtureRowView.h"
#include "coupon/FixtureSelectExtras.h"
#include "coupon/OfferCodeTypesContainer.h"
#include "coupon/OfferTypeSelection.h"
#include "coupon/ScrollPanel.h"
#include "coupon/SelectFixtures.h"
#include "fixturelist/SelPrintFixtures.h"
#include "logon/LogonHttps.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "phone/IntTeleCodes.h"
#include "platform/Globals.h"
#include "platform/RecordingCanvas.h"
#include "platform/TerminalButton.h"
#include "receipts/SelectReceiptType.h"
#include "settings/AppTextStrings.h"
#include "settings/ParamBaseClass.h"
#include "settings/RegistryTermApp.h"
#include "slip/BetEvent400.h"
#include "slip/BetSlip400.h"
#include "slip/UBBetData.h"

#include <QAction>
#include <QLabel>
#include <QComboBox>
#include <QApplication>
#include <QTest>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The expected pairs spell these numbers out as text: data1 "42" is TerminalId, loginid "77" is
// LoginId and sessionid "5" is SessionId. Changing one here means changing those strings too.
constexpr int TerminalId = 42, LoginId = 77, SessionId = 5;

const TPairs Data1 = {{"data1", "42"}};
const TPairs SessionPair = {{"loginid", "77"}, {"sessionid", "5"}};

// Takes the left list by value and appends the right one behind it, so both constants stay
// unchanged and order is kept: SessionPair + {{"cat", "11"}} gives loginid, sessionid, cat.
TPairs operator+(TPairs left, const TPairs& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Status and error code both zero, the prefix of every canned good reply; each key=value line ends
// in CRLF.
const std::string Ok = "STATUS=0\r\nERRCODE=0\r\n";
// Two fixture sets numbered _1 and _2: row 0 is league 11 with event type 1 and row 1 is league 21
// with event type 2. That is why cases choosing row 0 expect cat 11 and cases choosing row 1
// expect cat 21.
const std::string PrintSets = Ok + "ITEM_COUNT=2\r\nLIGANUM_1=11\r\nLIGANAME_1=Premier\r\nFIXNUM_1=1\r\n"
                                   "EVENT_TYPE_1=1\r\nLIGANUM_2=21\r\nLIGANAME_2=Outrights\r\nFIXNUM_2=1\r\n"
                                   "EVENT_TYPE_2=2\r\n";
// One printable fixture. Its CS_EVID 5001 and HF_EVID 7001 are the evid values that
// PrintCorrectScore and PrintHalfFull expect to be sent.
const std::string PrintOdds = Ok + "ITEM_COUNT=1\r\nEVENTCODE_1=2001\r\nFIXNAME_1=A v B\r\nODDS1_1=1.5\r\n"
                                   "ODDSX_1=3.2\r\nODDS2_1=4.75\r\nMIN_ACC_1=1\r\nKICKOFFVAL_1=46367.5\r\n"
                                   "CS_EVID_1=5001\r\nHF_EVID_1=7001\r\n";

// Declared ahead so that TWireCase's Send can take the fixture by reference before the class is
// defined.
class TWireFixture;

// One request under test. Name names the test instance, UrlKey picks the address whose recorded
// requests are checked, and Method, Query and Body are the expectations compared with the last of
// them.
struct TWireCase {
    const char* Name;
    const char* UrlKey;
    // Canned replies by URL key besides the default good, empty one.
    std::map<std::string, std::string> Replies;
    // Drives the terminal code that builds the request; it runs after the replies are installed.
    std::function<void(TWireFixture&)> Send;
    std::string Method;
    // Query is compared with the pairs in the address and Body with the form pairs, each in order,
    // with "~regex" values allowed.
    TPairs Query;
    TPairs Body;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const TWireCase& c, std::ostream* os) {
    *os << c.Name;
}

class TWireFixture : public TGlobalsFixture {
protected:
    // The base setup runs first, then the fake logon gives every request the constants above. The
    // selected offer codes are then cleared, so only a case that sets them sends an "ot" list of
    // codes.
    void SetUp() override {
        TGlobalsFixture::SetUp();
        FakeLogon(TerminalId, LoginId, SessionId);
        TermSettings().SetSelectedCodes(QString());
    }

public:
    // Only the path part of the resolved URL is used, because replies are installed and recorded
    // requests are looked up by path.
    std::string Path(const char* key) const { return QUrl(Url(key)).path().toStdString(); }
    // The full address, for calls that take the URL themselves, such as Logon and LoadIntTelCodes.
    QString Address(const char* key) const { return Url(key); }
    // These accessors let the free helper functions and case lambdas, which are not members, reach
    // the fixture's server, recorder and text store.
    TFakeServer& Fake() { return *Server; }
    TDialogRecorder& Recorded() { return *Recorder; }
    static void StoreShownTexts(const std::map<int, QString>& texts) { StoreTexts(texts); }
};

// WireFormat runs once per TWireCase; WireEncoding is a single plain test on the same fixture.
class WireFormat : public TWireFixture, public ::testing::WithParamInterface<TWireCase> {};
class WireEncoding : public TWireFixture {};

// The pairs match when names are equal in order and each value is equal or matches its "~regex".
::testing::AssertionResult PairsMatch(const TPairs& expected, const TPairs& actual) {
    // A length difference fails at once, without comparing any element.
    bool same = expected.size() == actual.size();
    for (size_t i = 0; same && i < expected.size(); ++i) {
        const auto& [name, value] = expected[i];
        same = name == actual[i].first;
        // rfind with position 0 tests only for a "~" prefix. anchoredPattern makes the rest match
        // the whole value, so "~\\d{9}" accepts "123456789" but rejects "1234567890".
        if (same && value.rfind('~', 0) == 0)
            same = QRegularExpression(QRegularExpression::anchoredPattern(QString::fromStdString(value.substr(1))))
                       .match(QString::fromStdString(actual[i].second))
                       .hasMatch();
        else if (same)
            same = value == actual[i].second;
    }
    if (same)
        return ::testing::AssertionSuccess();
    // On failure only the pairs actually sent are listed, for example "loginid=77 | sessionid=5 |
    // ", and the expected ones are left to the case table.
    std::string text;
    for (const auto& [n, v] : actual)
        text += n + "=" + v + " | ";
    return ::testing::AssertionFailure() << "sent: " << text;
}

TEST_P(WireFormat, RequestIsSentAsPromised) {
    const TWireCase& c = GetParam();
    // The case's own replies go in first; any URL it names then answers with that body instead of
    // the default.
    for (const auto& [key, body] : c.Replies)
        Server->Reply(Path(key.c_str()), body);
    // Unless the case supplies one, the checked URL gets a good, empty reply: status 0 and
    // ITEM_COUNT=0.
    if (!c.Replies.count(c.UrlKey))
        Server->Reply(Path(c.UrlKey), Ok + "ITEM_COUNT=0\r\n");
    // Taken first: the main window releases the URL list when it closes.
    const std::string path = Path(c.UrlKey);
    c.Send(*this);
    // Every request to the path is collected, but only the last is checked. Some drivers send more
    // than one, such as the authorisation request followed by its poll, or SPURL for events and
    // then competitors.
    const std::vector<TRecordedRequest> sent = Server->RequestsTo(path);
    ASSERT_FALSE(sent.empty()) << "nothing was sent to " << path;
    const TRecordedRequest& r = sent.back();
    // The method, query and body are checked independently, so one failure still reports the other
    // two.
    EXPECT_EQ(r.Method, c.Method);
    EXPECT_TRUE(PairsMatch(c.Query, r.QueryPairs)) << "query";
    EXPECT_TRUE(PairsMatch(c.Body, r.FormPairs)) << "body";
}

// The panel of set row i in the print dialog, in the form ChooseSet takes.
TBasePanel& SetRow(TF_SelPrintFixtures& form, int i) {
    return *form.SetList()->Row(i);
}

// Logs on through the main window's logon step and closes the window, as the operator ends the day.
void LogOnAndCloseMainWindow(TWireFixture& t) {
    // Canned replies for the steps the logon runs: display texts with version 3, terminal
    // parameters, then the login itself.
    t.Fake().Reply(t.Path("STRDATA"), "STATUS=0\r\nVERSION=3\r\nTEXTSTRING(1)=Exit\r\n");
    t.Fake().Reply(t.Path("TERMPARAMS"), Ok);
    // The login reply echoes the SessionID the terminal generated, so the logout sends that
    // session. This is why Logout expects a "~\\d{1,9}" sessionid rather than the fixture's 5.
    t.Fake().ReplyWith(t.Path("LOGIN"), [](const TRecordedRequest& r) {
        return TCannedReply{Ok + "SessionID=" + r.Form("SessionID") +
                            "\r\nLoginID=77\r\nTerminalID=42\r\nActivate=true\r\n"};
    });
    // The modal logon dialog is answered by filling in user and password and clicking logon. Its
    // result is returned as the dialog's outcome.
    t.Recorded().OnModal("TF_LogonHttps", [](QDialog& d) {
        auto& logon = static_cast<TF_LogonHttps&>(d);
        logon.edUserName->setText("anna");
        logon.edPassw->setText("pw");
        logon.LogonButton()->Click();
        return logon.result();
    });
    TF_Kalvo400Main window;
    window.show();
    // The timer handler is called directly, which runs the logon step without waiting for the
    // timer.
    window.Timer1Timer();
    EXPECT_TRUE(window.LoggedIn());
    // Closing the window is what sends the logout that the Logout case checks.
    window.close();
}

// A slip of two match results at 1.50 and 2.00, placed with the stake as typed.
void PlaceTwoSelections(const QString& stake) {
    // Object ids 1001 and 1002, event ids 101 and 102, and odds 1.5 and 2.0 reappear in
    // OBJECTS_ARR, EVENT_ARR and ODDS_ARR. TOT_ODDS is 1.50 × 2.00 = 3.00. The 4 and the 1 passed
    // after "Home" and "Away" become the third field of each OBJ_DATA_ARR entry.
    TBetSlip400 slip;
    auto first = std::make_unique<TBetEvent400>("Leeds v Hull", "Championship", "Match result", 0, "L1", 500,
                                                101, BetTypes::MatchResult, 1, "", 1001, "1", "Home", 4,
                                                TOdds::FromDecimal(1.5), 0.0);
    auto second = std::make_unique<TBetEvent400>("Bath v Yeovil", "National", "Match result", 0, "B1", 501,
                                                 102, BetTypes::MatchResult, 2, "", 1002, "2", "Away", 1,
                                                 TOdds::FromDecimal(2.0), 0.0);
    slip.Add(first);
    slip.Add(second);
    // The stake goes in as typed, "10", and the PlaceBet case expects it sent as "10.00".
    TF_PlaceBet(nullptr, slip, stake).Place();
}

// The authorisation dialog of a refused bet 7001: the operator asks, then the timer polls once.
void AskAuthorisation(bool pollOnce) {
    TBetSlip400 slip;
    TUBBet bet;
    // 7001 is the bet number that the request carries as data3.
    TF_Authorise dialog(nullptr, bet, "50.00", slip, 7001);
    dialog.show();
    QCoreApplication::processEvents(); // the request goes out once the dialog runs
    // A poll adds data4, taken from the RESPSTATUS of the reply to the first request.
    if (pollOnce)
        dialog.Timer1Timer();
}

// The generated-bet dialog with 10.50 to stake for a win of 100 chosen from its lists.
void GenerateBet(bool place) {
    // Region 3 is what the GenerateBet case expects as cid.
    Session().REGIONID = 3;
    TF_ZephynBet form;
    form.show();
    // With the Params reply, index 2 of each list holds the stake 10.5 and the payout 100, which
    // are sent as "10.5" and "100".
    form.cbStakes->setCurrentIndex(2);
    form.cbPayouts->setCurrentIndex(2);
    form.btnGenBet->Click();
    if (place)
        form.btnAccept->Click();
}

// The coupon with the print sets' reply: row 0 a match set, row 1 a winner set.
void ChooseCouponSet(int row, bool firstEvent) {
    // Clicking row 0, a match set, requests its matches (LLOFFERURL). Clicking row 1, a winner
    // set, requests its events (SPURL).
    TF_SelectFixtures form;
    form.show();
    QTest::mouseClick(form.SetList->Row(row), Qt::LeftButton);
    // Clicking the first winner event asks SPURL again, now with the event's FIXID 501 as evid.
    if (firstEvent)
        QTest::mouseClick(form.WinnerEventList->Row(0), Qt::LeftButton);
}

void ShowMarket(int kind) {
    // The kind picks the correct-score or the half-full address. The 77 and the 11 are what the
    // coupon cases expect as evid and cat.
    TF_CSHFDisplay form(nullptr, "North", "South", "North v South", kind, 77, "2.10", "3.30", "3.60", 11);
    form.show();
}

// A pointer to the menu-action member lets one helper trigger either the correct-score or the
// half-full item.
void ShowPrintPrices(QAction* TF_SelPrintFixtures::*item) {
    TF_SelPrintFixtures form(nullptr);
    form.show();
    // Choosing set row 0 fetches the odds list (LLPRNURL) that fills the grid.
    form.ChooseSet(SetRow(form, 0));
    // Row 1 is the first fixture row; the grid check elsewhere finds two rows with the data on row
    // 1.
    form.sgFixtures->setCurrentCell(1, 0);
    (form.*item)->trigger();
}

// Two stake amounts and two payout amounts. The generated-bet dialog lists them, and
// GeneratedCouponShowsItsMatches shows 10.5 as "10.50" and 100 as "100.00".
const std::string Params = Ok + "SCOUNT=2\r\nSAMOUNT_1=2\r\nSAMOUNT_2=10.5\r\nPCOUNT=2\r\nPAMOUNT_1=10.50\r\n"
                                "PAMOUNT_2=100\r\n";
// CGBID 77 is the id that PlaceGeneratedBet sends back.
const std::string Generated = Ok + "CGBID=77\r\nITEM_COUNT=1\r\nFIX_1_Objectid=501\r\nFIX_1_Event=A - B\r\n"
                                   "FIX_1_Team=A\r\nFIX_1_League=Premier\r\n";
// A negative code: a generated bet offers its receipt after any code of 0 or more.
const std::string Refused = "STATUS=0\r\nERRCODE=-5\r\nERRMSG=No\r\nBETERRMSG=No\r\n";
// One winner event whose FIXID 501 becomes the competitors request's evid.
const std::string Winners = Ok + "ITEM_COUNT=1\r\nFIXNAME_1=Title race\r\nFIXID_1=501\r\nCOMPID_1=71\r\n"
                                 "RES_1=Rovers\r\nODDS_1=3.00\r\n";
// RECEIPTCODE_LEN is 6, the length of the receipt code "123456" typed in the payout cases.
const std::string PayoutParams = "STATUS=0\r\nITEM_COUNT=2\r\nMIN_COMMENT_LEN=10\r\nRECEIPTCODE_LEN=6\r\n";
// TERMTELCODE 353 is the terminal's own code, prefixed to a mobile number before any country is
// chosen: "701234567" becomes "353701234567".
const std::string TeleCodes = Ok + "CID_1=1\r\nCCODE_1=IE\r\nTELCODE_1=353\r\nCOUNTRY_1=Ireland\r\nEU_1=1\r\n"
                                   "TERMTELCODE=353\r\n";

// Each entry follows TWireCase's field order: name, URL key, extra replies, driver, method, query
// pairs, body pairs. An empty {} means no pairs at all, as for GET bodies.
const TWireCase Cases[] = {
    // Logon: the URL unchanged, no data1 and no session pair. On purpose the terminal's own user agent
    // and TLS 1.2 or newer, where an old HTTP client's defaults would do.
    {"Logon", "LOGIN", {},
     [](TWireFixture& t) { Connection().Logon(t.Address("LOGIN"), "op & co", QString::fromUtf8("p\u00e4 ss="), false); },
     "POST", {},
     {{"username", "op & co"}, {"password", "p\u00e4 ss="}, {"SessionID", "~\\d{9}"}, {"CKey", "~\\d{9}"},
      {"SKey", "~\\d{9}"}, {"AppVersion", "~\\d+\\.\\d\\d"}, {"ForceLogin", "0"}}},
    // Closing the main window logs the operator out with the session of the logon it made.
    {"Logout", "LOGOUT", {}, LogOnAndCloseMainWindow, "POST", Data1,
     {{"loginid", "77"}, {"sessionid", "~\\d{1,9}"}, {"logoutlogid", "77"}}},
    {"DisplayTexts", "STRDATA", {}, [](TWireFixture&) { Texts().Download(std::nullopt, 3); }, "GET",
     {{"type", "1"}, {"regionid", "3"}}, {}},
    {"TerminalParameters", "TERMPARAMS", {}, [](TWireFixture&) { TParamBaseClass().DownloadAndStore(); }, "POST",
     Data1, SessionPair},
    // The country list asks with an empty extra query, which leaves the address at data1.
    {"CountryCodes", "INTTELCODES", {},
     [](TWireFixture& t) {
         QStringList entries;
         // Only the request matters here, so the loaded entries are dropped; true is the argument
         // CountryListKeepsTheChosenMembers shows selecting the member countries.
         LoadIntTelCodes(Connection(), entries, t.Address("INTTELCODES"), true);
     },
     "POST", Data1, SessionPair},
    {"AlphaCodes", "ALPHACODELISTURL", {}, [](TWireFixture&) { TOfferCodeTypesContainer().LoadAlphaCodes(); },
     "POST", Data1, SessionPair},
    {"OfferTypesOfASet", "ALPHACODELISTURL", {},
     [](TWireFixture&) {
         TF_OfferTypeSelection form;
         // The category is set before show, since the request goes out when the form is shown and
         // carries it as cat.
         form.Category = 11;
         form.show();
     },
     "POST", Data1, SessionPair + TPairs{{"cat", "11"}}},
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
         // The code is typed into whichever widget has focus, so the window must be active first.
         // The leading zero of "0123" survives because the value is sent as text.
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
         // The pre-bet code is loaded by a direct call after its field is set, rather than by
         // typing.
         form.LoadPrebet();
     },
     "POST", Data1, SessionPair + TPairs{{"code", "K7MX3P"}}},
    {"WinningBet", "GETWIN", {},
     [](TWireFixture&) {
         TF_PayoutBetWin form(nullptr);
         form.show();
         TypeText(form.edReceiptNo, "9001");
         // Return in the receipt field sends the winning-bet lookup as Type 1.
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
         // Payout only follows a found bet, hence the GETWIN reply with BETID 41 among this case's
         // replies. It sends the same receipt as Type 2.
         form.PayoutButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"Type", "2"}, {"RECEIPT", "9001"}}},
    {"GeneratedBetAmounts", "GETCGBPARAMS", {{"GETCGBPARAMS", Ok + "SCOUNT=0\r\nPCOUNT=0\r\n"}},
     [](TWireFixture&) {
         TF_ZephynBet form;
         // The parameters are loaded without showing the form; the case's reply has no amounts.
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
         // The request code goes out as rcode on the button click.
         form.ReqCodeButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"rcode", "ABCDEFGH"}}},
    // The forced payout's pairs ride in the address; each value is encoded on its own, so a reason
    // holding "&", "=", blanks or umlauts stays one value.
    {"ForcedPayout", "EFFECTPAYOUT", {},
     [](TWireFixture&) {
         // The reason holds "&", "=", a blank, an umlaut and CRLF. The case expects it back
         // unchanged once the query is decoded, as one comment value.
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
         // Both dates must look like YYYY-MM-DD; their values depend on the day the test runs.
         form.OkButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"STARTDATE", "~\\d{4}-\\d\\d-\\d\\d"}, {"ENDDATE", "~\\d{4}-\\d\\d-\\d\\d"}}},
    {"FurtherOffers", "LLGROUPEVENTSURL", {},
     [](TWireFixture&) {
         TBetSlip400 slip;
         // The 500 passed in is what goes out as evid.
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
         // Only the user name is typed, so data2 and data4 go out empty.
         form.OkButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"data2", ""}, {"data3", "walker"}, {"data4", ""}}},
    {"Deposit", "PLACEDEPOSIT", {{"PLACEDEPOSIT", "STATUS=0\r\nERRCODE=5\r\nERRMSG=No\r\n"}},
     [](TWireFixture&) {
         TF_EnterDeposit form(nullptr);
         form.show();
         TypeText(form.edCustID, "ac9");
         TypeText(form.edAmount, "7");
         // The customer id typed as "ac9" is expected as DAC "AC9". BET_TYPE 40000 and a random
         // RND go with the amount.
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
         // The selected codes "X,DC" are expected verbatim as the odds list's "ot" value.
         TermSettings().SetSelectedCodes("X,DC");
         TF_SelPrintFixtures form(nullptr);
         form.show();
         form.ChooseSet(SetRow(form, 0));
     },
     "POST", Data1 + TPairs{{"oddstype", "1"}, {"cat", "11"}, {"ot", "X,DC"}}, SessionPair},
    {"PrintTwoUpList", "SPALLURL", {{"LEAGUEURL", PrintSets}},
     [](TWireFixture&) {
         // Odds type 2 appears as "ot" in the two-up list of the winner set at row 1.
         TermSettings().SetOddsType(2);
         TF_SelPrintFixtures form(nullptr);
         form.show();
         form.ChooseSet(SetRow(form, 1));
     },
     "POST", Data1 + TPairs{{"ot", "2"}, {"cat", "21"}}, SessionPair},
    // The print dialog's prices are a plain query without data1 or the session pair; "bt" is 3 for
    // both markets.
    {"PrintCorrectScore", "CSURL", {{"LEAGUEURL", PrintSets}, {"LLPRNURL", PrintOdds}},
     [](TWireFixture&) { ShowPrintPrices(&TF_SelPrintFixtures::CorrectScore1); }, "GET",
     {{"bt", "3"}, {"cat", "11"}, {"evid", "5001"}}, {}},
    {"PrintHalfFull", "HFURL", {{"LEAGUEURL", PrintSets}, {"LLPRNURL", PrintOdds}},
     [](TWireFixture&) { ShowPrintPrices(&TF_SelPrintFixtures::HalfTimeFullTime1); }, "GET",
     {{"bt", "3"}, {"cat", "11"}, {"evid", "7001"}}, {}},
    // The coupon: a set's matches in the notation of the settings, a winner set's events, then the
    // competitors of its first event, and a match's correct-score and half-full prices.
    {"CouponMatches", "LLOFFERURL", {{"LEAGUEURL", PrintSets}},
     [](TWireFixture&) {
         // Odds type 2 here appears as the matches request's oddstype.
         TermSettings().SetOddsType(2);
         ChooseCouponSet(0, false);
     },
     "POST", Data1, SessionPair + TPairs{{"cat", "11"}, {"oddstype", "2"}}},
    {"CouponWinnerEvents", "SPURL", {{"LEAGUEURL", PrintSets}}, [](TWireFixture&) { ChooseCouponSet(1, false); },
     "POST", Data1, SessionPair + TPairs{{"bt", "2"}, {"cat", "21"}}},
    {"CouponCompetitors", "SPURL", {{"LEAGUEURL", PrintSets}, {"SPURL", Winners}},
     [](TWireFixture&) { ChooseCouponSet(1, true); }, "POST", Data1,
     SessionPair + TPairs{{"cat", "21"}, {"evid", "501"}}},
    {"CouponCorrectScore", "CSURL", {}, [](TWireFixture&) { ShowMarket(BetTypes::CorrectScore); }, "POST", Data1,
     SessionPair + TPairs{{"cat", "11"}, {"evid", "77"}}},
    {"CouponHalfFull", "HFURL", {}, [](TWireFixture&) { ShowMarket(BetTypes::HalfFull); }, "POST", Data1,
     SessionPair + TPairs{{"cat", "11"}, {"evid", "77"}}},
    // Refused, so that no receipt follows; the request is the same. The check numbers are the
    // terminal's own derivation, four digits at least.
    {"PlaceBet", "PLACE", {{"PLACE", Refused}}, [](TWireFixture&) { PlaceTwoSelections("10"); }, "POST", Data1,
     SessionPair + TPairs{{"BET_TYPE", "35000"},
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
                          {"RND", "~\\d{1,10}"},
                          {"OBJ_DATA_ARR", "~1001,1\\.50,4,\\d{4,};1002,2\\.00,1,\\d{4,}"}}},
    {"AuthorisationRequest", "ZRTAUTHURL", {}, [](TWireFixture&) { AskAuthorisation(false); }, "POST", Data1,
     SessionPair + TPairs{{"data3", "7001"}}},
    // A poll sends back the reply's RESPSTATUS as its command.
    {"AuthorisationPoll", "ZRTAUTHURL", {{"ZRTAUTHURL", Ok + "AUSTATUS=2\r\nRESPSTATUS=4\r\n"}},
     [](TWireFixture&) { AskAuthorisation(true); }, "POST", Data1,
     SessionPair + TPairs{{"data3", "7001"}, {"data4", "4"}}},
    // On purpose the amounts in the shortest text with "." whatever the locale, never the locale's
    // separator: a server could not tell "10,5" from two values.
    {"GenerateBet", "GENCGB", {{"GETCGBPARAMS", Params}, {"GENCGB", Refused}},
     [](TWireFixture&) { GenerateBet(false); }, "POST", Data1,
     SessionPair + TPairs{{"stake", "10.5"}, {"win", "100"}, {"cid", "3"}}},
    {"PlaceGeneratedBet", "PLACECGB", {{"GETCGBPARAMS", Params}, {"GENCGB", Generated}, {"PLACECGB", Refused}},
     [](TWireFixture&) { GenerateBet(true); }, "POST", Data1,
     SessionPair + TPairs{{"CT", "30000"},
                          {"MCOUNT", "1"},
                          {"CGBID", "77"},
                          {"CGBPAYOUT", "100.00"},
                          {"COUPON_TYPE", "30000"},
                          {"STAKE", "10.50"}}},
    // Before a country is chosen the number goes behind the terminal's own code.
    {"SmsReceipt", "SMSRECEIPT", {{"INTTELCODES", TeleCodes}},
     [](TWireFixture&) {
         // "17" is the bet that the SMS request names as bid.
         TF_SelectReceiptType form("17");
         form.show();
         TypeText(form.edMobNum, "701234567");
         form.OkButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"bid", "17"}, {"mob", "353701234567"}}},
    {"PayoutWithReceiptCode", "EFFECTPAYOUT",
     {{"PAYOUTPARAMS", PayoutParams},
      {"REQUESTPAYOUT", Ok + "REQSTATUS=18\r\nWID=W-31\r\nAPP_AMOUNT=20\r\nCHARGE=1.5\r\nNETAMOUNT=18.5\r\n"}},
     [](TWireFixture&) {
         TF_ACPayout form;
         form.show();
         TypeText(form.edReqCode, "ABCDEFGH");
         // The request-code step has to succeed first; its reply gives the WID "W-31" that the
         // payout sends back as wid.
         form.ReqCodeButton()->Click();
         TypeText(form.edReceiptCode, "123456");
         // The receipt-code step sends the payout with an empty comment and forc 0, unlike the
         // forced payout's forc 1.
         form.ReceiptCodeButton()->Click();
     },
     "POST", Data1, SessionPair + TPairs{{"rcode", "123456"}, {"comment", ""}, {"forc", "0"}, {"wid", "W-31"}}},
};

// Test names come from each case's Name, so every Name must be unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(EveryRequest, WireFormat, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The address carries the query exactly as a form would encode it: a comma, "&", "=", a blank and
// an umlaut are percent-escaped, so a server splitting the raw text at "&" still finds each pair.
TEST_F(WireEncoding, QueryValuesArePercentEncodedOneByOne) {
    // A good reply is enough here; only the raw query text of the last request is compared.
    Server->Reply(Path("EFFECTPAYOUT"), Ok);
    TF_ForcePayout form(QString::fromUtf8("a&b=c d\u00fc,"), "W 1");
    form.btnOkClick();
    // Worked encoding: "a&b=c dü," becomes a%26b%3Dc%20d%C3%BC%2C, with ü as its two UTF-8 bytes.
    // "W 1" becomes W%201.
    EXPECT_EQ(Server->LastRequest().Query, "data1=42&rcode=0000&forc=1&comment=a%26b%3Dc%20d%C3%BC%2C&wid=W%201");
}

// The reverse direction: each reply holds the status keys and the keys server/PROTOCOL.md names for
// it and nothing else (none of the extras kalvo-server adds), and the terminal still shows what the
// operator needs from it.
struct TReplyCase {
    // Names the test instance through PrintTo and the suite's name generator.
    const char* Name;
    // Reply bodies by URL key.
    std::map<std::string, std::string> Replies;
    // Drives the terminal and checks what it shows in one step, since each reply surfaces in a
    // different widget or record.
    std::function<void(TWireFixture&)> DriveAndCheck;
};

void PrintTo(const TReplyCase& c, std::ostream* os) {
    *os << c.Name;
}

class WireReplies : public TWireFixture, public ::testing::WithParamInterface<TReplyCase> {};

// Unlike WireFormat, no default reply is added; only the case's own bodies are installed before it
// runs.
TEST_P(WireReplies, TerminalShowsWhatTheNamedKeysCarry) {
    const TReplyCase& c = GetParam();
    for (const auto& [key, body] : c.Replies)
        Server->Reply(Path(key.c_str()), body);
    c.DriveAndCheck(*this);
}

// One match with object ids 1001, 1002 and 1003 for home, draw and away. The away pick therefore
// carries ObjectId 1003, the text "Hull" from OBJDESC22 and odds 4.75.
const std::string MatchRecord =
    Ok + "LigaName=Premier\r\nITEM_COUNT=1\r\nFIXNAME_1=Leeds v Hull\r\nOTCODE_1=X\r\nOTNAME_1=Match result\r\n"
         "OTSHORTNAME_1=1X2\r\nCS_EVID_1=0\r\nHF_EVID_1=7\r\nKICKOFFVAL_1=46367.625\r\nMIN_ACC_1=1\r\n"
         "EVENTCODE_1=2001\r\nFIXTUREID_1=500\r\nEVENTID_1=500\r\nCOMPID1_1=1001\r\nCOMPIDX_1=1002\r\n"
         "COMPID2_1=1003\r\nACTIVEX_1=1\r\nOBJDESC11_1=1\r\nOBJDESC1X_1=X\r\nOBJDESC12_1=2\r\n"
         "OBJDESC21_1=Leeds\r\nOBJDESC2X_1=Draw\r\nOBJDESC22_1=Hull\r\nOBJDESC31_1=\r\nOBJDESC3X_1=\r\n"
         "OBJDESC32_1=\r\nODDS1_1=1.5\r\nODDSX_1=3.2\r\nODDS2_1=4.75\r\n";

// One match of the event-number reply; a suffix "_1" makes it a record of the pre-bet reply.
std::string EventKeys(const std::string& n) {
    // Each field name gets the suffix before "=". EventKeys("_1") yields "League_1=Premier",
    // "Teams_1=Leeds v Hull" and so on, while "" yields the bare names.
    const std::pair<const char*, const char*> fields[] = {
        {"League", "Premier"}, {"Teams", "Leeds v Hull"}, {"BetTypeName", "Match result"}, {"BetTypeCode", ""},
        {"EventID", "500"}, {"EventGroupID", "50"}, {"MinFolds", "1"}, {"KICKOFFVAL", "46367.625"},
        {"ObjectID_1", "1001"}, {"ObjectID_X", "1002"}, {"ObjectID_2", "1003"}, {"Active_X", "1"},
        {"Odds1", "1.5"}, {"OddsX", "3.2"}, {"Odds2", "4.75"}, {"ObjDescription_1", "Leeds"},
        {"ObjDescription_X", "Draw"}, {"ObjDescription_2", "Hull"}, {"ObjDescription2_1", "L"},
        {"ObjDescription2_X", "D"}, {"ObjDescription2_2", "H"}, {"ObjDescription3_1", "Leeds win"},
        {"ObjDescription3_X", "No winner"}, {"ObjDescription3_2", "Hull win"}};
    std::string text;
    // Every field is one CRLF-ended line, in the array's order.
    for (const auto& [name, value] : fields)
        text += name + n + "=" + value + "\r\n";
    return text;
}

// The grid line of a match from the event reply, the away side picked.
void ExpectAwayPickOnLineOne(TF_EventNumbers& form) {
    const QStringList shown = {"0123", "Leeds", " - ", "Hull", "1.50", "3.20", "4.75"};
    for (int column = 0; column < shown.size(); ++column)
        EXPECT_EQ(form.Cell(1, column), shown[column]) << column;
    // Column 8 holds the third description of the picked away side, "Hull win".
    EXPECT_EQ(form.Cell(1, 8), "Hull win");
    ASSERT_EQ(form.Slip->Count(), 1);
    const TBetEvent400& pick = form.Slip->Item(0);
    EXPECT_EQ(pick.EventId, 500);
    EXPECT_EQ(pick.EventGroupId, 50);
    // 1003 is ObjectID_2, the away outcome; 50 is EventGroupID and 500 is EventID.
    EXPECT_EQ(pick.ObjectId, 1003);
    EXPECT_EQ(pick.Odds.GetText(), "4.75");
}

// The texts a receipt printed while print ran.
QStringList PrintedTexts(const std::function<void()>& print) {
    // Texts drawn on a 1000 by 1400 recording canvas while print runs.
    TRecordingCanvas canvas(1000, 1400);
    {
        // The scope covers only the inner block, so it has ended before the recorded texts are
        // read.
        TCanvasScope scope(canvas);
        print();
    }
    QStringList out;
    for (const auto& t : canvas.Texts())
        out << t.Text;
    return out;
}

// True when any text contains the part as a substring; an empty list gives false.
bool AnyContains(const QStringList& texts, const QString& part) {
    for (const QString& t : texts)
        if (t.contains(part))
            return true;
    return false;
}

// Each entry is a name, reply bodies by URL key, and a driver that also checks what was shown or
// stored.
const TReplyCase ReplyCases[] = {
    {"LogonFillsTheSessionRecord", {},
     [](TWireFixture& t) {
         // The reply echoes the SessionID the terminal sent and adds the shop, currency and region
         // fields the session record should take over.
         t.Fake().ReplyWith(t.Path("LOGIN"), [](const TRecordedRequest& r) {
             return TCannedReply{Ok + "SessionID=" + r.Form("SessionID") +
                                 "\r\nLoginID=77\r\nTerminalID=42\r\nShopName=Corner\r\nCurrency=EUR\r\n"
                                 "ReceiptHeader=Corner Bets\r\nLastLogin=yesterday\r\nStringVersion=9\r\n"
                                 "REGIONID=2\r\nEUMEMBER=0\r\nActivate=true\r\n"};
         });
         // The session is reset first, so every value checked comes from this reply rather than
         // from the fixture's fake logon.
         Session() = TAgentBaseData();
         ASSERT_TRUE(Connection().Logon(t.Address("LOGIN"), "anna", "pw", false));
         const TAgentBaseData& s = Session();
         EXPECT_EQ(s.LoginID, 77);
         EXPECT_EQ(s.TerminalID, 42);
         EXPECT_EQ(s.ShopName, "Corner");
         EXPECT_EQ(s.Currency, "EUR");
         EXPECT_EQ(s.ReceiptHeader, "Corner Bets");
         EXPECT_EQ(s.LastLogin, "yesterday");
         EXPECT_EQ(s.StringVersion, 9);
         EXPECT_EQ(s.REGIONID, 2);
         // EUMEMBER=0 is expected to read as false.
         EXPECT_FALSE(s.EUMEMBER);
         EXPECT_TRUE(Connection().IsActivated());
     }},
    {"CouponMatchPickCarriesTheRecord", {{"LEAGUEURL", PrintSets}, {"LLOFFERURL", MatchRecord}},
     [](TWireFixture&) {
         TF_SelectFixtures form;
         form.show();
         QTest::mouseClick(form.SetList->Row(0), Qt::LeftButton);
         EXPECT_EQ(form.labFixHdr->text(), "Premier");
         ASSERT_EQ(form.FixtureList->RowCount(), 1);
         // The row is made visible before its shown row widget is taken for the click.
         form.FixtureList->EnsureRowVisible(0);
         // Box(1) yields the pick with ObjectId 1003, the record's COMPID2, shown as "Hull".
         QTest::mouseClick(form.FixtureList->ShownRow(0)->Box(1), Qt::LeftButton);
         ASSERT_EQ(form.Slip.Count(), 1);
         const TBetEvent400& pick = form.Slip.Item(0);
         EXPECT_EQ(pick.EventId, 500);
         EXPECT_EQ(pick.ObjectId, 1003);
         EXPECT_EQ(pick.EventCode, "2001");
         EXPECT_EQ(pick.SelText, "Hull");
         EXPECT_EQ(pick.Odds.GetText(), "4.75");
     }},
    {"CouponCompetitorsShowTheirUkPrices",
     {{"LEAGUEURL", PrintSets},
      {"SPURL", Ok + "ITEM_COUNT=1\r\nFIXNAME_1=Title race\r\nFIXID_1=501\r\nCOMPID_1=71\r\nRES_1=Rovers\r\n"
                     "ODDS_1=3.00\r\nODDSUK_1=2/1\r\n"}},
     [](TWireFixture&) {
         // With odds type 2 the competitor's price cell is expected to show ODDSUK "2/1" rather
         // than ODDS "3.00".
         TermSettings().SetOddsType(2);
         TF_SelectFixtures form;
         form.show();
         QTest::mouseClick(form.SetList->Row(1), Qt::LeftButton);
         ASSERT_EQ(form.WinnerEventList->RowCount(), 1);
         EXPECT_EQ(form.WinnerEventList->Row(0)->CellText(0), "Title race");
         QTest::mouseClick(form.WinnerEventList->Row(0), Qt::LeftButton);
         ASSERT_EQ(form.CompetitorList->RowCount(), 1);
         EXPECT_EQ(form.CompetitorList->Row(0)->CellText(0), "Rovers");
         EXPECT_EQ(form.CompetitorList->Row(0)->CellText(1), "2/1");
     }},
    {"CorrectScoreLinesFallIntoTheirColumns",
     {{"CSURL", Ok + "ITEM_COUNT=3\r\nCOMPID_1=9001\r\nRES_1=North 2-1\r\nODDS_1=8\r\nCOMPID_2=9002\r\n"
                     "RES_2=Draw 1-1\r\nODDS_2=6.5\r\nCOMPID_3=9003\r\nRES_3=South 1-0\r\nODDS_3=9.5\r\n"}},
     [](TWireFixture&) {
         TF_CSHFDisplay form(nullptr, "North", "South", "North v South", BetTypes::CorrectScore, 77, "2.10",
                             "3.30", "3.60", 11);
         form.show();
         // Each result falls into the list of its tag: "North 2-1" under 4, "Draw 1-1" under 2 and
         // "South 1-0" under 1. Prices are widened to two decimals, 8 becoming "8.00".
         for (const auto& [tag, result, price] : {std::tuple{4, "North 2-1", "8.00"},
                                                  std::tuple{2, "Draw 1-1", "6.50"},
                                                  std::tuple{1, "South 1-0", "9.50"}}) {
             ASSERT_EQ(form.PriceList(tag)->RowCount(), 1) << tag;
             EXPECT_EQ(form.PriceList(tag)->Row(0)->CellText(0), result);
             EXPECT_EQ(form.PriceList(tag)->Row(0)->CellText(1), price);
         }
     }},
    {"PlacedBetGivesReceiptAndBetId",
     {{"PLACE", Ok + "RECEIPT=88123\r\nBETID=5521\r\nNETSTAKE=10.00\r\nGROSSTAKE=10.00\r\nSTAKETAX=0.00\r\n"
                     "MAXWIN=30.00\r\nDATEDAY=13\r\nDATEMONTH=12\r\nDATEYEAR=2026\r\nDATEHOUR=10\r\n"
                     "DATEMIN=30\r\nDATESEC=0\r\n"}},
     [](TWireFixture&) {
         TBetSlip400 slip;
         auto pick = std::make_unique<TBetEvent400>("Leeds v Hull", "Championship", "Match result", 0, "L1",
                                                    500, 101, BetTypes::MatchResult, 1, "", 1001, "1", "Home",
                                                    4, TOdds::FromDecimal(1.5), 0.0);
         slip.Add(pick);
         TF_PlaceBet placing(nullptr, slip, "10");
         int receipt = 0, betId = 0;
         // The receipt step is replaced so that the receipt and bet numbers from the reply are
         // captured rather than printed.
         placing.ReceiptStep = [&](TF_PlaceBet& p) {
             receipt = p.ReceiptNumber;
             betId = p.BetId;
         };
         EXPECT_EQ(placing.Place(), TF_PlaceBet::ResultPlaced);
         EXPECT_EQ(receipt, 88123);
         EXPECT_EQ(betId, 5521);
     }},
    {"AuthorisationOffersTheStatedAmount", {{"ZRTAUTHURL", Ok + "AUSTATUS=11\r\nAUTHAMOUNT=40.00\r\n"}},
     [](TWireFixture&) {
         TBetSlip400 slip;
         TUBBet bet;
         TF_Authorise dialog(nullptr, bet, "50.00", slip, 7001);
         dialog.show();
         QCoreApplication::processEvents();
         // AUSTATUS 11 with AUTHAMOUNT 40.00 offers 40.00 of the 50.00 asked, and accepting
         // becomes possible.
         EXPECT_TRUE(dialog.labAllowedStake->text().contains("40.00"));
         EXPECT_TRUE(dialog.AcceptBetButton->isEnabled());
     }},
    {"GeneratedCouponShowsItsMatches",
     {{"GETCGBPARAMS", Params},
      {"GENCGB", Ok + "CGBID=77\r\nITEM_COUNT=1\r\nFIX_1_Objectid=501\r\nFIX_1_MARK=1\r\nFIX_1_BetType=1\r\n"
                      "FIX_1_Team=Alpha\r\nFIX_1_Event=Alpha - Beta\r\nFIX_1_League=Premier\r\nKO_YEAR_1=2026\r\n"
                      "KO_MONTH_1=0\r\nKO_DAY_1=5\r\nKO_HOUR_1=18\r\nKO_MIN_1=30\r\n"}},
     [](TWireFixture&) {
         TF_ZephynBet form;
         form.show();
         // Three entries for a reply of two stake amounts, with 10.5 at index 2 shown as "10.50".
         ASSERT_EQ(form.cbStakes->count(), 3);
         EXPECT_EQ(form.cbStakes->itemText(2), "10.50");
         EXPECT_EQ(form.cbPayouts->itemText(2), "100.00");
         form.cbStakes->setCurrentIndex(2);
         form.cbPayouts->setCurrentIndex(2);
         form.btnGenBet->Click();
         // The generated match shows its mark, the event split at " - " into two teams, and the
         // team.
         EXPECT_EQ(form.MatchDisplay->Entry(0)->Texts(),
                   QStringList({"1", " ", "Alpha", " - ", "Beta", "Alpha", ""}));
         EXPECT_TRUE(form.btnAccept->isEnabled());
     }},
    {"WinningBetOffersItsAmountAndPays",
     {{"GETWIN", Ok + "BETID=41\r\nAMOUNT=25.00\r\n"}, {"INSPAY", Ok + "PAYID=9\r\n"}},
     [](TWireFixture& t) {
         // Text number 217 is stored as "Paid", so the message after payout can be matched as that
         // text.
         TWireFixture::StoreShownTexts({{217, "Paid"}});
         TF_PayoutBetWin form(nullptr);
         form.show();
         TypeText(form.edReceiptNo, "9001");
         TypeKey(form.edReceiptNo, Qt::Key_Return, QStringLiteral("\r"));
         EXPECT_EQ(form.edAmount->text(), "25.00");
         ASSERT_TRUE(form.PayoutButton()->isEnabled());
         form.PayoutButton()->Click();
         EXPECT_EQ(t.Recorded().Messages(), QStringList{"Paid"});
     }},
    {"AccountPayoutShowsItsAmounts",
     {{"PAYOUTPARAMS", PayoutParams},
      {"REQUESTPAYOUT", Ok + "REQSTATUS=12\r\nWID=W-31\r\nAPP_AMOUNT=20\r\nCHARGE=1.5\r\nNETAMOUNT=18.5\r\n"}},
     [](TWireFixture&) {
         // The currency comes from the session and prefixes each amount, and amounts get two
         // decimals: APP_AMOUNT 20 shows as "EUR 20.00" and NETAMOUNT 18.5 as "EUR 18.50".
         Session().Currency = "EUR";
         TF_ACPayout form;
         form.show();
         TypeText(form.edReqCode, "ABCDEFGH");
         form.ReqCodeButton()->Click();
         EXPECT_EQ(form.labAmount->text(), "EUR 20.00");
         EXPECT_EQ(form.labCharge->text(), "EUR 1.50");
         EXPECT_EQ(form.labTotal->text(), "EUR 18.50");
         EXPECT_TRUE(form.edReceiptCode->isEnabled());
     }},
    {"SmsReceiptCountsAsSent",
     {{"INTTELCODES", TeleCodes}, {"SMSRECEIPT", Ok + "SMSSTATUS=1\r\nSMSMSG=Sent\r\n"}},
     [](TWireFixture& t) {
         // Text number 338 is stored as "SMS sent", the message expected after the reply's
         // SMSSTATUS=1.
         TWireFixture::StoreShownTexts({{338, "SMS sent"}});
         TF_SelectReceiptType form("17");
         form.show();
         // The country code field starts with the reply's TERMTELCODE, 353.
         EXPECT_EQ(form.edIntTelCode->text(), "353");
         TypeText(form.edMobNum, "701234567");
         form.OkButton()->Click();
         EXPECT_TRUE(form.SmsSent());
         EXPECT_EQ(t.Recorded().Messages(), QStringList{"SMS sent"});
     }},
    {"PrintOddsListFillsItsGrid", {{"LEAGUEURL", PrintSets}, {"LLPRNURL", PrintOdds}},
     [](TWireFixture&) {
         TF_SelPrintFixtures form(nullptr);
         form.show();
         form.ChooseSet(SetRow(form, 0));
         // A header row plus one fixture row makes two.
         ASSERT_EQ(form.sgFixtures->rowCount(), 2);
         const QStringList shown = {"2001", "A v B", "1.50", "3.20", "4.75", "1"};
         for (int column = 0; column < shown.size(); ++column)
             EXPECT_EQ(form.sgFixtures->item(1, column)->text(), shown[column]) << column;
         // Column 6 holds the kickoff, checked only for its time part.
         EXPECT_TRUE(form.sgFixtures->item(1, 6)->text().endsWith("12:00"));
         // The fixture's CS_EVID and HF_EVID are kept per row, for the price menu items.
         EXPECT_EQ(form.CorrectScoreEventId(1), 5001);
         EXPECT_EQ(form.HalfFullEventId(1), 7001);
     }},
    {"DisplayTextsAreStoredWithTheirVersion", {{"STRDATA", Ok + "VERSION=4\r\nTEXTSTRING(12)=Stake\r\n"}},
     [](TWireFixture&) {
         Texts().Download(std::nullopt, 3);
         EXPECT_EQ(Texts().Text(12), "Stake");
         // The version comes from the reply's VERSION=4; the region is the 3 passed to Download.
         EXPECT_EQ(Texts().StoredVersion(), 4);
         EXPECT_EQ(Texts().StoredRegion(), 3);
     }},
    {"TerminalParametersAreStored",
     {{"TERMPARAMS", Ok + "TOTAX=5\r\nMAXFOLDS=8\r\nMINBET=2\r\nFEATUREID[3]=1\r\nPARAM_12=Corner\r\n"
                          "PTYPE_12=1\r\n"}},
     [](TWireFixture&) {
         ASSERT_TRUE(TParamBaseClass().DownloadAndStore());
         // TOTAX 5 is kept as "5.00", and FEATUREID[3]=1 sets feature 3.
         EXPECT_EQ(TermSettings().StakeTax(), "5.00");
         EXPECT_EQ(TermSettings().MaxFolds(), 8);
         EXPECT_EQ(TermSettings().MinStake().GetValue(), 2.0);
         EXPECT_TRUE(TermSettings().IsFeatureSet(3));
         EXPECT_EQ(TermSettings().ParamText(12), "Corner");
     }},
    {"EventNumberFillsItsGridLine", {{"EVENTLISTURL", Ok + "ITEM_COUNT=1\r\n" + EventKeys("")}},
     [](TWireFixture&) {
         TF_EventNumbers form;
         form.show();
         form.activateWindow();
         QTest::qWaitForWindowActive(&form);
         TypeText(QApplication::focusWidget(), "0123");
         TypeKey(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
         // Typing "2" into the result field picks the away outcome, ObjectID_2 1003.
         TypeText(form.edRes, "2");
         ExpectAwayPickOnLineOne(form);
     }},
    {"PrebetCodeAddsItsChosenOutcome",
     {{"PREBETEVENTLISTURL",
       Ok + "ITEM_COUNT=1\r\n" + EventKeys("_1") + "EventCode_1=0123\r\nSelectedObjectID_1=1003\r\n"}},
     [](TWireFixture&) {
         TF_EventNumbers form;
         form.show();
         form.edPreBetCode->setText("K7MX3P");
         // SelectedObjectID_1 1003 picks the away outcome with no key typed, so the same grid line
         // as the event-number case is expected.
         form.LoadPrebet();
         ExpectAwayPickOnLineOne(form);
     }},
    {"FurtherOffersListTheirRowsAndPick",
     {{"LLGROUPEVENTSURL",
       Ok + "CATID=11\r\nLigaName=Premier\r\nITEM_COUNT=2\r\n"
            "FIXNAME_1=Leeds v Hull\r\nOTCODE_1=X\r\nOTNAME_1=Match result\r\nMIN_ACC_1=1\r\nEVENTCODE_1=2001\r\n"
            "FIXTUREID_1=500\r\nEVENTID_1=500\r\nKICKOFFVAL_1=46367.625\r\nCOMPID1_1=1001\r\nCOMPIDX_1=1002\r\n"
            "COMPID2_1=1003\r\nOBJDESC11_1=1\r\nOBJDESC21_1=Leeds\r\nOBJDESC2X_1=Draw\r\nOBJDESC22_1=Hull\r\n"
            "OBJDESC31_1=\r\nOBJDESC3X_1=\r\nOBJDESC32_1=\r\nACTIVEX_1=1\r\nODDS1_1=1.5\r\nODDSX_1=3.2\r\n"
            "ODDS2_1=4.75\r\n"
            "FIXNAME_2=Leeds v Hull\r\nOTCODE_2=DC\r\nOTNAME_2=Double chance\r\nMIN_ACC_2=2\r\n"
            "EVENTCODE_2=2001DC\r\nFIXTUREID_2=500\r\nEVENTID_2=601\r\nKICKOFFVAL_2=46367.625\r\n"
            "COMPID1_2=2001\r\nCOMPIDX_2=2002\r\nCOMPID2_2=2003\r\nOBJDESC11_2=1X\r\nOBJDESC21_2=Leeds or draw\r\n"
            "OBJDESC2X_2=Either\r\nOBJDESC22_2=Hull or draw\r\nOBJDESC31_2=1X\r\nOBJDESC3X_2=12\r\n"
            "OBJDESC32_2=X2\r\nACTIVEX_2=1\r\nODDS1_2=1.2\r\nODDSX_2=1.3\r\nODDS2_2=2.5\r\n"}},
     [](TWireFixture&) {
         TBetSlip400 slip;
         TF_FixtureSelectExtras form(nullptr, 500, slip);
         form.show();
         // The header takes the league and the first record, the match result, with its three
         // prices.
         EXPECT_EQ(form.panTopHdr->text(), "Premier, Leeds v Hull 1.50, 3.20, 4.75");
         // Of the two records only the double-chance one becomes a list row.
         ASSERT_EQ(form.List->RowCount(), 1);
         form.List->EnsureRowVisible(0);
         TFixtureRowView& row = *form.List->ShownRow(0);
         // The row's labels come from OBJDESC31 "1X" and OBJDESC32 "X2".
         EXPECT_EQ(row.HomeOddsLabel->text(), "1X");
         EXPECT_EQ(row.AwayOddsLabel->text(), "X2");
         // Picking away takes the second record: EVENTID_2 601, FIXTUREID_2 500 as the group,
         // COMPID2_2 2003, and ODDS2_2 2.5 shown as "2.50".
         QTest::mouseClick(row.Box(OutcomeCodes::Away), Qt::LeftButton);
         ASSERT_EQ(slip.Count(), 1);
         const TBetEvent400& pick = slip.Item(0);
         EXPECT_EQ(pick.EventId, 601);
         EXPECT_EQ(pick.EventGroupId, 500);
         EXPECT_EQ(pick.ObjectId, 2003);
         EXPECT_EQ(pick.EventCode, "2001DC");
         EXPECT_EQ(pick.SubTitle, "Premier");
         EXPECT_EQ(pick.Odds.GetText(), "2.50");
     }},
    {"AccountReportFillsItsFigures",
     {{"GETREPORT", Ok + "BCOUNT=12\r\nSTAKES=100\r\nCCOUNT=1\r\nCAMOUNT=10\r\nTAX=0.4\r\nWINSCOUNT=3\r\n"
                         "WINSAMOUNT=50\r\nDCOUNT=2\r\nDAMOUNT=20\r\nACPAYCOUNT=1\r\nACPAYAMOUNT=5\r\n"
                         "BALANCE=1234.5\r\n"}},
     [](TWireFixture&) {
         TF_GetACReport form;
         form.show();
         form.OkButton()->Click();
         // Cancels, wins and payouts show negative. The total is 100 − 10 − 50 + 20 − 5 = 55.00,
         // with the 0.40 tax left out of it.
         const std::vector<std::pair<QLabel*, QString>> shown = {
             {form.labBetCount, "12"},     {form.labBetAmount, "100.00"},  {form.labCancelCount, "1"},
             {form.labCancelAmount, "-10.00"}, {form.labTaxAmount, "0.40"}, {form.labWinCount, "3"},
             {form.labWinAmount, "-50.00"}, {form.labDepCount, "2"},       {form.labDepAmount, "20.00"},
             {form.labPayCount, "1"},      {form.labPayAmount, "-5.00"},  {form.labTotAmount, "55.00"},
             {form.labBalanceAmount, "1234.50"}};
         for (const auto& [label, text] : shown)
             EXPECT_EQ(label->text(), text) << label->objectName().toStdString();
     }},
    {"OpenedAccountPrintsTheServersUserName",
     {{"INTTELCODES", TeleCodes}, {"OPENAC", Ok + "USERNAME=client77\r\n"}},
     [](TWireFixture&) {
         TF_OpenClientAC form(nullptr);
         form.show();
         TypeText(form.edMobNum, "701234567");
         // The receipt printed on the click must contain the server's USERNAME, and the mobile
         // field is cleared afterwards.
         const QStringList printed = PrintedTexts([&form] { form.OkButton()->Click(); });
         EXPECT_TRUE(AnyContains(printed, "client77")) << printed.join('|').toStdString();
         EXPECT_TRUE(form.edMobNum->text().isEmpty());
     }},
    {"DepositPrintsItsReceiptNumber",
     {{"INTTELCODES", TeleCodes},
      {"PLACEDEPOSIT", Ok + "RECEIPT=812\r\nTRANSNUM=31\r\nDATEDAY=13\r\nDATEMONTH=12\r\nDATEYEAR=2026\r\n"
                            "DATEHOUR=10\r\nDATEMIN=30\r\nDATESEC=0\r\n"}},
     [](TWireFixture&) {
         TF_EnterDeposit form(nullptr);
         form.show();
         TypeText(form.edCustID, "ac9");
         TypeText(form.edAmount, "7");
         const QStringList printed = PrintedTexts([&form] { form.OkButton()->Click(); });
         // RECEIPT 812 is kept on the form and printed as its own text; the amount field is then
         // cleared.
         EXPECT_EQ(form.ReceiptNo, 812);
         EXPECT_TRUE(printed.contains("812")) << printed.join('|').toStdString();
         EXPECT_TRUE(form.edAmount->text().isEmpty());
     }},
    {"CountryListKeepsTheChosenMembers",
     {{"INTTELCODES", TeleCodes + "CID_2=2\r\nCCODE_2=NO\r\nTELCODE_2=47\r\nCOUNTRY_2=Norway\r\nEU_2=0\r\n"}},
     [](TWireFixture& t) {
         QStringList members, others;
         // true keeps the countries with EU 1 and false those with EU 0, each written as "country,
         // code", for example "Ireland, 353".
         ASSERT_TRUE(LoadIntTelCodes(Connection(), members, t.Address("INTTELCODES"), true));
         ASSERT_TRUE(LoadIntTelCodes(Connection(), others, t.Address("INTTELCODES"), false));
         EXPECT_EQ(members, QStringList{"Ireland, 353"});
         EXPECT_EQ(others, QStringList{"Norway, 47"});
     }},
    {"RefusedPayoutShowsTheServersReason",
     {{"PAYOUTPARAMS", PayoutParams},
      {"REQUESTPAYOUT", Ok + "REQSTATUS=18\r\nWID=W-31\r\nAPP_AMOUNT=20\r\nCHARGE=1.5\r\nNETAMOUNT=18.5\r\n"},
      {"EFFECTPAYOUT", "STATUS=0\r\nERRCODE=3\r\nERRMSG=Code spent\r\n"}},
     [](TWireFixture&) {
         TF_ACPayout form;
         form.show();
         TypeText(form.edReqCode, "ABCDEFGH");
         form.ReqCodeButton()->Click();
         TypeText(form.edReceiptCode, "123456");
         form.ReceiptCodeButton()->Click();
         // The reply's ERRMSG is shown after "ERROR: ".
         EXPECT_EQ(form.labStatus->text(), "ERROR: Code spent");
     }},
    {"ForcedPayoutConfirmsOnlyWhatTheServerAccepted", {{"EFFECTPAYOUT", Ok}},
     [](TWireFixture& t) {
         // Text number 281 is stored as "Paid out", the one message expected after the server's
         // good reply.
         TWireFixture::StoreShownTexts({{281, "Paid out"}});
         TF_ForcePayout form(QString::fromUtf8("Lost the slip long ago"), "W-31");
         form.btnOkClick();
         EXPECT_EQ(t.Recorded().Messages(), QStringList{"Paid out"});
     }},
};

// As for EveryRequest, each Name must be unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(EveryReply, WireReplies, ::testing::ValuesIn(ReplyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
