#pragma once

#include <QString>

// An amount: money, a stake, odds or a version number, shown with "." and a fixed number of decimals
// whatever the locale.
class TDFValueClass {
public:
    TDFValueClass() = default;
    TDFValueClass(double value, int width, int decimals) : Value(value), Decimals(decimals), Width(width) {}

    void SetValue(double value) { Value = value; }
    double GetValue() const { return Value; }
    QString AsText() const;
    QString Format(int width, int decimals) const;
    // Tolerant: "." or the locale's separator; unreadable text gives 0.
    void SetFromText(const QString& text);
    bool IsGreaterThan(double x) const { return Value > x; }
    // Taxes are held as negative amounts; a zero must stay a plain zero, never "-0.00".
    void ScaleIfNonZero(double factor);

    double Value = 0.0;
    int Decimals = 2;
    int Width = 3;
};
