/*
 * Checks the terminal's command line from outside the process and its start-up error reporting
 * from inside it. RunWithoutDisplay launches the built executable with every display variable
 * removed and returns its exit code and standard output, so the help and version tests show those
 * options finish before any window is needed. The configuration test builds the main window
 * in-process and reads what it wrote to standard error.
 */
#include "DialogRecorder.h"
#include "TestHome.h"
#include "app/Kalvo400Main.h"
#include "platform/Globals.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct TResult {
    int ExitCode;
    QString Out;
};

// The program as a shell without any display starts it.
TResult RunWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KALVO_TERMINAL_PATH), arguments);
    // Thirty seconds without finishing counts as a hang and gives -1 with no output, while an
    // abnormal exit gives -2.
    if (!program.waitForFinished(30000))
        return {-1, QString()};
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2,
            QString::fromLocal8Bit(program.readAllStandardOutput())};
}

} // namespace

TEST(CommandLine, HelpAndVersionNeedNoDisplay) {
    const TResult help = RunWithoutDisplay({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.startsWith("Usage: kalvo-terminal")) << help.Out.toStdString();
    EXPECT_TRUE(help.Out.contains("--home DIR")) << help.Out.toStdString();

    const TResult version = RunWithoutDisplay({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, "kalvo-terminal " KALVO_VERSION "\n");
}

TEST(CommandLine, MissingConfigurationFileIsNamedOnStandardError) {
    TTestHome home;
    TTempSettings settings;
    TDialogRecorder recorder;
    QFile::remove(home.Path() + "Kalvoterminal40.ini");
    testing::internal::CaptureStderr();
    {
        TF_Kalvo400Main window;
        window.show();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    ReleaseGlobals();
    EXPECT_NE(err.find((home.Path() + "Kalvoterminal40.ini").toStdString()), std::string::npos) << err;
}
