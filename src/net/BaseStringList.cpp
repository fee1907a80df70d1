/*
 * Keeps a name=value text as one UTF-8 byte array, plus per-line records of start, length and
 * first '=' offset. Each name is split into a prefix and an optional _n record number. Prefixes
 * are grouped case-insensitively in an open-addressing hash table, and each group keeps its plain
 * line and its numbered lines. Parsing and Add index lines as they arrive; Insert, Delete and
 * SetStrings drop the index, and the next Find rebuilds it. Each group remembers the group looked
 * up after it, so reading a reply in its written order mostly skips hashing.
 */
#include "net/BaseStringList.h"

#include "platform/Convert.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QSaveFile>
#include <QVarLengthArray>


namespace {

using TUnit = unsigned char;

bool IsAscii(QByteArrayView text) {
    for (const char c : text)
        if (static_cast<TUnit>(c) >= 0x80)
            return false;
    return true;
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// FNV-1a over the folded name, so that names differing only in case meet in one slot. Reply keys are
// ASCII and are folded byte by byte; any other name is folded as characters first.
uint32_t FoldedHash(QByteArrayView name) {
    QByteArray folded;
    // A name with any byte at 0x80 or above is case-folded as text first; the byte loop then only
    // lowers ASCII letters.
    if (!IsAscii(name)) {
        folded = QString::fromUtf8(name).toCaseFolded().toUtf8();
        name = folded;
    }
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<TUnit>(FoldAscii(c));
        hash *= 16777619u;
    }
    return hash;
}

// Names are a few bytes long: a loop the compiler keeps inline beats a call to memcmp.
bool SameBytes(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    for (qsizetype i = 0; i < a.size(); ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Equal-length ASCII names are compared byte by byte with A to Z lowered. The first non-ASCII byte
// hands the pair to Qt's case-insensitive compare, as does a length difference unless both are
// ASCII, when they cannot match.
bool SameFolded(QByteArrayView a, QByteArrayView b) {
    if (a.size() == b.size()) {
        qsizetype i = 0;
        for (; i < a.size(); ++i) {
            const char x = a[i];
            const char y = b[i];
            if ((static_cast<TUnit>(x) | static_cast<TUnit>(y)) >= 0x80)
                break;
            if (x != y && FoldAscii(x) != FoldAscii(y))
                return false;
        }
        if (i == a.size())
            return true;
    } else if (IsAscii(a) && IsAscii(b)) {
        return false;
    }
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// The character that starts at text[at], and how many bytes it takes; a malformed byte is one
// character that is no blank.
char32_t CharacterAt(QUtf8StringView text, qsizetype at, qsizetype& length) {
    const auto* p = reinterpret_cast<const TUnit*>(text.data()) + at;
    const qsizetype left = text.size() - at;
    length = 1;
    if (p[0] < 0x80)
        return p[0];
    // The lead byte gives the continuation count: 0xC0 to 0xDF one, 0xE0 to 0xEF two, 0xF0 up
    // three. A stray continuation byte or a sequence cut off by the end becomes U+FFFD, one byte
    // long.
    const int extra = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : p[0] >= 0xC0 ? 1 : 0;
    if (extra == 0 || extra >= left)
        return 0xFFFD;
    // Keeps the lead byte's payload bits; e.g. C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9,
    // length 2.
    char32_t c = p[0] & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (p[k] & 0x3F);
    }
    length = extra + 1;
    return c;
}

bool IsBlankAt(QUtf8StringView text, qsizetype at, qsizetype& length) {
    const TUnit first = static_cast<TUnit>(text.data()[at]);
    length = 1;
    if (first < 0x80)
        return first == ' ' || (first >= '\t' && first <= '\r');
    // Other characters are decoded and tested with QChar::isSpace; length tells the caller how far
    // to step.
    return QChar::isSpace(CharacterAt(text, at, length));
}

// Blanks as QString::trimmed() sees them, the few beyond ASCII included.
QUtf8StringView Trimmed(QUtf8StringView text) {
    const auto isPlain = [](char c) { return static_cast<TUnit>(c) > 0x20 && static_cast<TUnit>(c) < 0x80; };
    // Text that starts and ends with a printable ASCII byte has nothing to trim and is returned
    // unchanged.
    if (text.isEmpty() || (isPlain(text.front()) && isPlain(text.back())))
        return text;
    qsizetype first = 0;
    qsizetype last = text.size();
    qsizetype length = 0;
    while (first < last && IsBlankAt(text, first, length))
        first += length;
    while (last > first) {
        qsizetype start = last - 1;
        // Steps back over at most three continuation bytes to reach the start of the last
        // character.
        while (start > first && last - start < 4 && (static_cast<TUnit>(text.data()[start]) & 0xC0) == 0x80)
            --start;
        // The last character is cut only if it is blank and ends exactly at last; a malformed tail
        // stops the trimming.
        if (!IsBlankAt(text, start, length) || start + length != last)
            break;
        last = start;
    }
    return text.sliced(first, last - first);
}

// Writes "_" and the number into out; returns how many characters that took (at most 12).
int NumberSuffix(int n, char* out) {
    char digits[16];
    int count = 0;
    // Negating in unsigned arithmetic gives the magnitude even for the smallest int, whose
    // negation overflows int; e.g. -42 gives _-42, length 4.
    unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int length = 0;
    out[length++] = '_';
    if (n < 0)
        out[length++] = '-';
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}

// Writes key[_i[_j]] into out as UTF-8 without touching the heap for the usual ASCII key.
void WriteIndexedKey(const QString& key, int i, int j, QVarLengthArray<char, 64>& out) {
    // ASCII characters are copied one byte each; the first non-ASCII one restarts out with the
    // whole key in UTF-8.
    for (const QChar c : key) {
        if (c.unicode() >= 0x80) {
            out.clear();
            const QByteArray utf8 = key.toUtf8();
            out.append(utf8.constData(), utf8.size());
            break;
        }
        out.append(static_cast<char>(c.unicode()));
    }
    char suffix[16];
    // With i = 0 no suffix is written and j is ignored.
    if (i == 0)
        return;
    out.append(suffix, NumberSuffix(i, suffix));
    if (j != 0)
        out.append(suffix, NumberSuffix(j, suffix));
}

} // namespace

TBaseStringList::TBaseStringList() : FFolder(ProgramFolder()), FFileName(ProgramFileName()) {}

TBaseStringList TBaseStringList::FromText(const QString& text) {
    TBaseStringList list;
    list.SetText(text);
    return list;
}

TBaseStringList TBaseStringList::FromUtf8(const QByteArray& text) {
    TBaseStringList list;
    list.SetUtf8Text(text);
    return list;
}

QUtf8StringView TBaseStringList::LineView(int index) const {
    const TLine& line = FLines.at(static_cast<size_t>(index));
    return QUtf8StringView(FText.constData() + line.Start, line.Length);
}

QByteArrayView TBaseStringList::NameView(const TLine& line) const {
    // A line without '=' has a null name and is never indexed.
    return line.Equals < 0 ? QByteArrayView() : QByteArrayView(FText.constData() + line.Start, line.Equals);
}

QUtf8StringView TBaseStringList::ValueView(int index) const {
    const TLine& line = FLines.at(static_cast<size_t>(index));
    if (line.Equals < 0)
        return QUtf8StringView();
    return QUtf8StringView(FText.constData() + line.Start + line.Equals + 1, line.Length - line.Equals - 1);
}

QByteArrayView TBaseStringList::GroupPrefix(const TGroup& group) const {
    return QByteArrayView(FText.constData() + group.PrefixStart, group.PrefixLength);
}

void TBaseStringList::Clear() {
    FText.clear();
    FLines.clear();
    FGroups.clear();
    FSlots.clear();
    FOverflow.clear();
    FIndexValid = true;
    FLastIndexed = -1;
    FLastFound = -1;
}

TBaseStringList::TLine TBaseStringList::AppendText(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    TLine entry;
    // Text is only ever appended, so other lines' byte ranges and group prefixes stay valid when a
    // line is replaced.
    entry.Start = FText.size();
    entry.Length = utf8.size();
    entry.Equals = utf8.indexOf('=');
    FText.append(utf8);
    return entry;
}

void TBaseStringList::Add(const QString& line) {
    FLines.push_back(AppendText(line));
    // While the index is valid the new last line is indexed in place; otherwise the next Find
    // rebuilds everything.
    if (FIndexValid)
        IndexLine(Count() - 1);
}

void TBaseStringList::Insert(int index, const QString& line) {
    FLines.insert(FLines.begin() + index, AppendText(line));
    // Inserting shifts the line numbers the index holds, so it must be rebuilt.
    Invalidate();
}

void TBaseStringList::Delete(int index) {
    FLines.erase(FLines.begin() + index);
    Invalidate();
}

void TBaseStringList::SetStrings(int index, const QString& line) {
    // Only the line record is replaced; the old bytes stay in FText unused.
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

QByteArray TBaseStringList::Utf8Text() const {
    QByteArray out;
    qsizetype total = 0;
    for (const TLine& line : FLines)
        total += line.Length + 2;
    out.reserve(total);
    for (const TLine& line : FLines) {
        out.append(FText.constData() + line.Start, line.Length);
        out.append("\r\n", 2);
    }
    return out;
}

QString TBaseStringList::Text() const {
    return QString::fromUtf8(Utf8Text());
}

void TBaseStringList::SetText(const QString& text) {
    SetUtf8Text(text.toUtf8());
}

void TBaseStringList::SetUtf8Text(const QByteArray& text) {
    Clear();
    FText = text; // shared, not copied
    const char* data = FText.constData();
    const qsizetype n = FText.size();
    FLines.reserve(static_cast<size_t>(n / 16 + 1));
    TLine line;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        // Only the first '=' splits name from value; later ones belong to the value.
        if (c == '=') {
            if (line.Equals < 0)
                line.Equals = i - line.Start;
            continue;
        }
        // CR, LF and CRLF each end a line. So "a\r\nb" gives two lines, while "a\n\r" gives "a"
        // and an empty line.
        if (c != '\r' && c != '\n')
            continue;
        line.Length = i - line.Start;
        FLines.push_back(line);
        IndexLine(Count() - 1);
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
            ++i;
        line = TLine{i + 1, 0, -1};
    }
    // A final line with no terminator is kept only if it has bytes, so a trailing terminator adds
    // no empty line.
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
    // A UTF-8 byte order mark is dropped so it does not become part of the first name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    SetUtf8Text(bytes);
    return true;
}

bool TBaseStringList::SaveToFile(const QString& path) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Utf8Text());
    return file.commit();
}

