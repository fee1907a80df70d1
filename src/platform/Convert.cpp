#include "platform/Convert.h"

#include "platform/Exceptions.h"

#include <QLocale>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <string>

namespace {

// Both kinds of text are read unit by unit: a UTF-16 unit of a QStringView, a byte of UTF-8. Numbers
// are ASCII, so a byte of a multi-byte character simply never matches a digit, a sign or a separator.
char16_t UnitAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}

char16_t UnitAt(QUtf8StringView text, qsizetype i) {
    return static_cast<unsigned char>(text.data()[i]);
}

template <class View> View TrimBlanks(View text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && UnitAt(text, first) <= 0x20)
        ++first;
    while (last > first && UnitAt(text, last - 1) <= 0x20)
        --last;
    return text.sliced(first, last - first);
}

bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Parses [sign] digits [sep digits] [e [sign] digits] with sep as the only accepted decimal mark.
// Values beyond what an amount or a price can be are refused like malformed ones.
// Prices and amounts are short: with at most 15 digits the whole number and the power of ten are both
// exact doubles, so one division gives the correctly rounded value, the same as from_chars reads, at a
// fraction of its cost. Reads [-]digits[sep digits] only; nullopt for anything else.
template <class View> std::optional<double> QuickDecimal(View text, char16_t sep) {
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const qsizetype n = text.size();
    qsizetype i = n > 0 && UnitAt(text, 0) == u'-' ? 1 : 0;
    const bool negative = i == 1;
    uint64_t whole = 0;
    int digits = 0;
    int decimals = -1;
    for (; i < n; ++i) {
        const char16_t c = UnitAt(text, i);
        if (c == sep && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!IsAsciiDigit(c) || ++digits > 15)
            return std::nullopt;
        whole = whole * 10 + static_cast<uint64_t>(c - u'0');
        if (decimals >= 0)
            ++decimals;
    }
    if (digits == 0)
        return std::nullopt;
    const double magnitude = static_cast<double>(whole) / PowersOfTen[decimals < 0 ? 0 : decimals];
    return negative ? -magnitude : magnitude;
}

template <class View> std::optional<double> ParseDecimal(View raw, char16_t sep) {
    const View text = TrimBlanks(raw);
    if (text.isEmpty())
        return std::nullopt;
    if (const auto quick = QuickDecimal(text, sep))
        return *quick < MaxNumberMagnitude && *quick > -MaxNumberMagnitude ? quick : std::nullopt;
    // Replies are read number by number, so the digits go to a buffer on the stack when they fit.
    char small[64];
    std::string large;
    char* ascii = small;
    if (text.size() >= qsizetype(sizeof small)) {
        large.resize(static_cast<size_t>(text.size()) + 1);
        ascii = large.data();
    }
    size_t len = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto at = [&text](qsizetype k) { return UnitAt(text, k); };
    if (at(i) == u'-')
        ascii[len++] = '-';
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    int digits = 0;
    for (; i < n && IsAsciiDigit(at(i)); ++i, ++digits)
        ascii[len++] = static_cast<char>(at(i));
    if (i < n && at(i) == sep) {
        ascii[len++] = '.';
        for (++i; i < n && IsAsciiDigit(at(i)); ++i, ++digits)
            ascii[len++] = static_cast<char>(at(i));
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (at(i) == u'e' || at(i) == u'E')) {
        ascii[len++] = 'e';
        ++i;
        if (i < n && (at(i) == u'+' || at(i) == u'-'))
            ascii[len++] = static_cast<char>(at(i++));
        int expDigits = 0;
        for (; i < n && IsAsciiDigit(at(i)); ++i, ++expDigits)
            ascii[len++] = static_cast<char>(at(i));
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(ascii, ascii + len, value);
    if (ec != std::errc() || end != ascii + len || !(std::fabs(value) < MaxNumberMagnitude))
        return std::nullopt;
    return value;
}

template <class View> std::optional<int> ParseInt(View text) {
    const View t = TrimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (UnitAt(t, 0) == u'+' || UnitAt(t, 0) == u'-') {
        negative = UnitAt(t, 0) == u'-';
        i = 1;
    }
    if (i == t.size())
        return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = UnitAt(t, i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<int>(value);
}

// Text of digits, signs, "." and exponents reads the same in every locale: a locale whose separator
// is not "." fails on the "." and then reads it in its place. Such text, which is what servers send,
// skips asking the locale, which costs more than reading the number.
template <class View> bool ReadsAlikeInEveryLocale(View text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = UnitAt(text, i);
        if (!IsAsciiDigit(c) && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E' && c > 0x20)
            return false;
    }
    return true;
}

template <class View> double TolerantFloat(View text) {
    if (ReadsAlikeInEveryLocale(text))
        return ParseDecimal(text, u'.').value_or(0.0);
    const char16_t sep = LocaleDecimalSeparator().unicode();
    if (auto v = ParseDecimal(text, sep))
        return *v;
    // A "." standing where the locale wants its own separator reads as that separator. Text that also
    // holds the locale's separator fails either way, so reading with "." directly is the same.
    if (sep == u'.')
        return 0.0;
    return ParseDecimal(text, u'.').value_or(0.0);
}

double RoundTrip(double value, int significant) {
    char text[64];
    const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::general, significant);
    double back = 0.0;
    std::from_chars(text, res.ptr, back);
    return back;
}

} // namespace

std::optional<int> TryStrToInt(QStringView text) {
    return ParseInt(text);
}

std::optional<int> TryUtf8ToInt(QUtf8StringView text) {
    return ParseInt(text);
}

int StrToInt(const QString& text) {
    if (auto v = TryStrToInt(text))
        return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int StrToIntDef(const QString& text, int fallback) {
    return TryStrToInt(text).value_or(fallback);
}

QChar LocaleDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point[0];
}

std::optional<double> TryStrToFloat(QStringView text) {
    return ParseDecimal(text, LocaleDecimalSeparator().unicode());
}

double StrToFloat(const QString& text) {
    if (auto v = TryStrToFloat(text))
        return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

double TolerantStrToFloat(QStringView text) {
    return TolerantFloat(text);
}

double TolerantUtf8ToFloat(QUtf8StringView text) {
    if (ReadsAlikeInEveryLocale(text))
        return ParseDecimal(text, u'.').value_or(0.0);
    // A locale's separator may be a character of several bytes; only the text as characters finds it.
    return TolerantFloat(QStringView(text.toString()));
}

QString FormatFixed(double value, int decimals, int width) {
    if (decimals < 0)
        decimals = 0;
    if (!(std::fabs(value) < MaxNumberMagnitude))
        value = 0.0;
    // The shortest text that reads back as the same double is what the operator typed or the server
    // sent; rounding that text, not the binary value, keeps half-cent cases from rounding down.
    // std::to_chars/from_chars never look at the C locale, which Qt sets from the environment.
    const double decimalValue = RoundTrip(value, 15);
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::floor(RoundTrip(std::fabs(decimalValue) * scale, 15) + 0.5);
    double rounded = scaled / scale;
    if (decimalValue < 0 && scaled != 0.0)
        rounded = -rounded;
    char digits[400];
    const auto res =
        std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, decimals);
    QString out = QString::fromLatin1(digits, res.ptr - digits);
    if (out.size() < width)
        out = QString(width - out.size(), u' ') + out;
    return out;
}
