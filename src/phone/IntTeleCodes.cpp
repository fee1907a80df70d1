/*
 * Keeps the country telephone codes beside a connection and drives the country combo boxes.
 * LoadIntTelCodes fetches the codes once into the connection's TConnectionTeleCodes attachment.
 * ReadReply turns the reply's indexed keys into records, Entries builds the list a form shows, and
 * TermTelCode reads back the terminal code that the last load copied. TCountryListKeys filters a
 * combo's key presses so that letters jump to a country.
 */
#include "phone/IntTeleCodes.h"

#include "net/BaseStringList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <exception>

void TIntTeleCodesContainer::Add(std::unique_ptr<TIntTeleCodes> codes) {
    FItems.push_back(std::move(codes));
}

const TIntTeleCodes* TIntTeleCodesContainer::Item(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(index)].get();
}

void TIntTeleCodesContainer::ReadReply(const TBaseStringList& reply) {
    const int n = reply.Count();
    // The line count is the only bound the reply offers, so every index up to it is probed whether
    // or not the reply uses it.
    for (int i = 1; i <= n; ++i) {
        QString country = reply.Value(QStringLiteral("COUNTRY"), i);
        if (country.isEmpty())
            continue;
        auto codes = std::make_unique<TIntTeleCodes>();
        codes->CountryId = reply.Value(QStringLiteral("CID"), i);
        codes->CountryCode = reply.Value(QStringLiteral("CCODE"), i);
        codes->TelCode = reply.Value(QStringLiteral("TELCODE"), i);
        codes->Country = std::move(country);
        // Any nonzero integer counts as a member; a missing or non-numeric EU does not.
        codes->EuMember = StrToIntDef(reply.Value(QStringLiteral("EU"), i), 0) != 0;
        Add(std::move(codes));
    }
    TermTelCode = reply.Value(QStringLiteral("TERMTELCODE"));
}

QStringList TIntTeleCodesContainer::Entries(bool euMembers) const {
    QStringList entries;
    for (const auto& codes : FItems)
        if (codes->EuMember == euMembers)
            entries << codes->Entry();
    return entries;
}

bool LoadIntTelCodes(THttpBaseConnection& connection, QStringList& target, const QString& url,
                     bool euFilter) {
    auto& link = connection.Attached<TConnectionTeleCodes>();
    bool loaded = true;
    // Only an empty container triggers the fetch, so a fetch that succeeds but yields no countries
    // is repeated at the next load.
    if (link.Codes.Count() == 0) {
        try {
            loaded = connection.PostFormWithQuery(url, QString());
            if (loaded)
                link.Codes.ReadReply(connection.ReplyList());
        } catch (const std::exception& e) {
            Dialogs::ShowMessage(QStringLiteral("Exception: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    if (!loaded)
        return false;
    // The copy is refreshed on every successful load, including loads that made no fetch.
    link.TermTelCode = link.Codes.TermTelCode;
    target = link.Codes.Entries(euFilter);
    return true;
}

QString TermTelCode(THttpBaseConnection& connection) {
    return connection.Attached<TConnectionTeleCodes>().TermTelCode;
}

QString ExtractTelCode(const QString& entry) {
    // For example, "Sweden, 46" gives the tail ", 46" and the result " 46". "Foo, 1234" gives the
    // tail " 1234", which has no comma and is returned whole.
    const QString tail = entry.trimmed().right(5);
    const qsizetype comma = tail.indexOf(u',');
    return comma < 0 ? tail : tail.mid(comma + 1);
}

int CountryListKeyIndex(const QStringList& entries, QChar key) {
    const QChar letter = key.toUpper();
    // Lower-case letters pass after toUpper, but only ASCII A to Z count, so accented initials
    // give -1.
    if (letter < u'A' || letter > u'Z')
        return -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(letter))
            return i;
    return -1;
}

TCountryListKeys::TCountryListKeys(QComboBox* combo, std::function<void()> onChosen)
    : QObject(combo), FCombo(combo), FOnChosen(std::move(onChosen)) {
    // The filter is a child of the combo, so it is deleted along with it.
    combo->installEventFilter(this);
}

bool TCountryListKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FCombo || event->type() != QEvent::KeyPress)
        return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Keys that type nothing or a control character pass on to the combo unchanged.
    if (text.isEmpty() || !text[0].isPrint())
        return false;
    const QChar key = text[0];
    if (key.isDigit()) {
        Dialogs::Beep();
        // Returning true swallows the key, so the combo never sees the digit.
        return true;
    }
    QStringList entries;
    for (int i = 0; i < FCombo->count(); ++i)
        entries << FCombo->itemText(i);
    const int index = CountryListKeyIndex(entries, key);
    if (index >= 0) {
        FCombo->setCurrentIndex(index);
        if (FOnChosen)
            FOnChosen();
    }
    // Every printable key is consumed, even a letter that matches no entry.
    return true;
}
