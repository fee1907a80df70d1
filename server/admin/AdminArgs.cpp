/*
 * Parses the words of an admin command. Each Take method finds an option, removes it and its value
 * from FWords, and converts the value. A missing value throws TAdminError with a Usage exit, and a
 * value that does not convert throws one with a BadValue exit. Record takes the leading positional
 * word, so it must be called while that word is still first. Because every call removes what it
 * used, calling Done after all the takes reports the first word nothing claimed.
 */
#include "admin/AdminArgs.h"

#include "admin/AdminError.h"
#include "betting/BetOrder.h"

#include <algorithm>

namespace kalvo_server {

namespace {

[[noreturn]] void BadValue(const std::string& option, const std::string& value, const char* wanted) {
    throw TAdminError(TAdminExit::BadValue, option + " '" + value + "' is not " + wanted + ".");
}

std::optional<std::int64_t> Whole(const std::string& text, std::int64_t least, std::int64_t most) {
    // Only plain digits, at most 12 of them, so stoll cannot overflow, and empty text, signs and
    // spaces all fail. For example, "007" gives 7 and "-1" gives nothing.
    if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return std::nullopt;
    const std::int64_t n = std::stoll(text);
    if (n < least || n > most)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<std::int64_t> ParseRecordId(const std::string& text) {
    // Twelve nines is the largest value a 12-digit text can hold.
    return Whole(text, 1, 999999999999);
}

std::string TAdminArgs::Record(const char* what) {
    // The record must be the first word left; an option word in front means none was named.
    if (FWords.empty() || FWords.front().rfind("--", 0) == 0)
        throw TAdminError(TAdminExit::Usage, std::string("Name the ") + what + ".");
    std::string record = FWords.front();
    FWords.erase(FWords.begin());
    return record;
}

std::optional<std::string> TAdminArgs::Take(const std::string& option) {
    const auto at = std::find(FWords.begin(), FWords.end(), option);
    if (at == FWords.end())
        return std::nullopt;
    // An option given as the last word has no value after it.
    if (at + 1 == FWords.end())
        throw TAdminError(TAdminExit::Usage, option + " wants a value.");
    std::string value = *(at + 1);
    // Only the first occurrence is removed; TakeAll keeps calling to gather any repeats.
    FWords.erase(at, at + 2);
    return value;
}

std::vector<std::string> TAdminArgs::TakeAll(const std::string& option) {
    std::vector<std::string> values;
    while (auto value = Take(option))
        values.push_back(std::move(*value));
    return values;
}

bool TAdminArgs::TakeSwitch(const std::string& option) {
    const auto at = std::find(FWords.begin(), FWords.end(), option);
    // A switch stands alone and takes no value.
    if (at == FWords.end())
        return false;
    FWords.erase(at);
    return true;
}

std::optional<std::int64_t> TAdminArgs::TakeWhole(const std::string& option, std::int64_t least,
                                                  std::int64_t most) {
    const auto text = Take(option);
    if (!text)
        return std::nullopt;
    const auto n = Whole(*text, least, most);
    // With least 1, "--x 0" fails here and throws BadValue, so a returned value is always inside
    // the range.
    if (!n)
        BadValue(option, *text,
                 ("a whole number from " + std::to_string(least) + " to " + std::to_string(most)).c_str());
    return n;
}

std::optional<std::int64_t> TAdminArgs::TakeAmount(const std::string& option) {
    const auto text = Take(option);
    if (!text)
        return std::nullopt;
    // ParseAmountCents reads the value as whole cents.
    const auto cents = ParseAmountCents(*text);
    if (!cents)
        BadValue(option, *text, "an amount such as 250 or 12.50");
    return cents;
}

std::optional<bool> TAdminArgs::TakeYesNo(const std::string& option) {
    const auto text = Take(option);
    if (!text)
        return std::nullopt;
    if (*text == "1" || *text == "yes")
        return true;
    if (*text == "0" || *text == "no")
        return false;
    // BadValue throws, so a value that is neither yes nor no never falls off the end.
    BadValue(option, *text, "yes or no (1 or 0)");
}

std::optional<std::vector<std::int64_t>> TAdminArgs::TakeWholeList(const std::string& option,
                                                                   std::int64_t least, std::int64_t most,
                                                                   const char* none) {
    const auto text = Take(option);
    if (!text)
        return std::nullopt;
    std::vector<std::int64_t> list;
    // The none word gives an empty list, which differs from the option being absent.
    if (*text == none)
        return list;
    size_t from = 0;
    // Using <= parses the piece after the last comma too. "2,6" gives 2, then 6, and then from is
    // 4, past the size of 3, which ends the loop. An empty piece, as in "2,,6" or a trailing
    // comma, fails Whole.
    while (from <= text->size()) {
        const size_t comma = std::min(text->find(',', from), text->size());
        const auto n = Whole(text->substr(from, comma - from), least, most);
        if (!n)
            BadValue(option, *text,
                     ("a list of numbers from " + std::to_string(least) + " to " + std::to_string(most) +
                      " such as 2,6, or " + none)
                         .c_str());
        list.push_back(*n);
        from = comma + 1;
    }
    return list;
}

void TAdminArgs::Done() const {
    // Any word still left was claimed by no take, so the whole command is refused.
    if (!FWords.empty())
        throw TAdminError(TAdminExit::Usage, "Unknown or misplaced option: " + FWords.front());
}

} // namespace kalvo_server
