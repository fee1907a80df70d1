/*
 * Tests the base HTTP connection against a fake server that records each request. The tests cover
 * how requests are built: the data1 query carrying the terminal number, the session pair leading
 * the form body, and how typed values are encoded. They cover how replies become a line list and a
 * status block, including HTML line tags, declared charsets and a byte order mark. Logon and
 * logout fill or use the session record, and every transport failure must come back as status 1108
 * with exception number 201 rather than as a thrown exception.
 */
#include "net/HttpBaseConnection.h"
#include "ClosedPort.h"
#include "GlobalsFixture.h"
#include "net/AgentBaseData.h"
#include "net/UrlList.h"
#include "platform/Globals.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

using namespace std::chrono_literals;

class ConnectionTest : public TGlobalsFixture {};

TEST_F(ConnectionTest, PostBeforeLogonCarriesTerminalZeroAndNoSessionPair) {
    Server->Reply("/scripts/place", "STATUS=0\r\nERRCODE=0\r\n");
    // Before logon the terminal number is 0, so the query is data1=0 and the body holds only the
    // given pairs, with no session pair and no cookie.
    EXPECT_TRUE(Connection().PostForm(Url("PLACE"), {"stake=5.00", "rnd=12"}));
    const TRecordedRequest r = Server->LastRequest();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Query, "data1=0");
    EXPECT_EQ(r.FormPairs, (TPairs{{"stake", "5.00"}, {"rnd", "12"}}));
    EXPECT_EQ(r.Headers.count("Cookie"), 0u);
    EXPECT_EQ(r.Headers.find("Accept")->second, "text/html, */*");
}

TEST_F(ConnectionTest, SessionPairLeadsTheBodyOnceLoggedOn) {
    // The three numbers reappear below as data1=31, loginid=4400 and sessionid=123456789.
    FakeLogon(31, 4400, 123456789);
    Server->Reply("/scripts/termparams", "STATUS=0\r\n");
    EXPECT_TRUE(Connection().PostForm(Url("TERMPARAMS")));
    TRecordedRequest r = Server->LastRequest();
    EXPECT_EQ(r.Query, "data1=31");
    EXPECT_EQ(r.Body, "loginid=4400&sessionid=123456789");

    // An empty extra query adds nothing after data1. A non-empty one is joined with &, giving
    // data1=31&page=2, and the session pair still comes first in the body.
    EXPECT_TRUE(Connection().PostFormWithQuery(Url("TERMPARAMS"), "", {"a=1"}));
    EXPECT_EQ(Server->LastRequest().Query, "data1=31");
    EXPECT_TRUE(Connection().PostFormWithQuery(Url("TERMPARAMS"), "page=2", {"a=1"}));
    r = Server->LastRequest();
    EXPECT_EQ(r.Query, "data1=31&page=2");
    EXPECT_EQ(r.FormPairs, (TPairs{{"loginid", "4400"}, {"sessionid", "123456789"}, {"a", "1"}}));
}

TEST_F(ConnectionTest, ATypedValueArrivesIntactAsOneParameter) {
    Server->Reply("/scripts/openac", "STATUS=0\r\n");
    // The value holds &, =, %, +, a line break and a text that looks like a second loginid pair.
    // Correct encoding must keep it one value, so exactly two pairs arrive and the name value
    // keeps everything after its first =.
    const QString nasty = QString::fromUtf8("Tom & Jerry=1%2+3\r\nloginid=9&x=ü");
    EXPECT_TRUE(Connection().PostForm(Url("OPENAC"), {"name=" + nasty, "surname=Smith"}));
    const TRecordedRequest r = Server->LastRequest();
    ASSERT_EQ(r.FormPairs.size(), 2u);
    EXPECT_EQ(r.FormPairs[0].first, "name");
    EXPECT_EQ(QString::fromStdString(r.FormPairs[0].second), nasty);
    EXPECT_EQ(r.FormPairs[1], (std::pair<std::string, std::string>{"surname", "Smith"}));
}

