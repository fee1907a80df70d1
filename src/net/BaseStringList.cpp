#include "net/BaseStringList.h"

#include "platform/Convert.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString NameOf(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

// Reply keys are ASCII; folding them by hand avoids the full Unicode case folding on every lookup.
QString Folded(QStringView name) {
    QString out(name.size(), Qt::Uninitialized);
    QChar* target = out.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 128)
            return name.toString().toCaseFolded();
        target[i] = QChar(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
    }
    return out;
}

} // namespace

TBaseStringList::TBaseStringList() : FFolder(ProgramFolder()), FFileName(ProgramFileName()) {}

TBaseStringList TBaseStringList::FromText(const QString& text) {
    TBaseStringList list;
    list.SetText(text);
    return list;
}

void TBaseStringList::Clear() {
    FLines.clear();
    FIndex.clear();
    FIndexValid = true;
}

void TBaseStringList::Add(const QString& line) {
    FLines.append(line);
    if (!FIndexValid)
        return;
    const qsizetype eq = line.indexOf(u'=');
    if (eq > 0) {
        const QString key = Folded(QStringView(line).left(eq));
        if (!FIndex.contains(key))
            FIndex.insert(key, static_cast<int>(FLines.size() - 1));
    }
}

void TBaseStringList::Insert(int index, const QString& line) {
    FLines.insert(index, line);
    Invalidate();
}

void TBaseStringList::Delete(int index) {
    FLines.removeAt(index);
    Invalidate();
}

void TBaseStringList::SetStrings(int index, const QString& line) {
    FLines[index] = line;
    Invalidate();
}

QString TBaseStringList::Text() const {
    QString out;
    qsizetype total = 0;
    for (const QString& line : FLines)
        total += line.size() + 2;
    out.reserve(total);
    for (const QString& line : FLines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TBaseStringList::SetText(const QString& text) {
    FLines.clear();
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            FLines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        FLines.append(text.mid(start));
    Invalidate();
}

bool TBaseStringList::LoadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Clear();
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    SetText(QString::fromUtf8(bytes));
    return true;
}

bool TBaseStringList::SaveToFile(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Text().toUtf8());
    return file.commit();
}

QString TBaseStringList::Names(int index) const {
    return NameOf(FLines[index]);
}

QString TBaseStringList::ValueFromIndex(int index) const {
    const QString& line = FLines[index];
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

void TBaseStringList::BuildIndex() const {
    FIndex.clear();
    FIndex.reserve(FLines.size());
    for (int i = 0; i < FLines.size(); ++i) {
        const QString& line = FLines[i];
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = Folded(QStringView(line).left(eq));
        if (FIndex.find(key) == FIndex.end()) // the first line with a name wins
            FIndex.insert(key, i);
    }
    FIndexValid = true;
}

int TBaseStringList::IndexOfName(const QString& name) const {
    if (name.isEmpty())
        return -1;
    if (!FIndexValid)
        BuildIndex();
    return FIndex.value(Folded(name), -1);
}

QString TBaseStringList::Values(const QString& name) const {
    const int at = IndexOfName(name);
    return at < 0 ? QString() : ValueFromIndex(at);
}

void TBaseStringList::SetValues(const QString& name, const QString& value) {
    const int at = IndexOfName(name);
    if (value.isEmpty()) {
        if (at >= 0)
            Delete(at);
        return;
    }
    if (at >= 0)
        SetStrings(at, name + u'=' + value);
    else
        Add(name + u'=' + value);
}

QString TBaseStringList::IndexedKey(const QString& key, int i, int j) {
    if (i == 0)
        return key;
    if (j == 0)
        return key + u'_' + QString::number(i);
    return key + u'_' + QString::number(i) + u'_' + QString::number(j);
}

QString TBaseStringList::Value(const QString& key, int i, int j) const {
    return Values(IndexedKey(key, i, j)).trimmed();
}

int TBaseStringList::IntValue(const QString& key, int i, int j) const {
    return StrToIntDef(Value(key, i, j), 0);
}

double TBaseStringList::FloatValue(const QString& key, int i, int j) const {
    return TolerantStrToFloat(Value(key, i, j));
}

QString TBaseStringList::Line(int n) const {
    if (n < 0 || n >= FLines.size())
        return QString();
    return FLines[n].trimmed();
}
