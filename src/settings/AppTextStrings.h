#pragma once

#include "settings/RegistryBase.h"

#include <QColor>
#include <QDate>
#include <QLocale>
#include <optional>

// The numbered display texts the server supplies for almost every caption and message, kept in the
// settings branch so the terminal can show them before it has reached the server, plus the version and
// region they were downloaded for.
class TAppTextStrings : public TRegistryBase {
public:
    static constexpr const char* MissingText = "!* Unable to find String value!";

    explicit TAppTextStrings(const QString& appName, unsigned access = FullAccess);

    static QString TextStringsKey() { return QStringLiteral("TextStrings"); }
    static QString ItemsKey() { return QStringLiteral("TextStrings/Items"); }
    static QString ItemName(int n) { return QStringLiteral("TEXTSTRING(%1)").arg(n); }

    // Display text n with its escapes expanded; a missing or empty text reads as MissingText.
    QString Text(int n) const;
    int TextAsNumber(int n) const;
    // The language the texts are written in (text 451, a locale name); the desktop's own when they
    // name none.
    QLocale Language() const;
    // A date in the texts' language and pattern (text 452), so dates read like the rest of the
    // counter; in the desktop's short format when the texts name neither.
    QString DateText(const QDate& date) const;
    // Whether the texts say how the counter writes dates (texts 451 and 452).
    bool NamesDateFormat() const;

    int StoredVersion();
    void SetStoredVersion(int version);
    int StoredRegion();
    void SetStoredRegion(int region);
    void StoreText(const QString& name, const QString& text);

    // Stored as a Windows colour value (0x00BBGGRR); the default 0xFFFF is yellow.
    int ButtonTextColour();
    void SetButtonTextColour(int colourRef);
    static QColor ColourFromRef(int colourRef);

    // \n becomes CR LF, \r CR, \h a tab; a backslash before anything else, or at the end, is dropped
    // with that character.
    static QString ExpandEscapes(const QString& raw);

    enum class TDownloadResult { Skipped, Downloaded, Failed };
    // Fetches the texts for a region from STRDATA. At start-up serverVersion is absent; after a logon it
    // is the session's StringVersion and the download is skipped when it names what is stored already.
    // Failures are shown to the operator here; after a logon that is the only consequence.
    // versionChanged tells the caller to re-caption what shows texts.
    TDownloadResult Download(std::optional<int> serverVersion, int region, bool* versionChanged = nullptr);
    // Whether the store has never been filled (nothing stored, or text 1 missing).
    bool NeedsDownload();
};

// A date as the counter's customers read it (receipts, kick-offs): worded by the installed texts, in
// the desktop's short format before any are installed.
QString CounterDateText(const QDate& date);
