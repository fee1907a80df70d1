#pragma once

#include "DialogRecorder.h"
#include "TestHome.h"

#include "app/Kalvo400Main.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

// The terminal's main window over a program folder of the test's own, with temp settings, a cleared
// session record and the main window's default tasks, torn down in the main window's close order. The
// fixtures above it own their server: they start it, call SetUpTerminal with its address and reset it
// after TearDown.
class TMainWindowFixture : public ::testing::Test {
protected:
    // withRecorder false leaves the desktop's own message boxes and modal loops to the test.
    void SetUpTerminal(const QString& baseUrl, bool withRecorder = true);
    void TearDown() override;

    // Shows the main window; StartAndLogOn also lets its start-up timer open the logon dialog, which the
    // script registered for TF_LogonHttps answers.
    void Start();
    void StartAndLogOn();

    std::unique_ptr<TTestHome> Home;
    std::unique_ptr<TTempSettings> Settings;
    std::unique_ptr<TDialogRecorder> Recorder;
    std::unique_ptr<TF_Kalvo400Main> Window;
};

// What the operator does in the logon dialog: types user and password and logs on. When the logon is
// refused the operator either leaves the dialog as it is or gives up with Exit.
enum class TWhenRefused { Stay, GiveUp };
TDialogRecorder::TModalScript LogOnAs(const QString& user, const QString& password,
                                      TWhenRefused whenRefused = TWhenRefused::Stay);
