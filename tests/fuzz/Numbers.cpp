// The number readers and the fixed-point formatting, under the C locale and a comma locale. The first
// byte picks the locale and the reader; the rest is the text (or the bytes of a double to format).
#include "Invariants.h"
#include "platform/Exceptions.h"

#include <QLocale>
#include <cstring>

namespace {

bool IsBlank(QChar c) {
    return c.unicode() <= 0x20 || c.isSpace();
}

// Blanks, signs and digits only: a text any reader of integers agrees on.
bool IsPlainIntegerText(const QString& text) {
    for (const QChar c : text)
        if (c != u' ' && c != u'+' && c != u'-' && (c < u'0' || c > u'9'))
            return false;
    return true;
}

// The integer as written: blanks around, an optional sign, decimal digits; "" when the text is none.
QString PlainInteger(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    QString digits;
    bool negative = false;
    if (first < last && (text[first] == u'+' || text[first] == u'-'))
        negative = text[first++] == u'-';
    for (qsizetype i = first; i < last; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return QString();
        if (!digits.isEmpty() || text[i] != u'0' || i + 1 == last)
            digits += text[i];
    }
    if (digits.isEmpty())
        return QString();
    return negative && digits != u"0" ? u'-' + digits : digits;
}

void CheckInteger(const QString& text) {
    const std::optional<int> value = TryStrToInt(text);
    bool raised = false;
    try {
        StrToInt(text);
    } catch (const EConvertError&) {
        raised = true;
    }
    FUZZ_CHECK(raised == !value.has_value(), "StrToInt and TryStrToInt disagree");
    FUZZ_CHECK(StrToIntDef(text, 17) == value.value_or(17), "StrToIntDef");
    const QString written = PlainInteger(text);
    if (value) {
        FUZZ_CHECK(QString::number(*value) == written, "read %d from '%s'", *value, qPrintable(text));
        return;
    }
    // Refused although it is plainly an integer: only one outside 32 bits may be. Which other blanks
    // count as blanks is the reader's choice.
    if (!IsPlainIntegerText(text))
        return;
    bool fits = false;
    written.toInt(&fits);
    FUZZ_CHECK(written.isEmpty() || !fits, "refused '%s'", qPrintable(text));
}

void CheckDecimal(const QString& text) {
    const std::optional<double> strict = TryStrToFloat(text);
    bool raised = false;
    try {
        StrToFloat(text);
    } catch (const EConvertError&) {
        raised = true;
    }
    FUZZ_CHECK(raised == !strict.has_value(), "StrToFloat and TryStrToFloat disagree");
    const double tolerant = TolerantStrToFloat(text);
    if (strict) {
        CheckReadNumber(*strict);
        FUZZ_CHECK(tolerant == *strict, "the tolerant reader differs from the strict one");
    }
    CheckReadNumber(tolerant);
}

void CheckFormat(TFuzzInput& in) {
    const int decimals = in.Byte() % 9;
    const int width = static_cast<int8_t>(in.Byte()) % 41;
    double value = 0;
    const std::string bytes = in.Rest();
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof value));
    const QString text = FormatFixed(value, decimals, width);
    CheckFixedText(text, decimals, width);
    if (!std::isfinite(value) || std::fabs(value) >= 1e12)
        return;
    // Within half a unit of the last place, and what binary doubles lose of 15 significant digits.
    const double shown = text.trimmed().toDouble();
    const double slack = 0.5 * std::pow(10.0, -decimals) + std::fabs(value) * 1e-13;
    FUZZ_CHECK(std::fabs(shown - value) <= slack, "%.17g shown as '%s'", value, qPrintable(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    QLocale::setDefault(choice & 1 ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    if ((choice >> 1) % 3 == 2) {
        CheckFormat(in);
        return 0;
    }
    const std::string bytes = in.Rest();
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if ((choice >> 1) % 3 == 0)
        CheckInteger(text);
    else
        CheckDecimal(text);
    return 0;
}
