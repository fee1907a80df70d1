// The server's reading of request parameters: a query and a body (split at the first line break of the
// input), decoded pairs, lookups and whole numbers.
#include "http/FormData.h"
#include "FuzzCheck.h"

#include <cctype>
#include <string_view>

using kalvo_server::TFormData;

namespace {

// Compares two names without regard to ASCII case, so "Id" and "ID" match. Names of different
// lengths never match. Each char is cast to unsigned char first, because std::tolower is undefined
// for negative values other than EOF.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An optional sign and decimal digits, nothing else.
bool IsWholeNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Checks the integer reader's answer against the text itself. Whenever ParseInt accepts a text,
// that text must be an optional sign followed by digits. Printing the value again must give the
// text with any "+" dropped and leading zeros removed. For example, "-007" is read as -7 and "+00"
// as 0.
void CheckInt(std::string_view text) {
    const std::optional<std::int64_t> value = TFormData::ParseInt(text);
    if (!value)
        return;
    FUZZ_CHECK(IsWholeNumber(text), "'%.*s' read as %lld", static_cast<int>(text.size()), text.data(),
               static_cast<long long>(*value));
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // At least one digit is kept, so "000" becomes "0" and not an empty string.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    // std::to_string(0) has no sign, so "-0" and "-000" are expected to print as "0".
    const std::string written = (negative && digits != "0" ? "-" : "") + std::string(digits);
    FUZZ_CHECK(std::to_string(*value) == written, "'%s' read as %lld", written.c_str(),
               static_cast<long long>(*value));
}

// The expected answer for each name is the first pair that matches it without regard to case, so a
// later duplicate such as "ID" after "id" is shadowed. The pair itself always matches, so first is
// never null.
void CheckLookups(const TFormData& form) {
    for (const auto& [name, value] : form.Pairs()) {
        const std::string* first = nullptr;
        for (const auto& pair : form.Pairs())
            if (SameName(pair.first, name)) {
                first = &pair.second;
                break;
            }
        FUZZ_CHECK(form.Has(name), "Has");
        FUZZ_CHECK(form.Value(name) == *first, "Value");
        FUZZ_CHECK(form.Int(name) == TFormData::ParseInt(*first), "Int");
        CheckInt(value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // With no line break, the whole input is the query and the body is empty. For example,
    // "a=1\nb=2" gives the query "a=1" and the body "b=2".
    const size_t cut = input.find('\n');
    const std::string_view query = input.substr(0, cut);
    const std::string_view body = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

    const TFormData form(query, body);
    CheckLookups(form);
    // The whole raw input also goes to the integer reader, including line breaks and "=", to check
    // what it refuses.
    CheckInt(input);

    // Whatever was decoded travels unchanged through the encoder and back.
    FUZZ_CHECK(TFormData::Decode(TFormData::Encode(form.Pairs())) == form.Pairs(), "pairs do not round-trip");
    // Percent encoding must round-trip arbitrary bytes, not only the ones that were decoded from a
    // form.
    FUZZ_CHECK(TFormData::PercentDecode(TFormData::PercentEncode(input)) == input,
               "text does not round-trip");
    return 0;
}
