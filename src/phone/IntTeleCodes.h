#pragma once

#include "net/HttpBaseConnection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class TBaseStringList;

// One country of the INTTELCODES reply, its texts kept as the server sent them.
class TIntTeleCodes {
public:
    bool EuMember = false;
    QString CountryId;
    QString TelCode;
    QString CountryCode;
    QString Country;

    // "Sweden, 46": what a country list shows.
    QString Entry() const { return Country + QStringLiteral(", ") + TelCode; }
};

// The country codes the server sent, in the order read, and the terminal's own telephone code.
class TIntTeleCodesContainer {
public:
    void Add(std::unique_ptr<TIntTeleCodes> codes);
    int Count() const { return static_cast<int>(FItems.size()); }
    // None when index is not below Count().
    const TIntTeleCodes* Item(int index) const;
    void Clear() { FItems.clear(); }

    QString TermTelCode;

    // Reads CID_i, CCODE_i, TELCODE_i, COUNTRY_i and EU_i for i = 1 .. the number of lines, then
    // TERMTELCODE. The reply has no count, so most indices name nothing: an index without a country
    // name is no country and keeps no record (it would only show as ", " in a list).
    void ReadReply(const TBaseStringList& reply);

    // One entry per record whose EU flag equals euMembers, in container order.
    QStringList Entries(bool euMembers) const;

private:
    std::vector<std::unique_ptr<TIntTeleCodes>> FItems;
};

// The codes live beside the connection: read from the server once per logon, then every country list
// of that session is built from memory.
struct TConnectionTeleCodes : TConnectionAttachment {
    TIntTeleCodesContainer Codes;
    // The copy the forms read, refreshed at every list load.
    QString TermTelCode;
};

// Fills target with the countries whose EU flag equals euFilter, fetching the codes from url on the
// first load of the connection. False when that fetch failed; target is then left as it was.
bool LoadIntTelCodes(THttpBaseConnection& connection, QStringList& target, const QString& url, bool euFilter);
// The terminal's own telephone code as the last list load left it.
QString TermTelCode(THttpBaseConnection& connection);

// The code of a country list entry: what follows the comma within its last five characters, blank
// included (" 46" from "Sweden, 46"); the five characters themselves when they hold no comma.
QString ExtractTelCode(const QString& entry);

// The first entry that begins with the letter key, upper-cased; -1 when key is no letter A to Z or
// no entry begins with it.
int CountryListKeyIndex(const QStringList& entries, QChar key);

// The keyboard rule of every country list: typing never edits it. A digit beeps; a letter selects the
// first country beginning with it and runs onChosen as if the operator had picked it; other typed
// characters do nothing. Keys that type nothing (arrows, Tab, Enter) keep their usual meaning.
class TCountryListKeys : public QObject {
public:
    TCountryListKeys(QComboBox* combo, std::function<void()> onChosen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* FCombo;
    std::function<void()> FOnChosen;
};
