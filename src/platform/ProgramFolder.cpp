/*
 * Works out the folder the program reads its files from and keeps it in file-level state.
 * InitProgramFolder takes it from "--home DIR" or "--home=DIR" on the command line. Without
 * either, ProgramFolder picks it on first use from KALVO_HOME, else from the executable's folder
 * through LocateProgramFolder, else from the current folder. Installed is set only by
 * LocateProgramFolder, and both InitProgramFolder and SetProgramFolder reset it to false. Every
 * stored folder passes through WithSlash, so callers can append file names directly.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifndef KALVO_INSTALLED_HOME
// Relative path, resolved against the executable's own folder in LocateProgramFolder.
#define KALVO_INSTALLED_HOME "../share/kalvo/terminal"
#endif

namespace {

QString Folder;
// The installed folder is shared by every user of the machine and not theirs to write.
bool Installed = false;

QString WithSlash(const QString& folder) {
    // cleanPath drops any trailing slash except on a root, so one is added back; "/" stays "/"
    // rather than becoming "//".
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

} // namespace

QString ProgramFolder() {
    // Empty means not chosen yet, so SetProgramFolder with an empty string makes the next call
    // choose again.
    if (Folder.isEmpty()) {
        const QString env = qEnvironmentVariable("KALVO_HOME");
        if (!env.isEmpty())
            Folder = WithSlash(env);
        else if (QCoreApplication::instance())
            LocateProgramFolder(QCoreApplication::applicationDirPath());
        else
            Folder = WithSlash(QDir::currentPath());
    }
    return Folder;
}

QString ProgramFileName() {
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QStringLiteral("kalvo-terminal");
}

void InitProgramFolder(const QStringList& arguments) {
    Folder.clear();
    Installed = false;
    // A trailing "--home" with nothing after it, as in {"prog", "--home"} (at 1, size 2), is
    // ignored, and the later forms are tried instead.
    const qsizetype at = arguments.indexOf(QStringLiteral("--home"));
    if (at >= 0 && at + 1 < arguments.size()) {
        Folder = WithSlash(arguments[at + 1]);
        return;
    }
    for (const QString& arg : arguments) {
        if (arg.startsWith(QStringLiteral("--home="))) {
            // mid(7) skips exactly the seven characters of "--home=".
            Folder = WithSlash(arg.mid(7));
            return;
        }
    }
    // Folder was cleared above, so this call picks the folder afresh from the environment or the
    // executable.
    ProgramFolder();
}

void LocateProgramFolder(const QString& executableDir) {
    const QString own = WithSlash(executableDir);
    const QString installed = WithSlash(own + QStringLiteral(KALVO_INSTALLED_HOME));
    // A folder holding Kalvoterminal40.ini wins even when an installed folder also exists.
    Installed =
        !QFileInfo::exists(own + QStringLiteral("Kalvoterminal40.ini")) && QFileInfo(installed).isDir();
    Folder = Installed ? installed : own;
}

bool ProgramFolderIsInstalled() {
    ProgramFolder(); // the folder is picked on first use
    return Installed;
}

void SetProgramFolder(const QString& folder) {
    Installed = false;
    Folder = folder.isEmpty() ? QString() : WithSlash(folder);
}
