/*
 * Tests the terminal's main window against a scripted fake server: the start-up text download, the
 * timer-driven logon, the parameter download and feature switches, logout, error statuses from
 * tasks, the daily update check and the button column layout. The fixture queues canned replies
 * for strdata, login, termparams and logout, and it answers the logon dialog as operator anna; a
 * test may replace a reply before it starts the window. Paths lists the recorded request paths in
 * order, which is how most tests check what the window asked for and when.
 */
#include "app/Kalvo400Main.h"
#include "DialogRecorder.h"
#include "FakeServer.h"
#include "MainWindowFixture.h"
#include "TestHome.h"
#include "betting/Ledger.h"
#include "logon/LogonHttps.h"
#include "logon/UpdateClass.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "platform/ProgressMonitor.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using TMain = TF_Kalvo400Main;

// ButtonTops gives each of the nine buttons a top. Visible buttons stack from 6 with gaps of 40 or
// 50, and a hidden button takes the top of the next visible one while the gap below it disappears.
TEST(MainWindowLayout, HiddenButtonsLeaveNoGap) {
    const std::array<bool, 9> all = {true, true, true, true, true, true, true, true, true};
    auto noEnterBet = all;
    noEnterBet[TMain::EnterBet] = false;
    auto noLiability = all;
    noLiability[TMain::Liability] = false;
    auto onlyLast = std::array<bool, 9>{};
    onlyLast[TMain::ViewFixtures] = true;
    const struct {
        std::array<bool, 9> visible;
        std::array<int, 9> tops;
    } cases[] = {
        {all, {6, 46, 86, 136, 176, 216, 266, 306, 356}},
        {noEnterBet, {6, 6, 46, 96, 136, 176, 226, 266, 316}},
        {noLiability, {6, 46, 86, 136, 176, 216, 266, 306, 306}},
        {onlyLast, {6, 6, 6, 6, 6, 6, 6, 6, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMain::ButtonTops(c.visible), c.tops);
}

namespace {

// Echoes the request's SessionID and fixes LoginID 77 and TerminalID 42, which later tests read
// back as the logout id and the ledger ID; extra lines such as Activate are appended at the end.
std::string LoginReply(const TRecordedRequest& r, const std::string& extra) {
    return "STATUS=0\r\nERRCODE=0\r\nSessionID=" + r.Form("SessionID") +
           "\r\nLoginID=77\r\nTerminalID=42\r\nShopName=Corner\r\nStringVersion=3\r\nREGIONID=1\r\nEUMEMBER="
           "0\r\n" +
           extra;
}

// Closes the logon through its exit button and returns the dialog's result as the answer to the
// modal.
int Cancel(QDialog& dialog) {
    static_cast<TF_LogonHttps&>(dialog).ExitButton()->Click();
    return dialog.result();
}

} // namespace

class MainWindowTest : public TMainWindowFixture {
protected:
    void SetUp() override {
        Server = std::make_unique<TFakeServer>();
        SetUpTerminal(Server->BaseUrl());
        // The texts carry VERSION=3, the same value as the StringVersion the login reply reports.
        Server->Reply("/scripts/strdata",
                      "STATUS=0\r\nVERSION=3\r\nTEXTSTRING(1)=Exit\r\nTEXTSTRING(50)="
                      "Kalvo\r\nTEXTSTRING(4)=Enter Bet\r\n"
                      "TEXTSTRING(425)=Session ended\r\nTEXTSTRING(384)=No connection\r\n"
                      "TEXTSTRING(394)=Not activated\r\nTEXTSTRING(450)=Logged in as:\r\n");
        Server->ReplyWith("/scripts/login", [](const TRecordedRequest& r) {
            return TCannedReply{LoginReply(r, "Activate=true\r\n")};
        });
        // Feature ids 2 and 3 are switched on; the logon test shows that they hide Deposit and
        // Zephyn.
        Server->Reply("/scripts/termparams", "STATUS=0\r\nFEATUREID[2]=1\r\nFEATUREID[3]=1\r\nMINBET=1\r\n");
        Server->Reply("/scripts/logout", "STATUS=0\r\n");
        // Every logon dialog is answered as operator anna unless a test registers its own answer.
        Recorder->OnModal("TF_LogonHttps", LogOnAs("anna", "pw"));
    }
    void TearDown() override {
        TMainWindowFixture::TearDown();
        Server.reset();
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const TRecordedRequest& r : Server->Requests())
            paths.push_back(r.Path);
        return paths;
    }
    TTerminalButton* B(TMain::TButtonIndex i) const { return Window->Button(i); }

    std::unique_ptr<TFakeServer> Server;
};

TEST_F(MainWindowTest, StartUpFetchesTextsFirstAndWaitsForTheTimer) {
    Start();
    // Only the texts are fetched during start-up, and the logon waits for Timer1.
    EXPECT_EQ(Paths(), std::vector<std::string>{"/scripts/strdata"});
    EXPECT_EQ(Server->LastRequest().Query, "type=1&regionid=1");
    // No installed version is written, so the title shows 0.00 after text 50.
    EXPECT_EQ(Window->windowTitle(), "Kalvo V 0.00");
    EXPECT_EQ(B(TMain::EnterBet)->getCaption(), "Enter Bet");
    // Tasks stay disabled until the logon, while Close stays usable.
    EXPECT_FALSE(B(TMain::EnterBet)->getEnabled());
    EXPECT_TRUE(B(TMain::Close)->getEnabled());
    EXPECT_TRUE(Window->Timer1->isActive());
    EXPECT_TRUE(Window->LogonPending());
    // Every task has its dialog, so the whole column is offered.
    const std::pair<TMain::TButtonIndex, int> tops[] = {
        {TMain::EnterBet, 6},    {TMain::Zephyn, 46},     {TMain::Deposit, 86},
        {TMain::WinPayout, 136}, {TMain::ACPayout, 176},  {TMain::OpenNewAC, 216},
        {TMain::Report, 266},    {TMain::Liability, 306}, {TMain::ViewFixtures, 356},
    };
    for (const auto& [button, top] : tops) {
        EXPECT_TRUE(B(button)->isVisible()) << button;
        EXPECT_EQ(B(button)->getTop(), top) << button;
    }
    EXPECT_TRUE(B(TMain::Settings)->isVisible());
    EXPECT_TRUE(B(TMain::Login)->isVisible());
}

TEST_F(MainWindowTest, InstalledVersionComesFromTheProgramFolderWhereverItStarts) {
    Home->WriteFile("uninstall.ini", "AppName=Kalvo388\r\nAppVersion=4.11\r\n");
    // The working folder must differ from the home, so a correct title proves the version is read
    // from the program folder.
    ASSERT_NE(QDir::currentPath() + '/', Home->Path());
    Start();
    EXPECT_EQ(Window->windowTitle(), "Kalvo V 4.11");
}

TEST_F(MainWindowTest, StoredTextsAreNotFetchedAgain) {
    Start();
    // Dropping the window and the globals simulates a restart with the texts already stored.
    Window.reset();
    ReleaseGlobals();
    const size_t before = Server->RequestCount();
    Start();
    EXPECT_EQ(Server->RequestCount(), before);
}

TEST_F(MainWindowTest, LogonDownloadsParametersAndAFeatureSwitchHidesDeposit) {
    Start();
    EXPECT_TRUE(B(TMain::Deposit)->isVisible());
    EXPECT_EQ(B(TMain::Liability)->getTop(), 306);
    // Timer1Timer is called directly in place of the tick that performs the logon.
    Window->Timer1Timer();
    EXPECT_TRUE(Window->LoggedIn());
    EXPECT_EQ(Paths(),
              (std::vector<std::string>{"/scripts/strdata", "/scripts/login", "/scripts/termparams"}));
    EXPECT_EQ(Server->LastRequest().Form("loginid"), "77");
    EXPECT_FALSE(B(TMain::Deposit)->isVisible());
    EXPECT_FALSE(B(TMain::Zephyn)->isVisible()) << "switched off by its feature";
    // Hiding Zephyn (40) and Deposit (50) moves WinPayout from 136 to 46 and Liability from 306 to
    // 216.
    EXPECT_EQ(B(TMain::WinPayout)->getTop(), 46);
    EXPECT_EQ(B(TMain::Liability)->getTop(), 216);
    EXPECT_TRUE(B(TMain::EnterBet)->getEnabled());
    EXPECT_EQ(Window->windowTitle(), "Kalvo V 0.00 - Logged in as: Corner");
    EXPECT_EQ(Window->WebBrowserMain->Url(), UrlList().MainPageAddress());
    EXPECT_FALSE(TermSettings().TeleAreaIntl());
    EXPECT_EQ(TermSettings().MinStake().GetValue(), 1.0);

    Window->close();
    EXPECT_EQ(Server->LastRequest().Path, "/scripts/logout");
    // The logout sends the LoginID 77 from the login reply.
    EXPECT_EQ(Server->LastRequest().Form("logoutlogid"), "77");
    EXPECT_FALSE(HasUrlList());
}

TEST_F(MainWindowTest, ChangedStringVersionOrRegionFetchesTextsAfterLogon) {
    Server->ReplyWith("/scripts/login", [](const TRecordedRequest& r) {
        std::string reply = LoginReply(r, "Activate=1\r\n");
        // "REGIONID=1" is 10 characters long, so exactly that field becomes REGIONID=5.
        reply.replace(reply.find("REGIONID=1"), 10, "REGIONID=5");
        return TCannedReply{reply};
    });
    Server->ReplyWith("/scripts/strdata", [](const TRecordedRequest& r) {
        // The reply depends on the region in the query: region 5 gets the VERSION=4 texts, and any
        // other region gets the English ones.
        const bool german = r.Query.find("regionid=5") != std::string::npos;
        return TCannedReply{german ? "STATUS=0\r\nVERSION=4\r\nTEXTSTRING(50)=Kalvo DE\r\n"
                                     "TEXTSTRING(4)=Wette erfassen\r\nTEXTSTRING(450)=Angemeldet als:\r\n"
                                     "TEXTSTRING(468)=Bitte warten\r\n"
                                   : "STATUS=0\r\nVERSION=3\r\nTEXTSTRING(1)=Exit\r\nTEXTSTRING(50)=Kalvo\r\n"
                                     "TEXTSTRING(4)=Enter Bet\r\nTEXTSTRING(450)=Logged in as:\r\n"};
    });
    // A real progress monitor is installed so its title can be checked after the texts switch.
    InstallProgressMonitor(std::make_unique<TF_ProgressMonitor>());
    StartAndLogOn();
    // The texts are fetched a second time, between login and termparams, for the new region.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/scripts/strdata", "/scripts/login", "/scripts/strdata",
                                                 "/scripts/termparams"}));
    EXPECT_EQ(Server->Requests()[2].Query, "type=1&regionid=5");
    // The whole window follows the new region's texts: its title and its loading window too.
    EXPECT_EQ(B(TMain::EnterBet)->getCaption(), "Wette erfassen");
    EXPECT_EQ(Window->windowTitle(), "Kalvo DE V 0.00 - Angemeldet als: Corner");
    EXPECT_EQ(ProgressMonitor().windowTitle(), "Bitte warten");
}