QString TBaseStringList::Names(int index) const {
    return QString::fromUtf8(NameView(FLines.at(static_cast<size_t>(index))));
}

QString TBaseStringList::ValueFromIndex(int index) const {
    return ValueView(index).toString();
}

TBaseStringList::TName TBaseStringList::SplitName(QByteArrayView name) {
    // At most 9 digits (MaxRecordNumber), and no leading zero: "K_01" is a name of its own, not K_1.
    qsizetype digits = 0;
    // Counting stops at 10 so that a tenth digit marks the name as unnumbered.
    while (digits < name.size() && digits < 10 && IsAsciiDigit(name[name.size() - 1 - digits]))
        ++digits;
    const qsizetype underscore = name.size() - 1 - digits;
    // Examples: "ODDS_12" gives prefix ODDS, number 12, and "K_0" gives K, 0. "K_01", "_5" (empty
    // prefix) and "ODDS12" stay whole names with number -1.
    if (digits == 0 || digits > 9 || underscore < 1 || name[underscore] != '_' ||
        (digits > 1 && name[underscore + 1] == '0'))
        return TName{name, -1};
    int number = 0;
    for (qsizetype k = underscore + 1; k < name.size(); ++k)
        number = number * 10 + (name[k] - '0');
    return TName{name.first(underscore), number};
}

