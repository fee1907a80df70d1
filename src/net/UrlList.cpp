#include "net/UrlList.h"

#include "platform/Convert.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFileInfo>

namespace {

void RaiseConfigError() {
    throw Exception(QStringLiteral("Configuration file Exception"));
}

} // namespace

void TUrlList::Load(const QString& terminalFile, const QString& parametersFile) {
    FTerminalPath = Folder() + terminalFile;
    FParametersPath = Folder() + parametersFile;
    if (!QFileInfo::exists(FTerminalPath) || !QFileInfo::exists(FParametersPath))
        RaiseConfigError();

    if (!LoadFromFile(FParametersPath))
        RaiseConfigError();
    ParseParameters();
    Clear();

    if (!LoadFromFile(FTerminalPath))
        RaiseConfigError();
    FAppName = Value(QStringLiteral("APPNAME"));
    FAppId = Value(QStringLiteral("APPID"));
}

void TUrlList::ParseParameters() {
    // The first two lines of the parameters file are a header and are never read as keys.
    for (int i = 2; i < Count(); ++i) {
        const QString name = Names(i);
        if (name.isEmpty())
            continue;
        const QString value = Values(name).trimmed(); // the first line with this name wins
        const QString upper = name.toUpper();
        if (upper == u"SERVSELECTION")
            FServSelection = StrToIntDef(value, 0);
        else if (upper == u"USE_SSL")
            FUseSsl = StrToIntDef(value, 0) != 0;
        else if (upper == u"SCRIPT_HOST_NAME")
            FScriptHost = value;
        else if (upper == u"ASPPATH")
            FScriptPath = value;
        else if (upper == u"WEB_ROOT_BASE")
            FWebRootBase = value;
        else if (upper == u"WEB_ROOT_PATH")
            FWebRootPath = value;
        else if (upper == u"MAINPAGEURL")
            FMainPageUrl = value;
        else if (upper == u"TIMEOUT")
            FTimeout = QString::number(StrToIntDef(value, 0));
        else if (upper == u"CA_FILE")
            FCaFile = value.isEmpty() || QDir::isAbsolutePath(value) ? value : Folder() + value;
    }
    FServerSection = FServSelection > 0 ? QStringLiteral("URL_SERVER_%1").arg(FServSelection) : QString();

    if (FScriptHost.contains(QStringLiteral("http")))
        FHostAddress = FScriptHost;
    else
        FHostAddress = (FUseSsl ? QStringLiteral("https://") : QStringLiteral("http://")) + FScriptHost;
    FScriptBase = FHostAddress + FScriptPath;
    // The web pages are always fetched over plain http, whatever the scripts use.
    FWebRoot =
        QStringLiteral("http://") + (FWebRootBase.isEmpty() ? FScriptHost : FWebRootBase) + FWebRootPath;
    FMainPage = FMainPageUrl.isEmpty() ? QString() : FWebRoot + FMainPageUrl;
}

QString TUrlList::URL(const QString& key, bool hostForm) const {
    const QString path = Value(key);
    if (hostForm)
        return QStringLiteral("http://") + FScriptHost + FScriptPath + path;
    return FScriptBase + path;
}
