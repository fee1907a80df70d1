/*
 * Wraps one QSettings branch, keyed by organisation and application name, with typed reads and
 * writes addressed as a group path plus a value name. Every name passes through SafeName and Key,
 * so a value always lands directly in its group. The Read methods write their fallback back when a
 * value is missing, while PeekText and the exists checks only look. Changes reach disk on Flush or
 * when the store is destroyed.
 */
#include "settings/RegistryBase.h"

#include "platform/Convert.h"

#include <QSettings>

TRegistryBase::TRegistryBase(const QString& appName, unsigned access)
    : FAppName(appName), FAccess(access),
      FSettings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QString::fromLatin1(Organisation), appName)) {}

TRegistryBase::~TRegistryBase() = default;

// Escapes both separators, so a name like "a/b" is stored as "a%2Fb", one value, and not as value
// b in a subgroup a.
QString TRegistryBase::SafeName(const QString& name) {
    QString out = name;
    out.replace(u'/', QStringLiteral("%2F"));
    out.replace(u'\\', QStringLiteral("%5C"));
    return out;
}

QString TRegistryBase::Key(const QString& path, const QString& name) const {
    return path + u'/' + SafeName(name);
}

QVariant TRegistryBase::Raw(const QString& path, const QString& name) const {
    return FSettings->value(Key(path, name));
}

// allKeys also counts values in subgroups, so a group that holds only a subgroup's values still
// exists; endGroup must follow so later keys stay relative to the branch root.
bool TRegistryBase::KeyExists(const QString& path) const {
    FSettings->beginGroup(path);
    const bool exists = !FSettings->allKeys().isEmpty();
    FSettings->endGroup();
    return exists;
}

bool TRegistryBase::ValueExists(const QString& path, const QString& name) const {
    return FSettings->contains(Key(path, name));
}

// childKeys lists only the values directly in the group, not those of its subgroups.
QStringList TRegistryBase::ValueNames(const QString& path) const {
    FSettings->beginGroup(path);
    const QStringList names = FSettings->childKeys();
    FSettings->endGroup();
    return names;
}

void TRegistryBase::DeleteValue(const QString& path, const QString& name) {
    FSettings->remove(Key(path, name));
}

void TRegistryBase::WriteText(const QString& path, const QString& name, const QString& value) {
    FSettings->setValue(Key(path, name), value);
}

void TRegistryBase::WriteInt(const QString& path, const QString& name, int value) {
    FSettings->setValue(Key(path, name), value);
}

void TRegistryBase::WriteBool(const QString& path, const QString& name, bool value) {
    WriteInt(path, name, value ? 1 : 0);
}

void TRegistryBase::WriteFloat(const QString& path, const QString& name, double value) {
    FSettings->setValue(Key(path, name), value);
}

int TRegistryBase::ReadInt(const QString& path, const QString& name, int fallback) {
    const QVariant raw = Raw(path, name);
    if (!raw.isValid()) {
        WriteInt(path, name, fallback);
        return fallback;
    }
    // An int-typed variant is returned as it is; anything else is converted below, so text "42"
    // becomes 42 and "abc" becomes 0, and either is rewritten as an int.
    if (raw.typeId() == QMetaType::Int)
        return raw.toInt();
    // Stored as text (every value is, once an INI file has been read back): convert and rewrite.
    const int value = StrToIntDef(raw.toString(), 0);
    WriteInt(path, name, value);
    return value;
}

bool TRegistryBase::ReadBool(const QString& path, const QString& name, bool fallback) {
    const QVariant raw = Raw(path, name);
    if (!raw.isValid()) {
        WriteBool(path, name, fallback);
        return fallback;
    }
    // Accepts "true" and "false" in any case and with spaces around them, else any integer, so "
    // TRUE " and "2" read as true while "yes" reads as false; unlike ReadInt, nothing is
    // rewritten.
    const QString text = raw.toString().trimmed().toLower();
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return StrToIntDef(text, 0) != 0;
}

QString TRegistryBase::ReadText(const QString& path, const QString& name, const QString& fallback) {
    const QVariant raw = Raw(path, name);
    if (!raw.isValid()) {
        WriteText(path, name, fallback);
        return fallback;
    }
    return raw.toString();
}

// Never writes, so a missing value stays missing and ValueExists keeps reporting false for it.
QString TRegistryBase::PeekText(const QString& path, const QString& name, const QString& fallback) const {
    const QVariant raw = Raw(path, name);
    return raw.isValid() ? raw.toString() : fallback;
}

void TRegistryBase::Flush() {
    FSettings->sync();
}