TEST_F(ConnectionTest, ReplyLinesAndStatusAreReadAndReplaced) {
    Server->Reply("/scripts/getwin", "STATUS=0\r\nERRCODE=0\r\nWIN=12.50\r\nSTATUS_DESC=ok\r\n");
    EXPECT_TRUE(Connection().PostForm(Url("GETWIN")));
    // The lookup with win finds the line WIN, so reply keys are matched without regard to case.
    EXPECT_DOUBLE_EQ(Connection().ReplyList().FloatValue("win"), 12.5);
    EXPECT_EQ(Connection().ReplyText(), "STATUS=0\r\nERRCODE=0\r\nWIN=12.50\r\nSTATUS_DESC=ok\r\n");
    EXPECT_EQ(Connection().StatusDescription(), "ok");

    Server->Reply("/scripts/getwin", "ERRCODE=3\r\n");
    // A reply with no STATUS line fails with status 101 and code 1108. The list is replaced, not
    // merged, so the earlier WIN line is gone.
    EXPECT_FALSE(Connection().PostForm(Url("GETWIN")));
    EXPECT_EQ(Connection().StatusCode(), 1108);
    EXPECT_EQ(Connection().Status().Status(), 101);
    EXPECT_EQ(Connection().ReplyList().Value("WIN"), "");
}

TEST_F(ConnectionTest, GetVariantsTreatStatusAsThePartSays) {
    Server->Reply("/scripts/leagueurl", "STATUS=103\r\nA=1");
    // GetParsed succeeds on STATUS=103 and leaves StatusCode at 0, so this variant does not judge
    // the reply by its status.
    EXPECT_TRUE(Connection().GetParsed(Url("LEAGUEURL"), "x=1&y=2"));
    EXPECT_EQ(Connection().StatusCode(), 0);
    EXPECT_EQ(Server->LastRequest().Method, "GET");
    EXPECT_EQ(Server->LastRequest().Query, "x=1&y=2");

    EXPECT_TRUE(Connection().GetParsed(Url("LEAGUEURL"), ""));
    EXPECT_EQ(Server->LastRequest().Query, "");

    Server->Reply("/version.txt", "4.12\r\nnotes");
    // GetRaw keeps the reply bytes in RawReply and still splits them into lines, so Line(0) is the
    // version text.
    EXPECT_TRUE(Connection().GetRaw(Server->BaseUrl() + "/version.txt", ""));
    EXPECT_EQ(Connection().StatusCode(), 0);
    EXPECT_EQ(Connection().Status().Status(), 0);
    EXPECT_EQ(Connection().ReplyList().Line(0), "4.12");
    EXPECT_EQ(Connection().RawReply(), "4.12\r\nnotes");

    Server->Reply("/scripts/strdata", "STATUS=0\r\nVERSION=17\r\nTEXTSTRING(1)=Exit\r\n");
    // The arguments 2 and 1 become regionid=2 and type=1. The reply's VERSION value is stored as
    // the session's StringVersion.
    EXPECT_TRUE(Connection().GetTexts(Url("STRDATA"), 2, 1));
    EXPECT_EQ(Server->LastRequest().Query, "type=1&regionid=2");
    EXPECT_EQ(Session().StringVersion, 17);
    Server->Reply("/scripts/strdata", "STATUS=0\r\nEXCEPTNUM=4\r\n");
    // STATUS=0 without an ERRCODE line, here with an EXCEPTNUM, makes GetTexts fail.
    EXPECT_FALSE(Connection().GetTexts(Url("STRDATA"), 1, 1));
}

