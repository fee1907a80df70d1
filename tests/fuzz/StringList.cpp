// A run of edits on a string list, held after each step against a plain list of lines edited the
// obvious way. The lines come from a small alphabet so that names collide and differ only in case,
// which is where a lookup index goes stale.
#include "Invariants.h"

namespace {

// Builds a line of up to 12 characters, mapping each byte to the alphabet by byte modulo 10. The
// "- 1" leaves out the terminating null. For example, byte 65 gives 65 % 10 = 5, which is '_'. A
// line can hold CR or LF, and the plain model stores it unchanged, so the list must too.
QString LineFrom(TFuzzInput& in) {
    static const char alphabet[] = "aAbB=_1 \r\n";
    QString line;
    for (const char c : in.Bytes(12))
        line += QChar(alphabet[static_cast<uint8_t>(c) % (sizeof alphabet - 1)]);
    return line;
}

// Cut at CR LF, CR or LF; a final line break adds no empty line.
QStringList PlainSplit(const QString& text) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            current += text[i];
            continue;
        }
        lines.append(current);
        current.clear();
        // CR LF counts as one break but CR CR counts as two, so "a\r\rb" gives "a", "", "b".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    // Text after the last break is kept, while a trailing break adds nothing. "\n" alone gives one
    // empty line.
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

// An empty value removes the first matching line. Any other value overwrites that line with
// "name=value" or appends it. An empty name never matches, so it always appends.
void PlainSetValues(QStringList& lines, const QString& name, const QString& value) {
    const int at = PlainIndexOf(lines, name);
    if (value.isEmpty()) {
        if (at >= 0)
            lines.removeAt(at);
        return;
    }
    if (at >= 0)
        lines[at] = name + u'=' + value;
    else
        lines.append(name + u'=' + value);
}

void Apply(uint8_t op, TFuzzInput& in, TBaseStringList& list, QStringList& plain) {
    // The index byte is read before the op is known, even for ops that ignore it, so how the input
    // is consumed depends on the current count. With no lines, no byte is read.
    const int count = static_cast<int>(plain.size());
    const int index = count == 0 ? 0 : in.Byte() % count;
    switch (op % 7) {
    case 0: {
        const QString line = LineFrom(in);
        list.Add(line);
        plain.append(line);
        break;
    }
    case 1: {
        // The position ranges over 0 to count, so an insert can land after the last line.
        const int at = in.Byte() % (count + 1);
        const QString line = LineFrom(in);
        list.Insert(at, line);
        plain.insert(at, line);
        break;
    }
    case 2:
        if (count > 0) {
            list.Delete(index);
            plain.removeAt(index);
        }
        break;
    case 3:
        if (count > 0) {
            const QString line = LineFrom(in);
            list.SetStrings(index, line);
            plain[index] = line;
        }
        break;
    case 4: {
        const QString name = LineFrom(in);
        const QString value = LineFrom(in);
        list.SetValues(name, value);
        PlainSetValues(plain, name, value);
        break;
    }
    case 5: {
        const QString text = LineFrom(in) + LineFrom(in) + LineFrom(in);
        list.SetText(text);
        plain = PlainSplit(text);
        break;
    }
    default:
        list.Clear();
        plain.clear();
        break;
    }
}

// Besides comparing the lines, every line's own name is looked up as written and upper-cased,
// along with fixed names and indexed keys from the alphabet. The alphabet is ASCII, so no
// HasAsciiNames guard is needed here.
void CheckAgainst(const TBaseStringList& list, const QStringList& plain) {
    FUZZ_CHECK(list.Lines() == plain, "%d lines, %d expected", list.Count(), static_cast<int>(plain.size()));
    FUZZ_CHECK(list.Count() == plain.size() && list.IsEmpty() == plain.isEmpty(), "count");
    for (int i = 0; i < plain.size(); ++i) {
        CheckLookup(list, list.Names(i), 0, 0);
        CheckLookup(list, list.Names(i).toUpper(), 0, 0);
    }
    for (const char* key : {"a", "B", "a_1", "A_1_1"})
        CheckLookup(list, QString::fromLatin1(key), 0, 0);
    CheckLookup(list, QStringLiteral("a"), 1, 0);
    CheckLookup(list, QStringLiteral("A"), 1, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    TBaseStringList list;
    QStringList plain;
    // At most 64 edits are made, each taking its op byte first. The list is checked after every
    // edit, so a stale index shows at the step that caused it.
    for (int step = 0; step < 64 && !in.AtEnd(); ++step) {
        Apply(in.Byte(), in, list, plain);
        CheckAgainst(list, plain);
    }
    // Text is expected to end every line with CR LF, including the last one. An empty list gives
    // "".
    QString text;
    for (const QString& line : plain)
        text += line + QStringLiteral("\r\n");
    FUZZ_CHECK(list.Text() == text, "Text");
    return 0;
}
