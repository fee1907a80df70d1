// The terminal as the README starts it, with its real message loop and real modal loops: a timer plays
// the operator, reading every message box and answering it, and filling in or leaving the logon dialog.
#if __has_include("KalvoServer.h")

#include "InProcessServer.h"
#include "MainWindowFixture.h"
#include "TestHome.h"
#include "app/Kalvo400Main.h"
#include "app/TerminalProgram.h"
#include "logon/LogonHttps.h"
#include "net/AgentBaseData.h"
#include "platform/Globals.h"
#include "platform/ProgressMonitor.h"
#include "platform/TerminalButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Looks at the top modal window every few milliseconds, as often as the nested loops let it.
class TOperator {
public:
    std::function<void(TF_LogonHttps&)> OnLogon = [](TF_LogonHttps& logon) { logon.ExitButton()->Click(); };
    // Runs once the operator is logged on and the main window is idle.
    std::function<void(TF_Kalvo400Main&)> OnLoggedOn = [](TF_Kalvo400Main& window) { window.close(); };

    TOperator() {
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Poll(); });
        FPoll.start(20);
        FWatchdog.setSingleShot(true);
        QObject::connect(&FWatchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "the terminal did not end; seen: " << Seen.join(" | ").toStdString();
            QCoreApplication::exit(99);
        });
        FWatchdog.start(20000);
    }

    // "box <title>: <text> [<buttons>]" and "logon <title>", in the order they came up.
    QStringList Seen;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !Handled(modal)) {
            FHandled.emplace_back(modal);
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                return Answer(*box);
            if (auto* logon = qobject_cast<TF_LogonHttps*>(modal)) {
                Seen << "logon " + logon->windowTitle();
                return OnLogon(*logon);
            }
        }
        if (modal)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<TF_Kalvo400Main*>(w);
            if (window && window->LoggedIn() && !FLoggedOnSeen) {
                FLoggedOnSeen = true;
                return OnLoggedOn(*window); // it may close windows: the list is stale after it
            }
        }
    }
    // Boxes live on the stack, so a new one may take a gone one's address.
    bool Handled(QWidget* modal) const {
        return std::any_of(FHandled.begin(), FHandled.end(),
                           [modal](const QPointer<QWidget>& w) { return w == modal; });
    }
    void Answer(QMessageBox& box) {
        QStringList buttons;
        for (QAbstractButton* b : box.buttons())
            buttons << b->text().remove(u'&');
        Seen << QStringLiteral("box %1: %2 [%3]").arg(box.windowTitle(), box.text(), buttons.join(u','));
        box.buttons().constLast()->click();
    }

    QTimer FPoll;
    QTimer FWatchdog;
    std::vector<QPointer<QWidget>> FHandled;
    bool FLoggedOnSeen = false;
};

} // namespace

// The real message loop answers every box itself: no recorder stands in for them.
class StartUpLoopTest : public TMainWindowFixture {
protected:
    void SetUp() override {
        Server = std::make_unique<TInProcessServer>();
        SetUpTerminal(QString::fromStdString(Server->BaseUrl()), false);
        Home->WriteParameters(Server->ParameterLines());
        Home->WriteFile("uninstall.ini", "AppName=Kalvo388\r\nAppVersion=4.11\r\n");
    }
    void TearDown() override {
        TMainWindowFixture::TearDown();
        Server.reset();
    }
    int Run() { return RunTerminal({"kalvo-terminal", "--home", Home->Path()}); }

    std::unique_ptr<TInProcessServer> Server;
    TOperator Operator;
};

TEST_F(StartUpLoopTest, MissingButtonFaceEndsAfterOneMessage) {
    QFile::remove(Home->Path() + "BtnBlank1.jpg");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Operator.Seen,
              QStringList{"box KalvoTest: Graphics file not found, program must close... [OK]"});
}

TEST_F(StartUpLoopTest, LeavingTheLogonEndsTheProgram) {
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Operator.Seen, QStringList{"logon Terminal Logon, Ver. 4.11"});
    // The window system appends a display name of the program's own to every window title; the titles
    // must read exactly as captioned, so there must be none.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

TEST_F(StartUpLoopTest, LogonThenCloseWithTheLoadingWindowOnTheMainWindow) {
    Operator.OnLogon = [](TF_LogonHttps& logon) {
        logon.edUserName->setText("demo");
        logon.edPassw->setText("demo1234");
        logon.LogonButton()->Click();
    };
    QString owner;
    Operator.OnLoggedOn = [&owner](TF_Kalvo400Main& window) {
        TF_ProgressMonitor& monitor = ProgressMonitor();
        owner = monitor.parentWidget() ? monitor.parentWidget()->objectName() : QString();
        monitor.show();
        EXPECT_LE((monitor.geometry().center() - window.geometry().center()).manhattanLength(), 2);
        monitor.close();
        window.Button(TF_Kalvo400Main::Close)->Click();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(owner, "F_Kalvo400Main");
    EXPECT_EQ(Operator.Seen, QStringList{"logon Terminal Logon, Ver. 4.11"});
    EXPECT_FALSE(HasConnection());
}

#endif
