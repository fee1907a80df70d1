// The real terminal start-up, logon, parameter download and logout against kalvo-server running
// in-process on a temporary, seeded database.
#if __has_include("KalvoServer.h")

#include "DialogRecorder.h"
#include "GlobalsFixture.h"
#include "MainWindowFixture.h"
#include "TestHome.h"
#include "app/Kalvo400Main.h"
#include "betting/Ledger.h"
#include "logon/LogonHttps.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"

#include "storage/DatabasePool.h"
#include "InProcessServer.h"
#include "seed/Seeder.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvo_server;
using TMain = TF_Kalvo400Main;

// Drives the real main window against an in-process server. Each test gets a fresh server, a
// terminal home pointed at its address, and the server's parameter lines and a terminal section
// written before the window starts.
class EndToEndTest : public TMainWindowFixture {
protected:
    void SetUp() override {
        // The server must exist first, because its address feeds the terminal set-up and its
        // parameter lines go into the home files.
        Server = std::make_unique<TInProcessServer>();
        SetUpTerminal(QString::fromStdString(Server->BaseUrl()));
        Home->WriteParameters(Server->ParameterLines());
        Home->WriteTerminal({"[Terminal]", "APPNAME=KalvoE2E", "APPID=388", "XDataName=data", "LOGIN=login",
                             "LOGOUT=logout", "STRDATA=strdata", "TERMPARAMS=termparams"});
        // Installs 4.11, the version the title checks expect; a test can reinstall another version
        // before its next start.
        Install("4.11");
    }
    void TearDown() override {
        // The fixture's teardown runs first, while the server is still there to answer.
        TMainWindowFixture::TearDown();
        Server.reset();
    }
    // Writes uninstall.ini with CRLF lines holding the installed version and an update address on
    // this server.
    void Install(const QString& version) {
        Home->WriteFile("uninstall.ini", "AppName=Kalvo388\r\nAppVersion=" + version +
                                             "\r\nUpdateURL=" + QString::fromStdString(Server->BaseUrl()) +
                                             "/web/version.txt\r\n");
    }
    // A refused operator gives up, which ends the program.
    void StartAndLogOn(const QString& user, const QString& password) {
        // The answer has to be registered before the start, because the logon dialog opens as a
        // modal during it.
        Recorder->OnModal("TF_LogonHttps", LogOnAs(user, password, TWhenRefused::GiveUp));
        TMainWindowFixture::StartAndLogOn();
    }

    std::unique_ptr<TInProcessServer> Server;
};

TEST_F(EndToEndTest, StartUpLogonParametersAndLogout) {
    StartAndLogOn("gib", "gib12345");
    ASSERT_TRUE(Window->LoggedIn()) << Recorder->Log().join(" | ").toStdString();
    EXPECT_TRUE(Recorder->Messages().isEmpty()) << Recorder->Messages().join(" | ").toStdString();
    // The terminal ID 4 and the shop name come from the seeded database for this operator.
    EXPECT_EQ(Session().TerminalID, 4);
    EXPECT_TRUE(Window->windowTitle().endsWith(" V 4.11 - Logged in as: " + Session().ShopName));
    EXPECT_FALSE(Session().ShopName.isEmpty());

    // The server's display texts and this terminal's parameters are stored.
    EXPECT_FALSE(Texts().NeedsDownload());
    // Text 325 ends in the server's ledger path, which shows the stored texts are the downloaded
    // ones.
    EXPECT_TRUE(Texts().Text(325).endsWith("/web/ledger"));
    EXPECT_EQ(Window->Button(TMain::Close)->getCaption(), Texts().Text(8));
    EXPECT_TRUE(TermSettings().IsFeatureSet(2));
    EXPECT_TRUE(TermSettings().IsFeatureSet(6));
    EXPECT_FALSE(TermSettings().IsFeatureSet(8));
    EXPECT_EQ(TermSettings().MaxFolds(), 6);
    EXPECT_GT(TermSettings().MinStake().GetValue(), 0.0);
    EXPECT_EQ(TermSettings().ParamText(10), "Good luck!");
    EXPECT_EQ(TRegistryPrinterCfg(ApplicationName()).SlipLogoFile(), "Logo01.jpg");
    EXPECT_TRUE(Window->Button(TMain::Liability)->isVisible());
    EXPECT_TRUE(Window->Button(TMain::Liability)->getEnabled());
    EXPECT_TRUE(Window->Button(TMain::EnterBet)->isVisible());
    EXPECT_TRUE(Window->Button(TMain::WinPayout)->isVisible());
    EXPECT_TRUE(Window->Button(TMain::Deposit)->isVisible());
    EXPECT_TRUE(Window->Button(TMain::ACPayout)->isVisible());
    EXPECT_TRUE(Window->Button(TMain::Report)->isVisible());
    EXPECT_FALSE(Window->Button(TMain::OpenNewAC)->isVisible()) << "switched off by the seed's feature 6";
    // 216 is 90 above Liability's full-column top of 306: the hidden OpenNewAC frees its 50, and
    // another hidden button above frees 40.
    EXPECT_EQ(Window->Button(TMain::Liability)->getTop(), 216);

    // After the logout the server no longer accepts the session.
    Window->close();
    // Closing logs out, so the connection is gone and a fresh connection's post to termparams gets
    // status 103.
    EXPECT_FALSE(HasConnection());
    THttpBaseConnection probe;
    probe.PostForm(QString::fromStdString(Server->BaseUrl()) + "/scripts/termparams");
    EXPECT_EQ(probe.StatusCode(), 103);
}