TEST_F(MainWindowTest, CancelledLogonAtStartEndsTheProgramWithoutLogout) {
    Recorder->OnModal("TF_LogonHttps", Cancel);
    StartAndLogOn();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Window->CloseRequested());
    // The window is hidden and asks to close, but its timer still runs; the next tick must neither
    // log out nor send anything beyond the start-up texts.
    EXPECT_TRUE(Window->Timer1->isActive());
    Window->Timer1Timer();
    EXPECT_FALSE(HasConnection());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/scripts/strdata"}));
}

TEST_F(MainWindowTest, LogonThatIsNotActivatedCloses) {
    // The reply has no Activate line, so the logon is refused with text 394.
    Server->ReplyWith("/scripts/login",
                      [](const TRecordedRequest& r) { return TCannedReply{LoginReply(r, "")}; });
    StartAndLogOn();
    EXPECT_EQ(Recorder->Messages(), QStringList{"Not activated"});
    EXPECT_TRUE(Window->CloseRequested());
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(MainWindowTest, LoginButtonLogsOutAndACancelKeepsTheWindowWithTasksDisabled) {
    StartAndLogOn();
    // Registered after the first logon, so only the logon that the Login button reopens is
    // cancelled.
    Recorder->OnModal("TF_LogonHttps", Cancel);
    B(TMain::Login)->Click();
    EXPECT_EQ(Server->LastRequest().Path, "/scripts/logout");
    EXPECT_FALSE(Window->LoggedIn());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->CloseRequested());
    EXPECT_FALSE(B(TMain::Liability)->getEnabled());
    EXPECT_TRUE(B(TMain::Close)->getEnabled());
    const size_t before = Server->RequestCount();
    Window->close();
    EXPECT_EQ(Server->RequestCount(), before); // not logged in: no logout
}

