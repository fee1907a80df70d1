/*
 * Starts a program given by absolute path with the stored arguments, forwards its output to this
 * process's channels and blocks until it ends. A failure sets an errno-style code and a text with
 * that number. Success records the exit code.
 */
#include "platform/ExecProcess.h"

#include <QFileInfo>

#include <QProcess>
#include <cerrno>

TExecProcess::TExecProcess(const QString& commandLine, const QStringList& arguments)
    : FCommandLine(commandLine), FArguments(arguments) {}

bool TExecProcess::Run(const QString& newCommandLine) {
    if (!newCommandLine.isEmpty())
        FCommandLine = newCommandLine;
    if (FCommandLine.isEmpty())
        return false;
    FErrorCode = 0;
    FErrorText.clear();
    const QFileInfo program(FCommandLine);
    // Refuses a relative path with EINVAL before anything starts.
    if (!program.isAbsolute()) {
        FErrorCode = EINVAL;
        FErrorText = QStringLiteral("Error Code: %1").arg(FErrorCode);
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(FCommandLine, FArguments);
    if (!process.waitForStarted(-1)) {
        // The system's reason, as far as it can be told from outside: missing or not runnable.
        FErrorCode = program.exists() ? EACCES : ENOENT;
        FErrorText = QStringLiteral("Error Code: %1").arg(FErrorCode);
        return false;
    }
    process.waitForFinished(-1);
    FExitCode = process.exitCode();
    return true;
}
