#pragma once

#include "FuzzCheck.h"
#include "net/BaseStringList.h"
#include "platform/Convert.h"

#include <QString>
#include <QStringList>
#include <cmath>

inline bool IsAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

// Whether every line's name is ASCII: only then is "without regard to case" free of the question
// which Unicode folding applies, and the lookups can be held against the plain reading below.
inline bool HasAsciiNames(const QStringList& lines) {
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !IsAscii(line.left(eq)))
            return false;
    }
    return true;
}

// The first line whose text before its first "=" is the name, case ignored, read line by line.
inline int PlainIndexOf(const QStringList& lines, const QString& name) {
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq > 0 && QStringView(lines[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// K, K_i, K_i_j as a reply writes them.
inline QString PlainIndexedKey(const QString& key, int i, int j) {
    if (i == 0)
        return key;
    QString out = key + u'_' + QString::number(i);
    return j == 0 ? out : out + u'_' + QString::number(j);
}

// Fixed-point text as receipts and coupons show it: optional leading blanks that pad to the width,
// an optional minus on a value that is not zero, digits, and exactly `decimals` digits after one ".".
inline void CheckFixedText(const QString& text, int decimals, int width) {
    const QByteArray shown = text.toUtf8();
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    FUZZ_CHECK(i == 0 || text.size() == width, "padding beyond the width %d: '%s'", width, shown.constData());
    FUZZ_CHECK(text.size() >= width, "narrower than %d: '%s'", width, shown.constData());
    const bool negative = i < text.size() && text[i] == u'-';
    if (negative)
        ++i;
    qsizetype whole = 0;
    bool nonZero = false;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++whole)
        nonZero = nonZero || text[i] != u'0';
    FUZZ_CHECK(whole > 0, "no whole digits: '%s'", shown.constData());
    if (decimals > 0) {
        FUZZ_CHECK(i < text.size() && text[i] == u'.', "no decimal point: '%s'", shown.constData());
        ++i;
        qsizetype fraction = 0;
        for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++fraction)
            nonZero = nonZero || text[i] != u'0';
        FUZZ_CHECK(fraction == decimals, "%lld decimals instead of %d: '%s'",
                   static_cast<long long>(fraction), decimals, shown.constData());
    }
    FUZZ_CHECK(i == text.size(), "stray characters: '%s'", shown.constData());
    FUZZ_CHECK(!negative || nonZero, "a negative zero: '%s'", shown.constData());
}

// A number read from a reply or typed by the operator must show as an amount.
inline void CheckReadNumber(double value) {
    FUZZ_CHECK(std::isfinite(value), "a number read as %g", value);
    CheckFixedText(FormatFixed(value, 2), 2, 0);
}

// One lookup of a list against the plain reading: the value, and the integer and decimal readings of it.
inline void CheckLookup(const TBaseStringList& list, const QString& key, int i, int j) {
    const QString fullKey = PlainIndexedKey(key, i, j);
    const int at = PlainIndexOf(list.Lines(), fullKey);
    const QString expected = at < 0 ? QString() : list.Lines()[at].mid(list.Lines()[at].indexOf(u'=') + 1);
    const QByteArray shown = fullKey.toUtf8();
    FUZZ_CHECK(list.Value(key, i, j) == expected.trimmed(), "Value of '%s'", shown.constData());
    FUZZ_CHECK(list.IntValue(key, i, j) == StrToIntDef(expected.trimmed(), 0), "IntValue of '%s'",
               shown.constData());
    const double number = list.FloatValue(key, i, j);
    FUZZ_CHECK(number == TolerantStrToFloat(expected.trimmed()), "FloatValue of '%s'", shown.constData());
    CheckReadNumber(number);
    if (i != 0)
        return;
    FUZZ_CHECK(list.IndexOfName(key) == at, "IndexOfName of '%s': %d, not %d", shown.constData(),
               list.IndexOfName(key), at);
    FUZZ_CHECK(list.Values(key) == expected, "Values of '%s'", shown.constData());
}