TEST_F(ConnectionTest, LogonSendsItsLinesAndFillsTheSessionWhenEchoed) {
    Session().AppVersion.SetValue(4.11);
    // The fake server echoes back the SessionID the client sent, which is what lets the session
    // record be filled.
    Server->ReplyWith("/scripts/login", [](const TRecordedRequest& r) {
        TCannedReply reply;
        reply.Body =
            "STATUS=0\r\nERRCODE=0\r\nTerminalID=31\r\nLoginID=4400\r\nSessionID=" + r.Form("SessionID") +
            "\r\nShopName=Corner Shop\r\nCurrency=EUR\r\nReceiptHeader=Kalvo\r\nLastLogin=2026-12-12 "
            "10:00\r\nStringVersion=17\r\nREGIONID=2\r\nEUMEMBER=0\r\nActivate=TRUE\r\n";
        return reply;
    });
    ASSERT_TRUE(Connection().Logon(Url("LOGIN"), "anna", "p&ss=word", false));
    const TRecordedRequest r = Server->LastRequest();
    // Logon sends no data1 query. Its seven form pairs must come in this fixed order, with
    // password characters such as & and = kept intact.
    EXPECT_EQ(r.Query, "");
    ASSERT_EQ(r.FormPairs.size(), 7u);
    const char* names[] = {"username", "password", "SessionID", "CKey", "SKey", "AppVersion", "ForceLogin"};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(r.FormPairs[i].first, names[i]);
    EXPECT_EQ(r.Form("password"), "p&ss=word");
    // The generated SessionID and CKey are both nine characters long.
    EXPECT_EQ(r.Form("SessionID").size(), 9u);
    EXPECT_EQ(r.Form("CKey").size(), 9u);
    EXPECT_EQ(r.Form("AppVersion"), "4.11");
    // ForceLogin is 0 because the last Logon argument was false.
    EXPECT_EQ(r.Form("ForceLogin"), "0");

    const TAgentBaseData& s = Session();
    EXPECT_EQ(s.TerminalID, 31);
    EXPECT_EQ(s.LoginID, 4400);
    EXPECT_EQ(s.SessionID, std::stoi(r.Form("SessionID")));
    EXPECT_EQ(s.ShopName, "Corner Shop");
    EXPECT_EQ(s.StringVersion, 17);
    EXPECT_EQ(s.REGIONID, 2);
    EXPECT_FALSE(s.EUMEMBER);
    EXPECT_FALSE(s.ForceLogin);
    EXPECT_TRUE(Connection().IsActivated());
}

TEST_F(ConnectionTest, LogonWithoutTheEchoedNumberAsksToForce) {
    // The reply's SessionID=1 differs from the number sent. Logon still returns true, but LoginID
    // stays 0 and ForceLogin is set. The session keeps the number the client generated.
    Server->Reply("/scripts/login",
                  "STATUS=0\r\nERRCODE=0\r\nTerminalID=31\r\nLoginID=4400\r\nSessionID=1\r\n");
    ASSERT_TRUE(Connection().Logon(Url("LOGIN"), "anna", "pw", true));
    EXPECT_EQ(Server->LastRequest().Form("ForceLogin"), "1");
    EXPECT_EQ(Session().LoginID, 0);
    EXPECT_TRUE(Session().ForceLogin);
    EXPECT_TRUE(Session().EUMEMBER); // absent counts as a member
    EXPECT_EQ(Session().SessionID, std::stoi(Server->LastRequest().Form("SessionID")));

    Session().TerminalID = 99;
    Server->Reply("/scripts/login", "ERRCODE=0\r\n");
    // A reply without STATUS makes Logon fail and leaves the terminal number set just before
    // untouched.
    EXPECT_FALSE(Connection().Logon(Url("LOGIN"), "anna", "pw", false));
    EXPECT_EQ(Session().TerminalID, 99); // a bad status leaves the record alone
}

TEST_F(ConnectionTest, LogoutPostsTheLogId) {
    FakeLogon(3, 77, 5);
    Server->Reply("/scripts/logout", "STATUS=0");
    Connection().Logout(Url("LOGOUT"), 77);
    // Logout's body is the session pair followed by logoutlogid.
    EXPECT_EQ(Server->LastRequest().FormPairs,
              (TPairs{{"loginid", "77"}, {"sessionid", "5"}, {"logoutlogid", "77"}}));
}