int TBaseStringList::FindGroup(QByteArrayView prefix, uint32_t hash) const {
    if (FSlots.empty())
        return -1;
    // The slot count is a power of two (64, doubled) and at most half full, so masking wraps the
    // probe and an empty slot ends every miss.
    const size_t mask = FSlots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const TSlot& slot = FSlots[at];
        if (slot.Group < 0)
            return -1;
        if (slot.Hash != hash)
            continue;
        if (SameFolded(GroupPrefix(FGroups[static_cast<size_t>(slot.Group)]), prefix))
            return slot.Group;
    }
}

int TBaseStringList::GroupAfter(int previous, int TGroup::*next, QByteArrayView prefix) const {
    // First tries the group that followed previous last time, compared byte for byte; a case
    // difference falls back to hashing.
    if (previous >= 0) {
        const int guess = FGroups[static_cast<size_t>(previous)].*next;
        if (guess >= 0) {
            const QByteArrayView known = GroupPrefix(FGroups[static_cast<size_t>(guess)]);
            if (SameBytes(known, prefix))
                return guess;
        }
    }
    const int found = FindGroup(prefix, FoldedHash(prefix));
    // Records the found group as previous's successor for the next pass in the same order.
    if (previous >= 0 && found >= 0)
        FGroups[static_cast<size_t>(previous)].*next = found;
    return found;
}

