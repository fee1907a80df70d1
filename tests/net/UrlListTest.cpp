/*
 * Tests loading the program's configuration into TUrlList. The parameters file gives the host,
 * paths, TLS choice and timeout, and the terminal file gives the application fields and script
 * names. The tests cover how script, web root and page addresses are built from them, how
 * duplicate, missing and odd lines are read, how the CA file path is resolved, and that a missing
 * or unreadable file throws. A last test covers clearing the session record.
 */
#include "net/UrlList.h"
#include "TestHome.h"
#include "net/AgentBaseData.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Load takes no path: it reads the two files that the test home has just written.
TUrlList Load(const TTestHome& home, const QStringList& params,
              const QStringList& terminal = TTestHome::DefaultTerminal()) {
    home.WriteParameters(params);
    home.WriteTerminal(terminal);
    TUrlList list;
    list.Load();
    return list;
}

} // namespace

TEST(UrlList, ScriptsGoOverHttpsWhenAskedButWebPagesStayPlain) {
    TTestHome home;
    const TUrlList u =
        Load(home, {"header", "", "USE_SSL=1", "SCRIPT_HOST_NAME= bets.example ", "ASPPATH=/scripts/",
                    "WEB_ROOT_PATH=/web", "MAINPAGEURL=/main.html", "TIMEOUT=abc"});
    EXPECT_EQ(u.ScriptBaseAddress(), "https://bets.example/scripts/");
    EXPECT_EQ(u.WebRootAddress(), "http://bets.example/web");
    EXPECT_EQ(u.MainPageAddress(), "http://bets.example/web/main.html");
    // With USE_SSL scripts use https, and the script name is lower-cased and appended. Passing
    // true keeps that script on plain http, and web pages stay http either way.
    EXPECT_EQ(u.URL("PLACE"), "https://bets.example/scripts/place");
    EXPECT_EQ(u.URL("BROWSE_PAYOUTAC", true), "http://bets.example/scripts/browse_payoutac");
    EXPECT_EQ(u.TimeoutText(), "0");
    EXPECT_EQ(u.ApplicationName(), "KalvoTest");
    EXPECT_EQ(u.ApplicationId(), "7");
    EXPECT_EQ(u.Value("XDataName"), "data");
}

TEST(UrlList, FirstTwoLinesAreNeverReadAndTheFirstOccurrenceWins) {
    TTestHome home;
    TUrlList u =
        Load(home, {"USE_SSL=1", "SCRIPT_HOST_NAME=ignored", "SCRIPT_HOST_NAME=host.a", "TIMEOUT=20"});
    EXPECT_FALSE(u.UseSsl());
    EXPECT_EQ(u.HostAddress(), "http://ignored"); // the first line of that name, wherever it is
    EXPECT_EQ(u.TimeoutSeconds(), 20);

    // A later line with the same name makes the key seen, but the first line's value wins.
    u = Load(home, {"USE_SSL=1", "x", "SCRIPT_HOST_NAME=h", "use_ssl=0"});
    EXPECT_TRUE(u.UseSsl());
    EXPECT_EQ(u.ScriptBaseAddress(), "https://h");
}

TEST(UrlList, FullAddressHostIsUsedUnchangedAndWebRootBaseWins) {
    TTestHome home;
    const TUrlList u = Load(home, {"h", "h", "USE_SSL=1", "SCRIPT_HOST_NAME=http://10.0.0.5:8080",
                                   "ASPPATH=/s/", "WEB_ROOT_BASE=pages.example", "SERVSELECTION=2"});
    EXPECT_EQ(u.ScriptBaseAddress(), "http://10.0.0.5:8080/s/");
    EXPECT_EQ(u.WebRootAddress(), "http://pages.example");
    EXPECT_EQ(u.MainPageAddress(), "");
    EXPECT_EQ(u.ServerSection(), "URL_SERVER_2");
}

TEST(UrlList, KeysAreTrimmedCaseInsensitiveFirstWinsAndMissingGivesTheBase) {
    TTestHome home;
    const TUrlList u = Load(home, {"h", "h", "SCRIPT_HOST_NAME=h", "ASPPATH=/s/"},
                            {"APPNAME= Shop ", "login =x", "LOGIN=  log.php  ", "login=second", "CA_FILE=x"});
    EXPECT_EQ(u.URL("Login"), "http://h/s/log.php");
    // A script with no line in the terminal file gives only the script base address.
    EXPECT_EQ(u.URL("PLACE"), "http://h/s/");
    EXPECT_EQ(u.ApplicationName(), "Shop");
}

TEST(UrlList, CaFileIsResolvedAgainstTheProgramFolder) {
    TTestHome home;
    // A relative CA_FILE is joined to the program folder, while an absolute one is kept.
    EXPECT_EQ(Load(home, {"h", "h", "CA_FILE=certs/ca.pem"}).CaFile(), home.Path() + "certs/ca.pem");
    EXPECT_EQ(Load(home, {"h", "h", "CA_FILE=/etc/ca.pem"}).CaFile(), "/etc/ca.pem");
}

TEST(UrlList, MissingOrUnreadableFileRaisesTheConfigurationError) {
    TTestHome home;
    // Without the parameters file Load throws with this message.
    QFile::remove(home.Path() + "MarrowParams.ini");
    TUrlList list;
    try {
        list.Load();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Configuration file Exception");
    }
    // A file that exists but cannot be read as text (here a folder in its place) is just as fatal.
    TTestHome other;
    QFile::remove(other.Path() + "Kalvoterminal40.ini");
    // A folder in place of the terminal file throws as well.
    ASSERT_TRUE(QDir().mkdir(other.Path() + "Kalvoterminal40.ini"));
    EXPECT_THROW(TUrlList().Load(), Exception);
}

TEST(SessionRecord, ClearKeepsTheInstalledVersion) {
    TAgentBaseData s;
    EXPECT_EQ(s.TerminalID, 0);
    // A fresh record shows its version as 0.00.
    EXPECT_EQ(s.AppVersionText(), "0.00");
    s.AppVersion.SetValue(4.11);
    s.ShopName = "Corner";
    s.LoginID = 5;
    s.EUMEMBER = true;
    s.ForceLogin = true;
    // Clear empties the fields set above but keeps the installed version.
    s.Clear();
    EXPECT_TRUE(s.ShopName.isEmpty());
    EXPECT_EQ(s.LoginID, 0);
    EXPECT_FALSE(s.EUMEMBER);
    EXPECT_FALSE(s.ForceLogin);
    EXPECT_EQ(s.AppVersionText(), "4.11");
}
