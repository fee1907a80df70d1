#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kalvo_server {

// A row of a feed file that cannot be taken, with the line it is on.
class TFeedError : public std::runtime_error {
public:
    TFeedError(int line, const std::string& reason)
        : std::runtime_error("line " + std::to_string(line) + ": " + reason), FLine(line) {}
    int Line() const { return FLine; }

private:
    int FLine;
};

struct TFeedRow {
    int Line = 0;
    std::vector<std::string> Fields;
};

// The rows of a feed file: comma separated, one record a line, a field in double quotes when it holds a
// comma or a quote (a quote inside written twice). Blank lines and lines starting with "#" are skipped;
// blanks around an unquoted field are dropped.
class TFeedCsv {
public:
    // Throws TFeedError for a line that is not valid CSV (an open quote, text after a closing quote).
    static std::vector<TFeedRow> Parse(std::string_view text);
};

} // namespace kalvo_server
