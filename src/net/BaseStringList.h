#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUtf8StringView>

#include <cstdint>
#include <unordered_map>
#include <vector>

// A list of name=value lines, as every server reply and both configuration files are.
// Name lookups ignore case and find the first line with that name.
//
// A reply of many thousand lines is read key by key (a fixture list reads 30 keys of every record),
// so the list keeps the reply's UTF-8 bytes as they came and only records where each line lies,
// splitting and indexing it in one pass; lookups build no strings, the number readers parse the bytes
// in place and only a value asked for as text becomes a QString.
// The index groups the names K_1, K_2 ... of a record key under K with an array by number, so that
// reading record after record walks memory in order instead of jumping through one large table.
class TBaseStringList {
public:
    TBaseStringList();
    virtual ~TBaseStringList() = default;
    // A list holding the lines of a text, as a reply body reads.
    static TBaseStringList FromText(const QString& text);
    // The same over UTF-8 text, which the list shares instead of copying.
    static TBaseStringList FromUtf8(const QByteArray& text);

    int Count() const { return static_cast<int>(FLines.size()); }
    bool IsEmpty() const { return FLines.empty(); }
    void Clear();
    void Add(const QString& line);
    void Insert(int index, const QString& line);
    void Delete(int index);
    QString Strings(int index) const { return LineView(index).toString(); }
    void SetStrings(int index, const QString& line);
    QStringList Lines() const;

    // All lines, each ended by CR LF.
    QString Text() const;
    QByteArray Utf8Text() const;
    // Replaces the lines by the text cut at CR LF, CR or LF; a final line break adds no empty line.
    void SetText(const QString& text);
    void SetUtf8Text(const QByteArray& text);
    // Reads a UTF-8 text file; false (and the list emptied) when it cannot be read.
    bool LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path) const;

    // The text before the first "=", or empty for a line without one.
    QString Names(int index) const;
    // The text after the first "=" of line index.
    QString ValueFromIndex(int index) const;
    int IndexOfName(const QString& name) const;
    // The untrimmed value of the first line with this name; empty when there is none.
    QString Values(const QString& name) const;
    // Replaces the value of the first line with this name, or adds a line; an empty value removes it.
    void SetValues(const QString& name, const QString& value);

    // Reading keys of a reply. K with i = 0 is K; K_i with j = 0; K_i_j otherwise.
    static QString IndexedKey(const QString& key, int i = 0, int j = 0);
    QString Value(const QString& key, int i = 0, int j = 0) const;
    // The trimmed value as the reply's bytes, valid while the list is unchanged; null without the key.
    QUtf8StringView Utf8Value(const QString& key, int i = 0, int j = 0) const;
    int IntValue(const QString& key, int i = 0, int j = 0) const;
    double FloatValue(const QString& key, int i = 0, int j = 0) const;
    // Line n trimmed; empty when out of range.
    QString Line(int n) const;

    const QString& Folder() const { return FFolder; }
    const QString& FileName() const { return FFileName; }

private:
    struct TLine {
        qsizetype Start = 0; // in FText, in bytes
        qsizetype Length = 0;
        qsizetype Equals = -1; // offset of the first "=" within the line, -1 without one
    };
    // All names that are one prefix, or the prefix followed by "_" and a number.
    struct TGroup {
        qsizetype PrefixStart = 0; // in FText: the start of the first line whose name has the prefix
        int PrefixLength = 0;
        int Plain = -1;            // the first line named just the prefix
        std::vector<int> Numbered; // the first line named prefix_n, by n; -1 where none
        int Overflowing = 0;       // numbers too far beyond the array, kept in FOverflow
        // The group of the name read after this one last time: replies repeat their keys record
        // by record, and readers read them in the same order, so this is usually the next one.
        int NextIndexed = -1;
        int NextFound = -1;
    };
    struct TSlot {
        uint32_t Hash = 0;
        int Group = -1; // -1: empty
    };
    struct TName {
        QByteArrayView Prefix;
        int Number = -1; // -1: a plain name
    };

    static constexpr int MaxRecordNumber = 999999999;
    static TName SplitName(QByteArrayView name);
    QUtf8StringView LineView(int index) const;
    QByteArrayView NameView(const TLine& line) const;
    QUtf8StringView ValueView(int index) const;
    QByteArrayView GroupPrefix(const TGroup& group) const;
    // Trimmed value of the first line named key[_i[_j]], or a null view.
    QUtf8StringView IndexedValueView(const QString& key, int i, int j) const;
    TLine AppendText(const QString& line);
    void Invalidate() { FIndexValid = false; }
    void BuildIndex() const;
    void IndexLine(int index) const;
    int FindGroup(QByteArrayView prefix, uint32_t hash) const;
    // The group of a prefix, trying the one that followed the group last read before hashing.
    int GroupAfter(int previous, int TGroup::*next, QByteArrayView prefix) const;
    int AddGroup(QByteArrayView prefix, uint32_t hash, int line) const;
    int Find(QByteArrayView name) const;
    int Find(const TName& name) const;

    // Lines refer to FText by offset; replaced or removed lines leave their old text behind there,
    // which only edits of hand-built lists do.
    QByteArray FText;
    std::vector<TLine> FLines;
    QString FFolder;
    QString FFileName;
    mutable std::vector<TGroup> FGroups;
    mutable std::vector<TSlot> FSlots; // open addressing over FGroups, a power of two, at most half full
    mutable std::unordered_map<uint64_t, int> FOverflow; // (group, number) -> line
    mutable bool FIndexValid = true;
    mutable int FLastIndexed = -1; // group of the line indexed last
    mutable int FLastFound = -1;   // group of the name looked up last
};
