#pragma once

#include <QString>

// One software update check for one folder: the installed version from the folder's "uninstall.ini",
// the newest version from the update address, and, when the server's is newer, the folder's updater
// run to its end.
class TUpdateClass {
public:
    // The updater's file name. Started by its absolute path in the checked folder only.
#ifdef Q_OS_WIN
    static constexpr const char* UpdaterName = "Updater.exe";
#else
    static constexpr const char* UpdaterName = "Updater";
#endif

    // An empty folder means the current directory, taken as an absolute path.
    explicit TUpdateClass(const QString& folder);

    // True when a newer version was found and the updater ran to completion.
    bool Check();

    double InstalledVersion() const {
        return FInstalledVersion;
    }
    double ServerVersion() const {
        return FServerVersion;
    }
    const QString& ServerVersionText() const {
        return FServerVersionText;
    }
    const QString& InstalledVersionText() const {
        return FInstalledVersionText;
    }
    const QString& UpdateAddress() const {
        return FUpdateAddress;
    }
    const QString& ApplicationName() const {
        return FAppName;
    }
    const QString& Folder() const {
        return FFolder;
    }
    QString UpdaterPath() const;
    int ErrorCode() const {
        return FErrorCode;
    }
    const QString& ErrorText() const {
        return FErrorText;
    }

private:
    int FErrorCode = 0;
    QString FAppName;
    QString FFolder;
    QString FErrorText;
    double FServerVersion = 0.0;
    double FInstalledVersion = 0.0;
    QString FServerVersionText;
    QString FInstalledVersionText;
    QString FUpdateAddress;
};
