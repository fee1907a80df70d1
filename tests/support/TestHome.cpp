/*
 * Builds the temporary program folder the terminal reads at start. It writes the server parameter
 * file and the terminal file with CRLF line ends and copies the two button images from the source
 * tree. It then registers the folder as the program folder until destruction. The default terminal
 * file maps each key in UrlKeys to its lower-case name. TTempSettings redirects XDG_CONFIG_HOME
 * and QSettings' user paths into its own temporary folder and restores the previous XDG value
 * afterwards.
 */
#include "TestHome.h"

#include "platform/ProgramFolder.h"

#include <QFile>
#include <QSettings>

namespace {

// Each key becomes a "KEY=key" line in the default terminal file, for example GETWIN=getwin.
const char* const UrlKeys[] = {"LOGIN",
                               "LOGOUT",
                               "STRDATA",
                               "TERMPARAMS",
                               "PAYOUTPARAMS",
                               "REQUESTPAYOUT",
                               "EFFECTPAYOUT",
                               "BROWSE_PAYOUTAC",
                               "PLACEDEPOSIT",
                               "INTTELCODES",
                               "GETREPORT",
                               "OPENAC",
                               "SMSRECEIPT",
                               "ZRTAUTHURL",
                               "GETCGBPARAMS",
                               "GENCGB",
                               "PLACECGB",
                               "GETWIN",
                               "INSPAY",
                               "PLACE",
                               "CSURL",
                               "HFURL",
                               "ALPHACODELISTURL",
                               "EVENTLISTURL",
                               "PREBETEVENTLISTURL",
                               "LLGROUPEVENTSURL",
                               "LEAGUEURL",
                               "LLOFFERURL",
                               "SPURL",
                               "LLPRNURL",
                               "SPALLURL"};

} // namespace

TTestHome::TTestHome(const QString& baseUrl, const QString& scriptPath) {
    WriteParameters(DefaultParameters(baseUrl, scriptPath));
    WriteTerminal(DefaultTerminal());
    // Forms cover their buttons with picture buttons, which need their faces beside the program.
    for (const char* image : {"BtnBlank1.jpg", "BtnBlank2.jpg"})
        QFile::copy(QStringLiteral(KALVO_SOURCE_DIR "/data/") + QLatin1String(image),
                    Path() + QLatin1String(image));
    // The folder is made the program folder only after both files and the images are in it.
    SetProgramFolder(Path());
}

TTestHome::~TTestHome() {
    SetProgramFolder(QString());
}

void TTestHome::WriteFile(const QString& name, const QString& text) const {
    QFile file(Path() + name);
    // Truncate replaces any earlier content; when the file cannot be opened, nothing is written
    // and no error is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

void TTestHome::WriteParameters(const QStringList& lines) const {
    // Lines are joined with CRLF and the last one is ended too: {"[A]", "B=1"} gives
    // "[A]\r\nB=1\r\n".
    WriteFile(QStringLiteral("MarrowParams.ini"),
              lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TTestHome::WriteTerminal(const QStringList& lines) const {
    WriteFile(QStringLiteral("Kalvoterminal40.ini"),
              lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QStringList TTestHome::DefaultParameters(const QString& baseUrl, const QString& scriptPath) {
    // baseUrl goes into SCRIPT_HOST_NAME and scriptPath into ASPPATH exactly as given, with no
    // slash added or removed.
    return {QStringLiteral("; Kalvo terminal server parameters"),
            QStringLiteral("[URL_SERVER_1]"),
            QStringLiteral("SERVSELECTION=1"),
            QStringLiteral("USE_SSL=0"),
            QStringLiteral("SCRIPT_HOST_NAME=") + baseUrl,
            QStringLiteral("ASPPATH=") + scriptPath,
            QStringLiteral("MAINPAGEURL=/main"),
            QStringLiteral("TIMEOUT=5")};
}

QStringList TTestHome::DefaultTerminal() {
    QStringList lines = {QStringLiteral("[Terminal]"), QStringLiteral("APPNAME=KalvoTest"),
                         QStringLiteral("APPID=7"), QStringLiteral("XDataName=data")};
    for (const char* key : UrlKeys)
        lines << QString::fromLatin1(key) + u'=' + QString::fromLatin1(key).toLower();
    return lines;
}

// The old value is read before the variable is overwritten, so the destructor can put it back.
TTempSettings::TTempSettings() : FOldXdg(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", FDir.path().toLocal8Bit());
    // QSettings resolves the user folder once per process; point it here explicitly as well.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FDir.path());
    // Both formats are redirected, so settings land in this folder whichever format the terminal
    // uses.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
}

TTempSettings::~TTempSettings() {
    // An empty saved value counts as unset, so a variable that was set but empty ends up removed
    // rather than restored.
    if (FOldXdg.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", FOldXdg);
}
