#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary program folder with the two configuration files, made the program folder while it
// lives. The terminal file maps every URL key to "<key in lower case>" under the script path.
class TTestHome {
public:
    // baseUrl: "http://127.0.0.1:PORT"; scriptPath: folder of the scripts on that host.
    explicit TTestHome(const QString& baseUrl = QStringLiteral("http://127.0.0.1:9"),
                       const QString& scriptPath = QStringLiteral("/scripts/"));
    ~TTestHome();

    QString Path() const { return FDir.path() + '/'; }
    void WriteFile(const QString& name, const QString& text) const;
    void WriteParameters(const QStringList& lines) const;
    void WriteTerminal(const QStringList& lines) const;

    static QStringList DefaultParameters(const QString& baseUrl, const QString& scriptPath);
    static QStringList DefaultTerminal();

private:
    QTemporaryDir FDir;
};

// User settings in a temporary folder (the INI files QSettings writes on Linux), for the test's life.
class TTempSettings {
public:
    TTempSettings();
    ~TTempSettings();
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    QByteArray FOldXdg;
};
