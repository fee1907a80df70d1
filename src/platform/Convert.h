#pragma once

#include <QString>
#include <QStringView>
#include <QUtf8StringView>
#include <optional>

// Number conversions in two flavours: strict ones that raise EConvertError with the familiar
// "'x' is not a valid integer value" message, and tolerant ones for server replies and typed amounts.

// Strict: optional sign and decimal digits, surrounding blanks allowed, 32-bit range.
int StrToInt(const QString& text);
std::optional<int> TryStrToInt(QStringView text);
int StrToIntDef(const QString& text, int fallback);

// Amounts and prices have at most 12 whole digits. The float readers refuse anything larger, so that a
// stray "1e307" can never turn into a stake, a price or an "inf" on a receipt.
inline constexpr double MaxNumberMagnitude = 1e12;

// Strict: a decimal number written with the current locale's decimal separator.
double StrToFloat(const QString& text);
std::optional<double> TryStrToFloat(QStringView text);

// The decimal separator of the current locale (QLocale's default, which tests may change).
QChar LocaleDecimalSeparator();

// Tolerant: tries the locale's separator first, then reads a "." in its place; anything else is 0.
// Servers always send ".", operators may type either.
double TolerantStrToFloat(QStringView text);
inline double TolerantStrToFloat(const QString& text) {
    return TolerantStrToFloat(QStringView(text));
}

// The same readers over UTF-8 text as it came from the server, without making a QString of it.
std::optional<int> TryUtf8ToInt(QUtf8StringView text);
double TolerantUtf8ToFloat(QUtf8StringView text);

// Fixed-point text with "." whatever the locale (a value beyond MaxNumberMagnitude, or not finite,
// shows as 0 rather than as anything but digits), rounded half away from zero on the shortest
// decimal form of the value (so 2.675 shows as 2.68, as a cashier expects), right-aligned to width.
QString FormatFixed(double value, int decimals, int width = 0);