TEST_F(MainWindowTest, Status103AfterADialogDisablesTheTasks) {
    Server->Reply("/scripts/place", "STATUS=103\r\n");
    // The task under 5 posts to the server's PLACE address, so a click sends one request through
    // the window's error handling.
    TMain::SetTask(5, [](QWidget*) { Connection().PostForm(UrlList().URL("PLACE")); });
    StartAndLogOn();
    ASSERT_TRUE(B(TMain::EnterBet)->getEnabled());
    B(TMain::EnterBet)->Click();
    // Status 103 shows text 425 and disables the tasks, yet LoggedIn stays true and Login stays
    // enabled for a new logon.
    EXPECT_EQ(Recorder->Messages(), QStringList{"Session ended"});
    EXPECT_FALSE(B(TMain::EnterBet)->getEnabled());
    EXPECT_TRUE(B(TMain::Login)->getEnabled());
    EXPECT_TRUE(Window->LoggedIn());
}

TEST_F(MainWindowTest, FailedRequestInADialogShowsText384) {
    Server->Reply("/scripts/place", "STATUS=9\r\n");
    TMain::SetTask(5, [](QWidget*) { Connection().PostForm(UrlList().URL("PLACE")); });
    StartAndLogOn();
    B(TMain::EnterBet)->Click();
    // Any other failing status shows text 384 and leaves the tasks enabled.
    EXPECT_EQ(Recorder->Messages(), QStringList{"No connection"});
    EXPECT_TRUE(B(TMain::EnterBet)->getEnabled());
}

