/*
 * Keeps the numbered display texts, their version and region, and the button text colour in the
 * registry, and downloads a fresh set from the server. Text looks a number up under ItemsKey,
 * falls back to MissingText and expands the escapes. Language, NamesDateFormat and DateText build
 * on texts 451 and 452. Download compares the server's version and region with the stored ones,
 * stores each reply entry whose name starts with TEXT, then the version and region, and flushes.
 */
#include "settings/AppTextStrings.h"

#include "platform/Globals.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Convert.h"
#include "platform/DateTimeText.h"
#include "platform/Dialogs.h"


TAppTextStrings::TAppTextStrings(const QString& appName, unsigned access) : TRegistryBase(appName, access) {}

QString TAppTextStrings::ExpandEscapes(const QString& raw) {
    // Iterative form of the left-to-right expansion; texts can be long and recursion buys nothing here.
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A lone backslash at the very end ends the output with nothing added.
        if (++i >= raw.size())
            break;
        switch (raw[i].unicode()) {
        case 'n':
            out += QStringLiteral("\r\n");
            break;
        case 'r':
            out += u'\r';
            break;
        case 'h':
            out += u'\t';
            break;
        // Any other escaped character is dropped together with its backslash. For example, a\qb
        // gives ab.
        default:
            break;
        }
    }
    return out;
}

QString TAppTextStrings::Text(int n) const {
    QString raw = PeekText(ItemsKey(), ItemName(n));
    if (raw.isEmpty())
        raw = QString::fromLatin1(MissingText);
    return ExpandEscapes(raw);
}

int TAppTextStrings::TextAsNumber(int n) const {
    return StrToIntDef(Text(n), 0);
}

// A name that is missing or unrecognised yields a QLocale equal to the C locale. That is taken to
// mean no language is named, and the system locale is used instead.
QLocale TAppTextStrings::Language() const {
    const QLocale named(Text(451));
    return named == QLocale::c() ? QLocale() : named;
}

// Both texts must be present: 451 must name a real locale, and 452 must not be the missing-text
// marker. The marker contains no backslash, so expanding it leaves it unchanged.
bool TAppTextStrings::NamesDateFormat() const {
    return QLocale(Text(451)) != QLocale::c() && Text(452) != QLatin1String(MissingText);
}

QString TAppTextStrings::DateText(const QDate& date) const {
    return NamesDateFormat() ? Language().toString(date, Text(452)) : ShortDateText(date);
}

QString CounterDateText(const QDate& date) {
    return HasTexts() ? Texts().DateText(date) : ShortDateText(date);
}

int TAppTextStrings::StoredVersion() {
    return ReadInt(TextStringsKey(), QStringLiteral("Version"), 0);
}
void TAppTextStrings::SetStoredVersion(int version) {
    WriteInt(TextStringsKey(), QStringLiteral("Version"), version);
}
int TAppTextStrings::StoredRegion() {
    return ReadInt(TextStringsKey(), QStringLiteral("RegionID"), 0);
}
void TAppTextStrings::SetStoredRegion(int region) {
    WriteInt(TextStringsKey(), QStringLiteral("RegionID"), region);
}

void TAppTextStrings::StoreText(const QString& name, const QString& text) {
    // The registry matches value names without regard to case; upper case gives the same here.
    WriteText(ItemsKey(), name.toUpper(), text);
}

int TAppTextStrings::ButtonTextColour() {
    return ReadInt(DataKey(), QStringLiteral("BtnTextColor"), 0xFFFF);
}
void TAppTextStrings::SetButtonTextColour(int colourRef) {
    WriteInt(DataKey(), QStringLiteral("BtnTextColor"), colourRef);
}

// A Windows colour value keeps red in the low byte, so the bytes are read as red, green, blue from
// low to high. For example, 0xFFFF gives red 255, green 255, blue 0.
QColor TAppTextStrings::ColourFromRef(int colourRef) {
    return QColor(colourRef & 0xFF, (colourRef >> 8) & 0xFF, (colourRef >> 16) & 0xFF);
}

// A missing text 1 reads as MissingText, which contains Unable.
bool TAppTextStrings::NeedsDownload() {
    return StoredVersion() == 0 || Text(1).contains(QStringLiteral("Unable"));
}

TAppTextStrings::TDownloadResult TAppTextStrings::Download(std::optional<int> serverVersion, int region,
                                                           bool* versionChanged) {
    if (versionChanged)
        *versionChanged = false;
    const int storedVersion = StoredVersion();
    const int storedRegion = StoredRegion();
    // A stored version of 0 never matches, so it always downloads. For example, server 12 with
    // stored 12 and the same region is skipped; the same version with the region changed from 1 to
    // 2 downloads again.
    if (serverVersion && *serverVersion != 0 && *serverVersion == storedVersion && region == storedRegion)
        return TDownloadResult::Skipped;

    THttpBaseConnection& connection = Connection();
    if (!connection.GetTexts(UrlList().URL(QStringLiteral("STRDATA")), region, 1)) {
        // After a logon the failure message is text 384. At start-up the texts may not exist yet,
        // so a fixed English message is shown.
        if (serverVersion)
            Dialogs::ShowMessage(Text(384));
        else
            Dialogs::ShowMessage(QStringLiteral("The Connection to the server failed,\n while loading text "
                                                "strings, the Terminal must close..."));
        return TDownloadResult::Failed;
    }

    const TBaseStringList& reply = connection.ReplyList();
    for (int i = 0; i < reply.Count(); ++i) {
        const QString name = reply.Names(i);
        if (!name.isEmpty() && name.startsWith(QStringLiteral("TEXT")))
            StoreText(name, reply.ValueFromIndex(i));
    }
    // The version stored is the session's StringVersion, not the reply's. Only a reply VERSION of
    // exactly 0 leaves the stored version as it was.
    if (reply.Values(QStringLiteral("VERSION")) != u"0") {
        SetStoredVersion(Session().StringVersion);
        if (versionChanged)
            *versionChanged = true;
    }
    // The region is recorded even when the version is not.
    SetStoredRegion(region);
    Flush();
    return TDownloadResult::Downloaded;
}
