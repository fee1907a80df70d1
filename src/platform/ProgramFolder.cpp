#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

QString Folder;

QString WithSlash(const QString& folder) {
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

} // namespace

QString ProgramFolder() {
    if (Folder.isEmpty()) {
        const QString env = qEnvironmentVariable("KALVO_HOME");
        if (!env.isEmpty())
            Folder = WithSlash(env);
        else if (QCoreApplication::instance())
            Folder = WithSlash(QCoreApplication::applicationDirPath());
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
    const qsizetype at = arguments.indexOf(QStringLiteral("--home"));
    if (at >= 0 && at + 1 < arguments.size()) {
        Folder = WithSlash(arguments[at + 1]);
        return;
    }
    for (const QString& arg : arguments) {
        if (arg.startsWith(QStringLiteral("--home="))) {
            Folder = WithSlash(arg.mid(7));
            return;
        }
    }
    ProgramFolder();
}

void SetProgramFolder(const QString& folder) {
    Folder = folder.isEmpty() ? QString() : WithSlash(folder);
}
