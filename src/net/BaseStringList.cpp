#include "net/BaseStringList.h"

#include "platform/Convert.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QSaveFile>
#include <QVarLengthArray>

namespace {

// Reply keys are ASCII; folding those by hand avoids Unicode case folding on every lookup.
char16_t Fold(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128)
        return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u;
    return c.toCaseFolded().unicode();
}

// FNV-1a over the folded name, so that names differing only in case meet in one slot.
uint32_t FoldedHash(QStringView name) {
    uint32_t hash = 2166136261u;
    for (const QChar c : name) {
        hash ^= Fold(c);
        hash *= 16777619u;
    }
    return hash;
}

bool IsAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool SameFolded(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

QStringView Trimmed(QStringView text) {
    return text.trimmed();
}

// Writes key[_i[_j]] into out without touching the heap.
void WriteIndexedKey(QStringView key, int i, int j, QVarLengthArray<QChar, 64>& out) {
    out.append(key.data(), key.size());
    auto appendNumber = [&out](int n) {
        char digits[16];
        int count = 0;
        unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        out.append(QChar(u'_'));
        if (n < 0)
            out.append(QChar(u'-'));
        while (count > 0)
            out.append(QChar(static_cast<char16_t>(digits[--count])));
    };
    if (i == 0)
        return;
    appendNumber(i);
    if (j != 0)
        appendNumber(j);
}

} // namespace

TBaseStringList::TBaseStringList() : FFolder(ProgramFolder()), FFileName(ProgramFileName()) {}

TBaseStringList TBaseStringList::FromText(const QString& text) {
    TBaseStringList list;
    list.SetText(text);
    return list;
}

QStringView TBaseStringList::LineView(int index) const {
    const TLine& line = FLines.at(static_cast<size_t>(index));
    return QStringView(FText).sliced(line.Start, line.Length);
}

QStringView TBaseStringList::NameView(const TLine& line) const {
    return line.Equals < 0 ? QStringView() : QStringView(FText).sliced(line.Start, line.Equals);
}

QStringView TBaseStringList::ValueView(int index) const {
    const TLine& line = FLines.at(static_cast<size_t>(index));
    if (line.Equals < 0)
        return QStringView();
    return QStringView(FText).sliced(line.Start + line.Equals + 1, line.Length - line.Equals - 1);
}

void TBaseStringList::Clear() {
    FText.clear();
    FLines.clear();
    FGroups.clear();
    FSlots.clear();
    FOverflow.clear();
    FIndexValid = true;
}

TBaseStringList::TLine TBaseStringList::AppendText(QStringView line) {
    TLine entry;
    entry.Start = FText.size();
    entry.Length = line.size();
    entry.Equals = line.indexOf(u'=');
    FText.append(line);
    return entry;
}

void TBaseStringList::Add(const QString& line) {
    FLines.push_back(AppendText(line));
    if (FIndexValid)
        IndexLine(Count() - 1);
}

void TBaseStringList::Insert(int index, const QString& line) {
    FLines.insert(FLines.begin() + index, AppendText(line));
    Invalidate();
}

void TBaseStringList::Delete(int index) {
    FLines.erase(FLines.begin() + index);
    Invalidate();
}

void TBaseStringList::SetStrings(int index, const QString& line) {
    FLines.at(static_cast<size_t>(index)) = AppendText(line);
    Invalidate();
}

QStringList TBaseStringList::Lines() const {
    QStringList lines;
    lines.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        lines.append(LineView(i).toString());
    return lines;
}

QString TBaseStringList::Text() const {
    QString out;
    qsizetype total = 0;
    for (const TLine& line : FLines)
        total += line.Length + 2;
    out.reserve(total);
    for (int i = 0; i < Count(); ++i) {
        out += LineView(i);
        out += QLatin1String("\r\n");
    }
    return out;
}

void TBaseStringList::SetText(const QString& text) {
    Clear();
    FText = text; // shared, not copied
    const QChar* data = FText.constData();
    const qsizetype n = FText.size();
    FLines.reserve(static_cast<size_t>(n / 16 + 1));
    TLine line;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'=') {
            if (line.Equals < 0)
                line.Equals = i - line.Start;
            continue;
        }
        if (c != u'\r' && c != u'\n')
            continue;
        line.Length = i - line.Start;
        FLines.push_back(line);
        IndexLine(Count() - 1);
        if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
        line = TLine{i + 1, 0, -1};
    }
    if (line.Start < n) {
        line.Length = n - line.Start;
        FLines.push_back(line);
        IndexLine(Count() - 1);
    }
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
    return NameView(FLines.at(static_cast<size_t>(index))).toString();
}

QString TBaseStringList::ValueFromIndex(int index) const {
    return ValueView(index).toString();
}

TBaseStringList::TName TBaseStringList::SplitName(QStringView name) {
    // At most 9 digits, and no leading zero: "K_01" is a name of its own, not K_1.
    qsizetype digits = 0;
    while (digits < name.size() && digits < 10 && IsAsciiDigit(name[name.size() - 1 - digits]))
        ++digits;
    const qsizetype underscore = name.size() - 1 - digits;
    if (digits == 0 || digits > 9 || underscore < 1 || name[underscore] != u'_' ||
        (digits > 1 && name[underscore + 1] == u'0'))
        return TName{name, -1};
    int number = 0;
    for (qsizetype k = underscore + 1; k < name.size(); ++k)
        number = number * 10 + (name[k].unicode() - u'0');
    return TName{name.left(underscore), number};
}