TEST_F(ConnectionTest, OnlyTrueOrANonZeroNumberActivatesTheTerminal) {
    // Case is ignored for TRUE and false, any non-zero number counts, and a leading blank or
    // another word does not activate.
    const std::pair<const char*, bool> cases[] = {{"TRUE", true},   {"1", true},   {"5", true},
                                                  {"false", false}, {"0", false},  {"", false},
                                                  {" true", false}, {"yes", false}};
    for (const auto& [value, expected] : cases) {
        Server->Reply("/scripts/login", std::string("STATUS=0\r\nActivate=") + value + "\r\n");
        // The flag is read from any parsed reply, not only from Logon, and each new reply decides
        // it afresh.
        Connection().GetParsed(Url("LOGIN"), "");
        EXPECT_EQ(Connection().IsActivated(), expected) << "Activate=" << value;
    }
    // A reply without an Activate line turns the flag off again after the true cases above.
    Server->Reply("/scripts/login", "STATUS=0\r\n");
    Connection().GetParsed(Url("LOGIN"), "");
    EXPECT_FALSE(Connection().IsActivated());
}

TEST_F(ConnectionTest, HtmlRepliesReadLikePlainLines) {
    // p and br tags, in either case and with or without a slash, become line breaks. Closing tags
    // after B=2 stay in its value, since only those tags are cut.
    Server->Reply("/scripts/spurl", "<html><body><p>STATUS=0<br>A=1<BR />B=2</p></body></html>");
    EXPECT_TRUE(Connection().GetParsed(Url("SPURL"), ""));
    EXPECT_EQ(Connection().ReplyList().IntValue("A"), 1);
    EXPECT_EQ(Connection().ReplyList().Value("B"), "2</p></body></html>");
}

// "ERRMSG=5 € für Müller" in the charset each case's server declares.
struct TCharsetCase {
    const char* Name;
    // The Content-Type header the fake server sends with the reply.
    const char* ContentType;
    std::string Body;
};

// Listed by what the case holds, not by its bytes.
void PrintTo(const TCharsetCase& c, std::ostream* os) {
    *os << c.Name;
}

class ReplyCharset : public TGlobalsFixture, public ::testing::WithParamInterface<TCharsetCase> {};

// Each body must decode to the same text. A reply with no charset or an unknown one is read as
// UTF-8.
TEST_P(ReplyCharset, DeclaredCharsetIsHonouredAndUtf8IsTheDefault) {
    Server->Reply("/scripts/getwin", {"STATUS=0\r\nERRMSG=" + GetParam().Body + "\r\n", 200,
                                      GetParam().ContentType});
    EXPECT_TRUE(Connection().PostForm(Url("GETWIN")));
    EXPECT_EQ(Connection().ReplyList().Value("ERRMSG"), QString::fromUtf8("5 \u20ac f\u00fcr M\u00fcller"));
}