TEST_F(MainWindowTest, LiabilityOpensTheLedgerWithTheTerminalId) {
    StartAndLogOn();
    QString id;
    Recorder->OnModal("TF_Ledger", [&id](QDialog& d) {
        // TerminalIdText is read inside the modal handler, while the dialog still exists.
        id = static_cast<TF_Ledger&>(d).TerminalIdText;
        return int(QDialog::Accepted);
    });
    B(TMain::Liability)->Click();
    // 42 is the TerminalID from the login reply.
    EXPECT_EQ(id, "42");
}

TEST_F(MainWindowTest, MissingConfigurationClosesOnTheNextTick) {
    QFile::remove(Home->Path() + "Kalvoterminal40.ini");
    Start();
    // The missing file is reported at once, but the window closes only on the next timer tick, and
    // no request is ever sent.
    EXPECT_EQ(Recorder->Messages(),
              QStringList{"Configuration file Exception, Sorry the program has to close..."});
    EXPECT_TRUE(Window->CloseRequested());
    Window->Timer1Timer();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Server->Requests().empty());
}

TEST_F(MainWindowTest, TextDownloadFailureAtStartCloses) {
    // STATUS=1 on the text download at start-up is fatal.
    Server->Reply("/scripts/strdata", "STATUS=1\r\n");
    Start();
    EXPECT_EQ(Recorder->Messages(),
              QStringList{"The Connection to the server failed,\n while loading text strings, "
                          "the Terminal must close..."});
    EXPECT_TRUE(Window->CloseRequested());
}

