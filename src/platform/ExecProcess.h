#pragma once

#include <QString>
#include <QStringList>

// Starts an external program and waits for it to end (the updater). Only an absolute path is ever
// started, without a shell, so nothing from the current directory or a search path can stand in for it.
class TExecProcess {
public:
    explicit TExecProcess(const QString& commandLine = QString(), const QStringList& arguments = {});

    // A non-empty argument replaces the stored program. True when the program started and ended;
    // blocks until it does.
    bool Run(const QString& newCommandLine = QString());

    int ErrorCode() const { return FErrorCode; }
    const QString& ErrorText() const { return FErrorText; }
    const QString& CommandLine() const { return FCommandLine; }
    // Exit status of the last program that ran to its end.
    int ExitCode() const { return FExitCode; }

private:
    int FErrorCode = 0;
    int FExitCode = 0;
    QString FErrorText;
    QString FCommandLine;
    QStringList FArguments;
};