INSTANTIATE_TEST_SUITE_P(
    ConnectionTest, ReplyCharset,
    ::testing::Values(TCharsetCase{"Windows1252", "text/plain; charset=windows-1252", "5 \x80 f\xfcr M\xfcller"},
                      TCharsetCase{"Iso885915Quoted", "text/html;charset=\"ISO-8859-15\"",
                                   "5 \xa4 f\xfcr M\xfcller"},
                      TCharsetCase{"Utf8Declared", "text/plain; charset=UTF-8", "5 \u20ac f\u00fcr M\u00fcller"},
                      TCharsetCase{"NoneDeclared", "text/plain", "5 \u20ac f\u00fcr M\u00fcller"},
                      TCharsetCase{"UnknownDeclared", "text/plain; charset=x-unheard-of",
                                   "5 \u20ac f\u00fcr M\u00fcller"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ConnectionTest, AByteOrderMarkIsNoPartOfTheFirstKey) {
    for (const char* type : {"text/plain", "text/plain; charset=utf-8"}) {
        // Whether or not UTF-8 is declared, the mark must be dropped. Otherwise the first key
        // would not read as STATUS, and the post would fail for lack of a status.
        Server->Reply("/scripts/getwin", {"\xEF\xBB\xBFSTATUS=0\r\nERRCODE=7\r\n", 200, type});
        EXPECT_TRUE(Connection().PostForm(Url("GETWIN"))) << type;
        EXPECT_EQ(Connection().ReplyList().IntValue("ERRCODE"), 7) << type;
    }
}

TEST(ReplyNormalisation, CutsAtPAndBrTagsOnly) {
    const auto N = THttpBaseConnection::NormaliseReply;
    // A space before br and around its slash is allowed. Closing p tags and tags with attributes
    // are left as they are, as is a br with no closing >.
    EXPECT_EQ(N("A=1<br>B=2<BR/>C=3"), "A=1\r\nB=2\r\nC=3");
    EXPECT_EQ(N("A=1< br / >B=2"), "A=1\r\nB=2");
    EXPECT_EQ(N("A=1</p>B=2"), "A=1</p>B=2");
    EXPECT_EQ(N("A=1<P class=x>B=2"), "A=1<P class=x>B=2");
    EXPECT_EQ(N("A=1<p/>B=2"), "A=1\r\nB=2");
    EXPECT_EQ(N("<b>A</b>=1"), "<b>A</b>=1");
    EXPECT_EQ(N("A=1<br"), "A=1<br");
    EXPECT_EQ(N("A=1<br>B=2<br"), "A=1\r\nB=2<br");
    // A stray > before a tag does not end it; only the > of the br tag does.
    EXPECT_EQ(N("A=2>1<br>"), "A=2>1\r\n");
    EXPECT_EQ(N(""), "");
}

TEST(ReplyNormalisation, FoldsDoubledLineBreaksWithoutOverlap) {
    const auto N = THttpBaseConnection::NormaliseReply;
    // One p tag beside a line break gives two breaks, which fold to one.
    EXPECT_EQ(N("A=1<p>\r\nB=2"), "A=1\r\nB=2");
    // Each pair of breaks folds once without overlap, so three breaks become two and four become
    // two.
    EXPECT_EQ(N("A=1\r\n\r\n\r\nB=2"), "A=1\r\n\r\nB=2");
    EXPECT_EQ(N("A=1<p>\r\n\r\nB=2"), "A=1\r\n\r\nB=2");
    EXPECT_EQ(N("A=1\r\n\r\n\r\n\r\nB=2"), "A=1\r\n\r\nB=2");
}

TEST_F(ConnectionTest, TransportFailuresBecomeStatus1108WithoutException) {
    const TClosedPort closed;
    ASSERT_GT(closed.Port(), 0);
    const QString deadUrl = closed.BaseUrl() + "/x";

    // A closed port, a host in the reserved .invalid domain that never resolves, an unsupported
    // scheme and a malformed address must all end the same way.
    const QString cases[] = {deadUrl, "http://no-such-host.invalid/x", "ftp://127.0.0.1/x", "not a url"};
    for (const QString& url : cases) {
        EXPECT_FALSE(Connection().PostForm(url, {"a=1"})) << url.toStdString();
        EXPECT_EQ(Connection().StatusCode(), 1108);
        EXPECT_EQ(Connection().Status().Status(), 1108);
        EXPECT_EQ(Connection().Status().ExceptNum(), 201);
        EXPECT_FALSE(Connection().Status().ExceptMessage().isEmpty());
        // A failed request leaves the reply list empty, so no value from an earlier reply can be
        // read.
        EXPECT_EQ(Connection().ReplyList().Count(), 0);
        EXPECT_FALSE(Connection().GetRaw(url, ""));
    }
    // HTTP 500 is a transport failure even though its body says STATUS=0, and the message names
    // the code.
    Server->Reply("/scripts/place", "STATUS=0", 500);
    EXPECT_FALSE(Connection().PostForm(Url("PLACE")));
    EXPECT_EQ(Connection().Status().ExceptNum(), 201);
    EXPECT_TRUE(Connection().Status().ExceptMessage().contains("500"));
}

TEST_F(ConnectionTest, AStalledServerIsGivenUp) {
    // No CA file and small limits, so a reply delayed by three seconds must be abandoned with
    // exception 201.
    Connection().SetOptions({QString(), 2, 1});
    TCannedReply slow;
    slow.Body = "STATUS=0";
    slow.Delay = 3s;
    Server->Reply("/scripts/place", slow);
    EXPECT_FALSE(Connection().PostForm(Url("PLACE")));
    EXPECT_EQ(Connection().Status().ExceptNum(), 201);
}

TEST_F(ConnectionTest, AReplyLargerThanTheCapFailsTheRequest) {
    TConnectionOptions options;
    options.MaxReplyBytes = 64 * 1024;
    Connection().SetOptions(options);
    // With a 64 KiB cap, a reply padded to 63 KiB fits and one padded to 65 KiB is refused.
    Server->Reply("/scripts/place", "STATUS=0\r\nPAD=" + std::string(63 * 1024, 'x'));
    EXPECT_TRUE(Connection().PostForm(Url("PLACE")));
    Server->Reply("/scripts/place", "STATUS=0\r\nPAD=" + std::string(65 * 1024, 'x'));
    EXPECT_FALSE(Connection().PostForm(Url("PLACE")));
    EXPECT_EQ(Connection().StatusCode(), 1108);
    EXPECT_TRUE(Connection().Status().ExceptMessage().contains("larger than"));
    EXPECT_EQ(Connection().ReplyList().Count(), 0);
    // The default cap is at least 10 MiB.
    EXPECT_GE(TConnectionOptions().MaxReplyBytes, 10 * 1024 * 1024);
}

TEST_F(ConnectionTest, ProxyVariablesOfTheEnvironmentAreIgnored) {
    QString deadProxy;
    {
        // A server that is started and then destroyed leaves an address nobody listens on, so
        // using the proxy would make the post fail.
        TFakeServer gone;
        deadProxy = gone.BaseUrl();
    }
    const QByteArray names[] = {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"};
    for (const QByteArray& name : names)
        qputenv(name.constData(), deadProxy.toLatin1());
    // Removing both no_proxy spellings stops them from exempting the local server.
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    Server->Reply("/scripts/place", "STATUS=0\r\n");
    const bool sent = Connection().PostForm(Url("PLACE"));
    // The variables are removed before the checks so a failing expectation cannot leave them set
    // for later tests.
    for (const QByteArray& name : names)
        qunsetenv(name.constData());
    EXPECT_TRUE(sent) << Connection().Status().ExceptMessage().toStdString();
    EXPECT_EQ(Server->RequestCount(), 1u);
}

TEST_F(ConnectionTest, HttpsTrustsOnlyTheConfiguredAuthority) {
    QTemporaryDir dir;
    const TSelfSignedCert cert(dir.path().toStdString());
    TFakeServer tls(cert.CertFile, cert.KeyFile);
    tls.Reply("/scripts/login", "STATUS=0\r\nERRCODE=0\r\n");
    const QString url = tls.BaseUrl() + "/scripts/login";

    // The self-signed certificate is not trusted by default, so the handshake fails before any
    // request reaches the server.
    EXPECT_FALSE(Connection().GetParsed(url, ""));
    EXPECT_EQ(Connection().Status().ExceptNum(), 201);
    EXPECT_EQ(tls.RequestCount(), 0u);

    // Naming the certificate as the CA file makes the same request succeed.
    Connection().SetOptions({QString::fromStdString(cert.CertFile), 5, 5});
    EXPECT_TRUE(Connection().GetParsed(url, ""));
    EXPECT_EQ(tls.RequestCount(), 1u);
}
