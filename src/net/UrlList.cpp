/*
 * Loads the two configuration files and turns the parameters file into the addresses every request
 * uses. Load reads the parameters file first and parses it into fields. It then clears the list
 * and loads the terminal file, so afterwards Value and URL answer only from terminal file keys.
 * Any missing or unreadable file ends start-up through RaiseConfigError.
 */
#include "net/UrlList.h"

#include "platform/Convert.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The operator's message names no file; whoever installs the terminal needs to know which one.
void RaiseConfigError(const QString& path) {
    QTextStream(stderr) << "kalvo-terminal: configuration file missing or unreadable: "
                        << QDir::toNativeSeparators(path) << Qt::endl;
    throw Exception(QStringLiteral("Configuration file Exception"));
}

} // namespace

void TUrlList::Load(const QString& terminalFile, const QString& parametersFile) {
    FTerminalPath = Folder() + terminalFile;
    FParametersPath = Folder() + parametersFile;
    // Both files are checked for existence before either is read, so a missing terminal file is
    // reported before any parameters are parsed.
    for (const QString& path : {FParametersPath, FTerminalPath})
        if (!QFileInfo::exists(path))
            RaiseConfigError(path);

    if (!LoadFromFile(FParametersPath))
        RaiseConfigError(FParametersPath);
    ParseParameters();
    // This drops the parameters lines, so that only the terminal file's lines answer Value and URL
    // from here on.
    Clear();

    if (!LoadFromFile(FTerminalPath))
        RaiseConfigError(FTerminalPath);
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
        // Names match in any case, and unknown names are ignored. A non-numeric SERVSELECTION or
        // TIMEOUT reads as 0, and a relative CA_FILE is joined to the program folder.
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
    // Without MAINPAGEURL the main page stays empty instead of pointing at the web root.
    FMainPage = FMainPageUrl.isEmpty() ? QString() : FWebRoot + FMainPageUrl;
}

QString TUrlList::URL(const QString& key, bool hostForm) const {
    const QString path = Value(key);
    if (hostForm)
        return QStringLiteral("http://") + FScriptHost + FScriptPath + path;
    return FScriptBase + path;
}
