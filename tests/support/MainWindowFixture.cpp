/*
 * Builds and tears down the terminal's main window for tests. SetUpTerminal prepares a program
 * folder pointing at the given server, temporary settings, an optional dialog recorder, a cleared
 * session and the default tasks. Start and StartAndLogOn then create and show the window. TearDown
 * destroys the window before releasing the globals and folders, and LogOnAs builds the modal
 * script that drives the logon dialog.
 */
#include "MainWindowFixture.h"
#include "GlobalsFixture.h"

#include "net/AgentBaseData.h"
#include "logon/LogonHttps.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"

#include <QLineEdit>

void TMainWindowFixture::SetUpTerminal(const QString& baseUrl, bool withRecorder) {
    Home = std::make_unique<TTestHome>(baseUrl);
    Settings = std::make_unique<TTempSettings>();
    if (withRecorder)
        Recorder = std::make_unique<TDialogRecorder>();
    Session() = TAgentBaseData();
    TF_Kalvo400Main::RestoreDefaultTasks();
}

void TMainWindowFixture::TearDown() {
    Window.reset();
    ReleaseTerminalGlobals();
    TF_Kalvo400Main::RestoreDefaultTasks();
    Recorder.reset();
    Settings.reset();
    Home.reset();
}

void TMainWindowFixture::Start() {
    Window = std::make_unique<TF_Kalvo400Main>();
    Window->show();
}

void TMainWindowFixture::StartAndLogOn() {
    Start();
    Window->Timer1Timer();
}

TDialogRecorder::TModalScript LogOnAs(const QString& user, const QString& password,
                                      TWhenRefused whenRefused) {
    return [user, password, whenRefused](QDialog& dialog) {
        // The cast holds only because the script is registered for the TF_LogonHttps dialog.
        auto& logon = static_cast<TF_LogonHttps&>(dialog);
        logon.edUserName->setText(user);
        logon.edPassw->setText(password);
        logon.LogonButton()->Click();
        // A refused logon leaves the dialog open; with GiveUp, Exit closes it, and the result
        // returned is the one Exit set.
        if (logon.isVisible() && whenRefused == TWhenRefused::GiveUp)
            logon.ExitButton()->Click();
        return logon.result();
    };
}
