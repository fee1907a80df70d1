#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalvo_server {

// The words after a kalvo-admin command: the record named right after the command, then "--option
// value" pairs and bare switches. Every option read is taken out, so Done() can name any that no
// command reads.
class TAdminArgs {
public:
    explicit TAdminArgs(std::vector<std::string> words) : FWords(std::move(words)) {}

    // The word right after the command, which names the record ("shop change 3 ..."); a usage error
    // naming what when there is none.
    std::string Record(const char* what);
    std::optional<std::string> Take(const std::string& option);
    // The value of every "option value" pair, in the order given.
    std::vector<std::string> TakeAll(const std::string& option);
    bool TakeSwitch(const std::string& option);
    // A whole number from least to most.
    std::optional<std::int64_t> TakeWhole(const std::string& option, std::int64_t least, std::int64_t most);
    // An amount with at most two decimals, in cents.
    std::optional<std::int64_t> TakeAmount(const std::string& option);
    // 1/0, yes/no.
    std::optional<bool> TakeYesNo(const std::string& option);
    // Comma separated whole numbers from least to most; the word none (say "all" for shops) is the
    // empty list.
    std::optional<std::vector<std::int64_t>> TakeWholeList(const std::string& option, std::int64_t least,
                                                           std::int64_t most, const char* none);
    // Throws a usage error when words are left that no command read.
    void Done() const;

private:
    std::vector<std::string> FWords;
};

// A record number: plain digits, 1 or more.
std::optional<std::int64_t> ParseRecordId(const std::string& text);

} // namespace kalvo_server
