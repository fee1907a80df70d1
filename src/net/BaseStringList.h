#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A list of name=value lines, as every server reply and both configuration files are.
// Name lookups ignore case and find the first line with that name. They go through an index that is
// built once per change of the list, so reading every key of a reply of many thousand lines stays
// linear overall.
class TBaseStringList {
public:
    TBaseStringList();
    virtual ~TBaseStringList() = default;
    // A list holding the lines of a text, as a reply body reads.
    static TBaseStringList FromText(const QString& text);

    int Count() const { return static_cast<int>(FLines.size()); }
    bool IsEmpty() const { return FLines.isEmpty(); }
    void Clear();
    void Add(const QString& line);
    void Insert(int index, const QString& line);
    void Delete(int index);
    const QString& Strings(int index) const { return FLines[index]; }
    void SetStrings(int index, const QString& line);
    const QStringList& Lines() const { return FLines; }

    // All lines, each ended by CR LF.
    QString Text() const;
    // Replaces the lines by the text cut at CR LF, CR or LF; a final line break adds no empty line.
    void SetText(const QString& text);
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
    int IntValue(const QString& key, int i = 0, int j = 0) const;
    double FloatValue(const QString& key, int i = 0, int j = 0) const;
    // Line n trimmed; empty when out of range.
    QString Line(int n) const;

    const QString& Folder() const { return FFolder; }
    const QString& FileName() const { return FFileName; }

private:
    void Invalidate() { FIndexValid = false; }
    void BuildIndex() const;

    QStringList FLines;
    QString FFolder;
    QString FFileName;
    mutable QHash<QString, int> FIndex;
    mutable bool FIndexValid = false;
};
