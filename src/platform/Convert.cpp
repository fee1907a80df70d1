#include "platform/Convert.h"

#include "platform/Exceptions.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsBlank(QChar c) {
    return c.unicode() <= 0x20;
}

QStringView TrimBlanks(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

bool IsAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Parses [sign] digits [sep digits] [e [sign] digits] with sep as the only accepted decimal mark.
// Values beyond what an amount or a price can be are refused like malformed ones.
std::optional<double> ParseDecimal(QStringView raw, QChar sep) {
    const QStringView text = TrimBlanks(raw);
    if (text.isEmpty())
        return std::nullopt;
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
    if (text[i] == u'-')
        ascii[len++] = '-';
    if (text[i] == u'+' || text[i] == u'-')
        ++i;
    int digits = 0;
    for (; i < n && IsAsciiDigit(text[i]); ++i, ++digits)
        ascii[len++] = static_cast<char>(text[i].unicode());
    if (i < n && text[i] == sep) {
        ascii[len++] = '.';
        for (++i; i < n && IsAsciiDigit(text[i]); ++i, ++digits)
            ascii[len++] = static_cast<char>(text[i].unicode());
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ascii[len++] = 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ascii[len++] = static_cast<char>(text[i++].unicode());
        int expDigits = 0;
        for (; i < n && IsAsciiDigit(text[i]); ++i, ++expDigits)
            ascii[len++] = static_cast<char>(text[i].unicode());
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

double RoundTrip(double value, int significant) {
    char text[64];
    const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::general, significant);
    double back = 0.0;
    std::from_chars(text, res.ptr, back);
    return back;
}

} // namespace

std::optional<int> TryStrToInt(QStringView text) {
    const QStringView t = TrimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        i = 1;
    }
    if (i == t.size())
        return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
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
    return ParseDecimal(text, LocaleDecimalSeparator());
}

double StrToFloat(const QString& text) {
    if (auto v = TryStrToFloat(text))
        return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

double TolerantStrToFloat(QStringView text) {
    const QChar sep = LocaleDecimalSeparator();
    if (auto v = ParseDecimal(text, sep))
        return *v;
    // A "." standing where the locale wants its own separator reads as that separator. Text that also
    // holds the locale's separator fails either way, so reading with "." directly is the same.
    if (sep == u'.')
        return 0.0;
    return ParseDecimal(text, u'.').value_or(0.0);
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
