/*
 * Checks one installation folder for a newer version. The installed version comes from the
 * folder's uninstall.ini and the server's from the first reply line at the update address. The
 * folder's updater runs only when the server's version is higher.
 */
#include "logon/UpdateClass.h"

#include "platform/Globals.h"
#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/ExecProcess.h"

#include <QDir>
#include <QFileInfo>

TUpdateClass::TUpdateClass(const QString& folder) {
    QString absolute = QDir(folder.isEmpty() ? QDir::currentPath() : folder).absolutePath();
    // The trailing slash lets file names such as uninstall.ini or the updater be appended
    // directly.
    if (!absolute.endsWith(u'/'))
        absolute += u'/';
    FFolder = absolute;
    TBaseStringList ini;
    if (QFileInfo::exists(FFolder + QStringLiteral("uninstall.ini")) &&
        ini.LoadFromFile(FFolder + QStringLiteral("uninstall.ini"))) {
        FUpdateAddress = ini.Values(QStringLiteral("UpdateURL"));
        FInstalledVersionText = ini.Values(QStringLiteral("AppVersion"));
        FAppName = ini.Values(QStringLiteral("AppName"));
    }
    FInstalledVersion = TolerantStrToFloat(FInstalledVersionText);
}

QString TUpdateClass::UpdaterPath() const {
    return FFolder + QString::fromLatin1(UpdaterName);
}

bool TUpdateClass::Check() {
    if (!FUpdateAddress.isEmpty()) {
        THttpBaseConnection& connection = Connection();
        if (connection.GetRaw(FUpdateAddress, QString())) {
            if (connection.ReplyList().Count() > 0)
                FServerVersionText = connection.ReplyList().Strings(0);
        } else {
            Dialogs::ShowMessage(QStringLiteral("An Error occured, the Connection failed."));
        }
    }
    FServerVersion = TolerantStrToFloat(FServerVersionText);
    // Equal versions count as up to date, so no updater is started.
    if (FServerVersion <= FInstalledVersion)
        return false;
    TExecProcess updater(UpdaterPath());
    if (!updater.Run()) {
        // The updater's code and text are kept for the caller to report.
        FErrorCode = updater.ErrorCode();
        FErrorText = updater.ErrorText();
        return false;
    }
    return true;
}
