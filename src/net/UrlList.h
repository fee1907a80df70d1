#pragma once

#include "net/BaseStringList.h"

// Where the server's scripts live. Loaded once at start-up from the parameters file (host, paths,
// TLS, time-out) and the terminal file (application name and one script path per URL key), which is
// kept for the whole run and answers the address of every request.
class TUrlList : public TBaseStringList {
public:
    static constexpr const char* TerminalFileName = "Kalvoterminal40.ini";
    static constexpr const char* ParametersFileName = "MarrowParams.ini";

    // Both names are relative to the program folder. Raises Exception("Configuration file Exception")
    // when either file is missing or cannot be read.
    void Load(const QString& terminalFile = QString::fromLatin1(TerminalFileName),
              const QString& parametersFile = QString::fromLatin1(ParametersFileName));

    // Script address for a URL key. The host form always uses plain http on the script host.
    QString URL(const QString& key, bool hostForm = false) const;
    // Value(name), from the base, is the trimmed value of a terminal file line (XDataName).

    const QString& ApplicationName() const { return FAppName; }
    const QString& ApplicationId() const { return FAppId; }
    const QString& MainPageAddress() const { return FMainPage; }
    const QString& HostAddress() const { return FHostAddress; }
    const QString& ScriptBaseAddress() const { return FScriptBase; }
    const QString& WebRootAddress() const { return FWebRoot; }
    const QString& TimeoutText() const { return FTimeout; }
    int TimeoutSeconds() const { return FTimeout.toInt(); }
    // Our own addition to the parameters file: a CA bundle for a server with a private certificate,
    // absolute or relative to the program folder. Empty means the system's trusted authorities.
    const QString& CaFile() const { return FCaFile; }
    int ServerSelection() const { return FServSelection; }
    // "URL_SERVER_" + the selection when it is above 0; informational only.
    const QString& ServerSection() const { return FServerSection; }
    bool UseSsl() const { return FUseSsl; }
    const QString& TerminalFilePath() const { return FTerminalPath; }
    const QString& ParametersFilePath() const { return FParametersPath; }

private:
    void ParseParameters();

    QString FTerminalPath;
    QString FParametersPath;
    int FServSelection = 0;
    QString FServerSection;
    bool FUseSsl = false;
    QString FScriptHost;
    QString FScriptPath;
    QString FWebRootBase;
    QString FWebRootPath;
    QString FMainPageUrl;
    QString FHostAddress;
    QString FScriptBase;
    QString FWebRoot;
    QString FMainPage;
    QString FTimeout = QStringLiteral("0");
    QString FCaFile;
    QString FAppName;
    QString FAppId;
};