int TBaseStringList::FindGroup(QStringView prefix, uint32_t hash) const {
    if (FSlots.empty())
        return -1;
    const size_t mask = FSlots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const TSlot& slot = FSlots[at];
        if (slot.Group < 0)
            return -1;
        if (slot.Hash != hash)
            continue;
        const TGroup& group = FGroups[static_cast<size_t>(slot.Group)];
        const TLine& line = FLines[static_cast<size_t>(group.NameLine)];
        if (SameFolded(QStringView(FText).sliced(line.Start, group.PrefixLength), prefix))
            return slot.Group;
    }
}

int TBaseStringList::AddGroup(QStringView prefix, uint32_t hash, int line) const {
    if ((FGroups.size() + 1) * 2 > FSlots.size()) {
        FSlots.assign(std::max<size_t>(64, FSlots.size() * 2), TSlot{});
        const size_t mask = FSlots.size() - 1;
        for (size_t g = 0; g < FGroups.size(); ++g) {
            const TLine& named = FLines[static_cast<size_t>(FGroups[g].NameLine)];
            const uint32_t h = FoldedHash(QStringView(FText).sliced(named.Start, FGroups[g].PrefixLength));
            size_t at = h & mask;
            while (FSlots[at].Group >= 0)
                at = (at + 1) & mask;
            FSlots[at] = TSlot{h, static_cast<int>(g)};
        }
    }
    const size_t mask = FSlots.size() - 1;
    size_t at = hash & mask;
    while (FSlots[at].Group >= 0)
        at = (at + 1) & mask;
    TGroup group;
    group.NameLine = line;
    group.PrefixLength = static_cast<int>(prefix.size());
    FGroups.push_back(std::move(group));
    FSlots[at] = TSlot{hash, static_cast<int>(FGroups.size() - 1)};
    return static_cast<int>(FGroups.size() - 1);
}

void TBaseStringList::IndexLine(int index) const {
    const QStringView name = NameView(FLines[static_cast<size_t>(index)]);
    if (name.isEmpty())
        return;
    const TName split = SplitName(name);
    const uint32_t hash = FoldedHash(split.Prefix);
    int g = FindGroup(split.Prefix, hash);
    if (g < 0)
        g = AddGroup(split.Prefix, hash, index);
    TGroup& group = FGroups[static_cast<size_t>(g)];
    // The first line with a name wins: later ones are left out of the index.
    if (split.Number < 0) {
        if (group.Plain < 0)
            group.Plain = index;
        return;
    }
    const size_t number = static_cast<size_t>(split.Number);
    // The array may grow to about twice the numbers it holds; a far-off number (an id used as a
    // suffix) goes to the overflow table instead of making the array huge.
    if (number >= group.Numbered.size() && number < group.Numbered.size() * 2 + 64)
        group.Numbered.resize(std::max(number + 1, group.Numbered.size() * 2), -1);
    if (number < group.Numbered.size()) {
        if (group.Numbered[number] >= 0)
            return;
        if (group.Overflowing > 0 && FOverflow.count((uint64_t(g) << 32) | number) > 0)
            return;
        group.Numbered[number] = index;
        return;
    }
    if (FOverflow.emplace((uint64_t(g) << 32) | number, index).second)
        ++group.Overflowing;
}

void TBaseStringList::BuildIndex() const {
    FGroups.clear();
    FSlots.clear();
    FOverflow.clear();
    for (int i = 0; i < Count(); ++i)
        IndexLine(i);
    FIndexValid = true;
}

int TBaseStringList::Find(QStringView name) const {
    if (!FIndexValid)
        BuildIndex();
    const TName split = SplitName(name);
    const int g = FindGroup(split.Prefix, FoldedHash(split.Prefix));
    if (g < 0)
        return -1;
    const TGroup& group = FGroups[static_cast<size_t>(g)];
    if (split.Number < 0)
        return group.Plain;
    const size_t number = static_cast<size_t>(split.Number);
    if (number < group.Numbered.size() && group.Numbered[number] >= 0)
        return group.Numbered[number];
    if (group.Overflowing == 0)
        return -1;
    const auto found = FOverflow.find((uint64_t(g) << 32) | number);
    return found == FOverflow.end() ? -1 : found->second;
}

int TBaseStringList::IndexOfName(const QString& name) const {
    if (name.isEmpty())
        return -1;
    return Find(name);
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
    QVarLengthArray<QChar, 64> name;
    WriteIndexedKey(key, i, j, name);
    return QString(name.constData(), name.size());
}

QStringView TBaseStringList::IndexedValueView(QStringView key, int i, int j) const {
    if (key.isEmpty())
        return QStringView();
    QVarLengthArray<QChar, 64> name;
    WriteIndexedKey(key, i, j, name);
    const int at = Find(QStringView(name.constData(), name.size()));
    return at < 0 ? QStringView() : Trimmed(ValueView(at));
}

QString TBaseStringList::Value(const QString& key, int i, int j) const {
    return IndexedValueView(key, i, j).toString();
}

int TBaseStringList::IntValue(const QString& key, int i, int j) const {
    return TryStrToInt(IndexedValueView(key, i, j)).value_or(0);
}

double TBaseStringList::FloatValue(const QString& key, int i, int j) const {
    return TolerantStrToFloat(IndexedValueView(key, i, j));
}

QString TBaseStringList::Line(int n) const {
    if (n < 0 || n >= Count())
        return QString();
    return LineView(n).trimmed().toString();
}