TEST_F(EndToEndTest, WrongPasswordAndOutdatedVersionEndTheProgram) {
    StartAndLogOn("gib", "wrong");
    EXPECT_FALSE(Window->LoggedIn());
    // A refused password shows text 13 once, and because the operator gives up, the program is
    // asked to close.
    EXPECT_EQ(Recorder->Messages(), QStringList{Texts().Text(13)});
    EXPECT_TRUE(Window->CloseRequested());
    // The first window and the globals are released so the second start reads the reinstalled
    // version afresh.
    Window.reset();
    ReleaseGlobals();

    // After reinstalling as 3.50, even the correct password must end without a logon and with
    // exactly one non-empty message.
    Install("3.50");
    // Cleared so the message count covers only the second start.
    Recorder->ClearLog();
    StartAndLogOn("gib", "gib12345");
    EXPECT_FALSE(Window->LoggedIn());
    ASSERT_EQ(Recorder->Messages().size(), 1);
    EXPECT_FALSE(Recorder->Messages().front().isEmpty());
    EXPECT_TRUE(Window->CloseRequested());
}

TEST_F(EndToEndTest, PagesFollowTheTerminalsRegion) {
    const struct {
        const char* user;
        const char* password;
        const char* mainPage;
        const char* ledger;
    } cases[] = {{"demo", "demo1234", "Welcome to the counter", "Recent bets"},
                 {"berlin", "berlin1234", "Willkommen an der Theke", "Letzte Wetten"}};
    // Each operator belongs to a different region, so the main page and the ledger must both come
    // back in that region's words.
    for (const auto& c : cases) {
        StartAndLogOn(c.user, c.password);
        ASSERT_TRUE(Window->LoggedIn()) << c.user;
        THttpBaseConnection browser; // what the web view fetches, from the same machine
        ASSERT_TRUE(browser.GetRaw(Window->MainPageAddress(), QString()));
        EXPECT_TRUE(browser.ReplyText().contains(c.mainPage)) << browser.ReplyText().toStdString();
        // The ledger's address as the server handed it with the parameters, signed for this session.
        const QString ledger = TermSettings().ParamText(TF_Ledger::AddressParam);
        ASSERT_FALSE(ledger.isEmpty());
        // The second argument carries terminalid set to this session's TerminalID.
        ASSERT_TRUE(browser.GetRaw(ledger, "terminalid=" + QString::number(Session().TerminalID)));
        EXPECT_TRUE(browser.ReplyText().contains(c.ledger)) << browser.ReplyText().toStdString();
        // The window and the terminal globals are released so the next case starts and logs on
        // from scratch.
        Window.reset();
        ReleaseTerminalGlobals();
    }
}

#endif
