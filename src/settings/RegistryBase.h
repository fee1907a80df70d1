#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

// One branch of the user's settings per application name ("TandrelApps" / name), on QSettings in its
// native format: the registry on Windows, an INI file under the user's config folder elsewhere.
// Reading a value that is missing writes its default back, so after one run the branch lists every
// setting the program uses and an operator can edit them by hand.
//
// A key (group) counts as existing once it holds a value; QSettings cannot keep an empty group, and
// every key this program opens with creation gets a value written right away.
class TRegistryBase {
public:
    static constexpr unsigned FullAccess = 0xF003F;
    static constexpr const char* Organisation = "TandrelApps";

    explicit TRegistryBase(const QString& appName, unsigned access = FullAccess);
    virtual ~TRegistryBase();
    TRegistryBase(const TRegistryBase&) = delete;
    TRegistryBase& operator=(const TRegistryBase&) = delete;

    // Key paths, relative to the application's branch.
    static QString DataKey() { return QStringLiteral("Data"); }
    static QString PrintersKey() { return QStringLiteral("Printers"); }
    static QString ParametersKey() { return QStringLiteral("Parameters"); }
    static QString OfferTypesKey() { return QStringLiteral("OfferTypes"); }

    const QString& AppName() const { return FAppName; }
    unsigned Access() const { return FAccess; }

    bool KeyExists(const QString& path) const;
    bool ValueExists(const QString& path, const QString& name) const;
    QStringList ValueNames(const QString& path) const;
    void DeleteValue(const QString& path, const QString& name);

    void WriteText(const QString& path, const QString& name, const QString& value);
    void WriteInt(const QString& path, const QString& name, int value);
    void WriteBool(const QString& path, const QString& name, bool value);
    void WriteFloat(const QString& path, const QString& name, double value);

    // Missing values are written with their default and returned. An integer stored as text (an
    // operator's edit, an older program) is converted, 0 when it is not a number, and rewritten as an
    // integer.
    int ReadInt(const QString& path, const QString& name, int fallback);
    bool ReadBool(const QString& path, const QString& name, bool fallback);
    QString ReadText(const QString& path, const QString& name, const QString& fallback);
    // No default is written: the value exists or the result is empty / fallback.
    QString PeekText(const QString& path, const QString& name, const QString& fallback = QString()) const;

    // Writes pending changes to disk (they are also written when the store is destroyed).
    void Flush();

    // Value names may come from the server; a path separator in one must never reach another key.
    static QString SafeName(const QString& name);

protected:
    QString Key(const QString& path, const QString& name) const;
    QVariant Raw(const QString& path, const QString& name) const;

private:
    QString FAppName;
    unsigned FAccess;
    std::unique_ptr<QSettings> FSettings;
};
