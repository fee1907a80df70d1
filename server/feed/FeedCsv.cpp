/*
 * Splits feed text into numbered rows of comma-separated fields, allowing double-quoted fields
 * with doubled quotes inside them. Parse cuts the text into lines and skips blank and comment
 * lines. Fields splits one line and throws TFeedError with that line's number when the quoting is
 * malformed.
 */
#include "feed/FeedCsv.h"

namespace kalvo_server {

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Blanks around a field are dropped. A quoted field keeps its inner blanks and reads "" as one
// quote; after its closing quote, only blanks may come before the comma. An unquoted field runs to
// the next comma and may hold no quote. A trailing comma gives a last empty field, so "a," gives
// "a" and "".
std::vector<std::string> Fields(std::string_view line, int number) {
    std::vector<std::string> fields;
    size_t at = 0;
    while (true) {
        std::string field;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (true) {
                if (at >= line.size())
                    throw TFeedError(number, "a quoted field is not closed");
                if (line[at] == '"' && at + 1 < line.size() && line[at + 1] == '"') {
                    field += '"';
                    at += 2;
                } else if (line[at] == '"') {
                    ++at;
                    break;
                } else {
                    field += line[at++];
                }
            }
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
                ++at;
            if (at < line.size() && line[at] != ',')
                throw TFeedError(number, "text after a closing quote");
        } else {
            const size_t comma = line.find(',', at);
            const size_t end = comma == std::string_view::npos ? line.size() : comma;
            field = Trimmed(std::string(line.substr(at, end - at)));
            if (field.find('"') != std::string::npos)
                throw TFeedError(number, "a quote inside a field that does not start with one");
            at = end;
        }
        fields.push_back(std::move(field));
        if (at >= line.size())
            return fields;
        ++at; // the comma
    }
}

} // namespace

std::vector<TFeedRow> TFeedCsv::Parse(std::string_view text) {
    std::vector<TFeedRow> rows;
    int number = 0;
    size_t from = 0;
    while (from < text.size()) {
        // A last line without a newline ends at the end of the text. Line numbers count every
        // line, skipped ones too, so errors point at the file's own line.
        const size_t end = std::min(text.find('\n', from), text.size());
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        ++number;
        // A CR before the newline is dropped. A line that is blank, or that starts with # after
        // any blanks, is skipped.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string trimmed = Trimmed(std::string(line));
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        rows.push_back({number, Fields(line, number)});
    }
    return rows;
}

} // namespace kalvo_server