int TBaseStringList::AddGroup(QByteArrayView prefix, uint32_t hash, int line) const {
    // Grows before this group would push the table past half full, then reinserts every group by
    // its rehashed prefix.
    if ((FGroups.size() + 1) * 2 > FSlots.size()) {
        FSlots.assign(std::max<size_t>(64, FSlots.size() * 2), TSlot{});
        const size_t mask = FSlots.size() - 1;
        for (size_t g = 0; g < FGroups.size(); ++g) {
            const uint32_t h = FoldedHash(GroupPrefix(FGroups[g]));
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
    // The prefix is the start of the line's name, so the group points into that line's bytes
    // instead of copying them.
    group.PrefixStart = FLines[static_cast<size_t>(line)].Start;
    group.PrefixLength = static_cast<int>(prefix.size());
    FGroups.push_back(std::move(group));
    FSlots[at] = TSlot{hash, static_cast<int>(FGroups.size() - 1)};
    return static_cast<int>(FGroups.size() - 1);
}

void TBaseStringList::IndexLine(int index) const {
    const QByteArrayView name = NameView(FLines[static_cast<size_t>(index)]);
    if (name.isEmpty())
        return;
    const TName split = SplitName(name);
    // Tries the successor of the previously indexed group first; a newly added group becomes that
    // successor.
    int g = GroupAfter(FLastIndexed, &TGroup::NextIndexed, split.Prefix);
    if (g < 0) {
        g = AddGroup(split.Prefix, FoldedHash(split.Prefix), index);
        if (FLastIndexed >= 0)
            FGroups[static_cast<size_t>(FLastIndexed)].NextIndexed = g;
    }
    FLastIndexed = g;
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
    // Example: an empty array takes numbers up to 63, sized to number + 1. With 100 entries,
    // numbers below 264 grow it to at least 200, while 1000 goes to FOverflow.
    if (number < group.Numbered.size()) {
        if (group.Numbered[number] >= 0)
            return;
        // A number that went to the overflow map before the array grew over it came from an
        // earlier line, so it keeps priority.
        if (group.Overflowing > 0 && FOverflow.count((uint64_t(g) << 32) | number) > 0)
            return;
        group.Numbered[number] = index;
        return;
    }
    // Key: group in the high 32 bits, number in the low. emplace keeps the first line, and
    // Overflowing lets lookups skip the map when it is 0.
    if (FOverflow.emplace((uint64_t(g) << 32) | number, index).second)
        ++group.Overflowing;
}

// Rebuilds in line order, so after edits the first line of each name again wins.
void TBaseStringList::BuildIndex() const {
    FGroups.clear();
    FSlots.clear();
    FOverflow.clear();
    FLastIndexed = -1;
    FLastFound = -1;
    for (int i = 0; i < Count(); ++i)
        IndexLine(i);
    FIndexValid = true;
}

int TBaseStringList::Find(QByteArrayView name) const {
    return Find(SplitName(name));
}

int TBaseStringList::Find(const TName& split) const {
    // The index is rebuilt lazily, on the first lookup after a structural edit.
    if (!FIndexValid)
        BuildIndex();
    const int g = GroupAfter(FLastFound, &TGroup::NextFound, split.Prefix);
    if (g < 0)
        return -1;
    FLastFound = g;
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
    QVarLengthArray<char, 64> utf8;
    // The name goes in with no suffix, and Find splits it itself, so "ODDS_3" finds record 3 of
    // ODDS.
    WriteIndexedKey(name, 0, 0, utf8);
    return Find(QByteArrayView(utf8.constData(), utf8.size()));
}

QString TBaseStringList::Values(const QString& name) const {
    const int at = IndexOfName(name);
    return at < 0 ? QString() : ValueFromIndex(at);
}

void TBaseStringList::SetValues(const QString& name, const QString& value) {
    const int at = IndexOfName(name);
    // An empty value removes the line, so it reads back the same as a name never set.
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
    // Example: ("K", 2, 3) gives "K_2_3", ("K", 2, 0) gives "K_2", and ("K", 0, 3) gives just "K".
    QString name = key;
    char suffix[16];
    if (i == 0)
        return name;
    name += QLatin1StringView(suffix, NumberSuffix(i, suffix));
    if (j != 0)
        name += QLatin1StringView(suffix, NumberSuffix(j, suffix));
    return name;
}

QUtf8StringView TBaseStringList::IndexedValueView(const QString& key, int i, int j) const {
    if (key.isEmpty())
        return QUtf8StringView();
    QVarLengthArray<char, 64> name;
    int at = -1;
    // Only one number within SplitName's range takes the shortcut. Zero, negative, too large or
    // double indices are written out and split again, e.g. "K_-5" stays a whole name.
    if (i > 0 && i <= MaxRecordNumber && j == 0) {
        // K_i is record i of K: no need to write the name out and read the number back.
        WriteIndexedKey(key, 0, 0, name);
        at = Find(TName{QByteArrayView(name.constData(), name.size()), i});
    } else {
        WriteIndexedKey(key, i, j, name);
        at = Find(QByteArrayView(name.constData(), name.size()));
    }
    // Values read by key are trimmed at both ends; ValueFromIndex returns them untrimmed.
    return at < 0 ? QUtf8StringView() : Trimmed(ValueView(at));
}

QString TBaseStringList::Value(const QString& key, int i, int j) const {
    return IndexedValueView(key, i, j).toString();
}

QUtf8StringView TBaseStringList::Utf8Value(const QString& key, int i, int j) const {
    return IndexedValueView(key, i, j);
}

int TBaseStringList::IntValue(const QString& key, int i, int j) const {
    // A missing or non-integer value reads as 0.
    return TryUtf8ToInt(IndexedValueView(key, i, j)).value_or(0);
}

double TBaseStringList::FloatValue(const QString& key, int i, int j) const {
    return TolerantUtf8ToFloat(IndexedValueView(key, i, j));
}

QString TBaseStringList::Line(int n) const {
    // An out-of-range n gives an empty string; a line in range comes back trimmed.
    if (n < 0 || n >= Count())
        return QString();
    return Trimmed(LineView(n)).toString();
}