TEST_F(MainWindowTest, DailyUpdateCheckAfterATaskRunsTheDataFolderUpdater) {
    QDir(Home->Path()).mkpath("data");
    const QString data = Home->Path() + "data/";
    QFile ini(data + "uninstall.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The data folder gets its own uninstall.ini, with version 4.11 and an update address on the
    // fake server.
    ini.write(("AppVersion=4.11\r\nUpdateURL=" + Server->BaseUrl() + "/version.txt\r\n").toUtf8());
    ini.close();
    QFile updater(data + TUpdateClass::UpdaterName);
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    // The updater script only writes a file named updated beside itself, so the test can tell that
    // it ran.
    updater.write("#!/bin/sh\necho ran > \"$(dirname \"$0\")/updated\"\n");
    updater.close();
    // Owner execute permission lets the window launch the script.
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // At start-up the server's version equals the installed one.
    Server->Reply("/version.txt", "4.11");
    StartAndLogOn();
    Recorder->OnModal("TF_Ledger", [](QDialog&) { return int(QDialog::Accepted); });

    // From here on the server offers 4.12, so only the time since the last check decides whether a
    // task click runs the updater.
    Server->Reply("/version.txt", "4.12");
    B(TMain::Liability)->Click(); // checked less than a day ago: nothing
    EXPECT_FALSE(QFile::exists(data + "updated"));
    // Backdating the last check by two days makes the next task click check the server and run the
    // updater.
    Window->SetLastUpdateCheck(QDateTime::currentDateTime().addDays(-2));
    B(TMain::Liability)->Click();
    EXPECT_TRUE(QFile::exists(data + "updated"));
    EXPECT_FALSE(Window->CloseRequested()); // only the program folder's update closes the terminal
}

TEST_F(MainWindowTest, AConfiguredEscPosPrinterIsListedFromStartUp) {
    TRegistryPrinterCfg("KalvoTest").SetEscPosPrinter("127.0.0.1:9100");
    Start();
    EXPECT_EQ(Printers::Names().last(), QString("ESC/POS till-roll (127.0.0.1:9100)"));
    // Clears the target again so later tests see no ESC/POS printer.
    Printers::SetEscPosTarget(QString());
}

// The Settings button opens the settings in a real modal loop; an operator cancels it.
TEST_F(MainWindowTest, SettingsButtonOpensTheSettings) {
    int shown = 0;
    // OperateModal lets the real modal loop run; the handler counts the dialog as shown only if it
    // is visible, then cancels it.
    Recorder->OperateModal("TF_ApplicationSettings", [&shown](QDialog& dialog) {
        shown += dialog.isVisible() ? 1 : 0;
        dialog.findChild<QPushButton*>("btnCancel")->click();
    });
    StartAndLogOn();
    ASSERT_TRUE(B(TMain::Settings)->isVisible());
    B(TMain::Settings)->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Recorder->Log().contains("modal: TF_ApplicationSettings"));
}

TEST_F(MainWindowTest, AccountButtonsOpenTheirDialogs) {
    const std::pair<TMain::TButtonIndex, std::string> tasks[] = {
        {TMain::Deposit, "TF_EnterDeposit"},
        {TMain::ACPayout, "TF_ACPayout"},
        {TMain::OpenNewAC, "TF_OpenClientAC"},
        {TMain::Report, "TF_GetACReport"},
    };
    // Every account dialog is rejected at once; only its opening is checked.
    for (const auto& [button, dialog] : tasks)
        Recorder->OnModal(dialog, [](QDialog&) { return int(QDialog::Rejected); });
    // The termparams reply has no feature ids, so the switches that hide Deposit and Zephyn stay
    // off.
    Server->Reply("/scripts/termparams", "STATUS=0\r\nMINBET=1\r\n");
    StartAndLogOn();
    for (const auto& [button, dialog] : tasks) {
        ASSERT_TRUE(B(button)->getEnabled()) << dialog;
        // The log is cleared for each button, so each check sees only that click's modal.
        Recorder->ClearLog();
        B(button)->Click();
        EXPECT_TRUE(Recorder->Log().contains(QString::fromStdString("modal: " + dialog))) << dialog;
    }
}
