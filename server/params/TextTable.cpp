/*
 * Builds the display text tables of each region once, from NUMBER=TEXT sources, and answers
 * lookups from them. The constructor parses the English table and puts the base address in place
 * of {BASE}. Each further region starts as a copy of the English table, and the region's own texts
 * are laid on top of it; the numbers the region words itself are recorded. A region's version is a
 * hash of the English source, the region's own source and the base address, so an edit to the
 * English table changes the version of every region. A lookup for an unknown region falls back to
 * the English table, which always exists.
 */
#include "params/TextTable.h"

#include "http/FormData.h"
#include "base/Resources.h"

#include <cstdint>
#include <stdexcept>

namespace kalvo_server {

namespace {

// Folds each byte into the running hash in FNV-1a style: xor the byte in, then multiply, wrapping
// modulo 2^32.
std::uint32_t Fnv1a(std::uint32_t hash, std::string_view data) {
    for (const char c : data) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

int VersionOf(std::string_view english, std::string_view own, const std::string& baseUrl) {
    std::uint32_t h = 2166136261u;
    h = Fnv1a(h, english);
    // A zero byte between the parts keeps ("ab","c") and ("a","bc") from hashing alike.
    h = Fnv1a(h, std::string_view("\0", 1));
    h = Fnv1a(h, own);
    h = Fnv1a(h, std::string_view("\0", 1));
    h = Fnv1a(h, baseUrl);
    // Positive and never 0: the terminal takes VERSION 0 as "keep the stored version".
    const int version = static_cast<int>(h & 0x7fffffffu);
    return version == 0 ? 1 : version;
}

std::string WithBase(std::string text, const std::string& baseUrl) {
    static const std::string marker = "{BASE}";
    // The search resumes after the inserted address, so an address that itself contains {BASE} is
    // not expanded again.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + baseUrl.size()))
        text.replace(at, marker.size(), baseUrl);
    return text;
}

} // namespace

std::map<int, std::string> TTextTable::Parse(std::string_view table) {
    std::map<int, std::string> texts;
    int lineNo = 0;
    while (!table.empty()) {
        const size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        // The line is counted before comments and blanks are skipped, so an error message gives
        // the line's true position in the file.
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const size_t eq = line.find('=');
        const auto number =
            eq == std::string_view::npos ? std::nullopt : TFormData::ParseInt(line.substr(0, eq));
        // Text numbers from 1 to 100000 are accepted. The text is everything after the first '=',
        // so it may hold '=' itself or be empty.
        if (!number || *number <= 0 || *number > 100000)
            throw std::runtime_error("text table line " + std::to_string(lineNo) + " is not NUMBER=TEXT");
        if (!texts.emplace(static_cast<int>(*number), std::string(line.substr(eq + 1))).second)
            throw std::runtime_error("text table line " + std::to_string(lineNo) + " repeats text " +
                                     std::to_string(*number));
    }
    return texts;
}

TTextTable::TTextTable(std::string baseUrl, std::string_view english,
                       const std::map<int, std::string_view>& regions)
    : FBaseUrl(std::move(baseUrl)) {
    std::map<int, std::string> base;
    std::set<int> numbers;
    for (auto& [n, text] : Parse(english)) {
        base.emplace(n, WithBase(text, FBaseUrl));
        numbers.insert(n);
    }
    FRegions[EnglishRegion] = {base, VersionOf(english, {}, FBaseUrl), numbers};
    for (const auto& [region, table] : regions) {
        // The region starts as the full English table, so any number it does not translate keeps
        // the English text; a regional number that English lacks is added.
        TRegionTable merged{base, VersionOf(english, table, FBaseUrl), {}};
        for (auto& [n, text] : Parse(table)) {
            merged.Texts[n] = WithBase(text, FBaseUrl);
            merged.Own.insert(n);
        }
        FRegions[region] = std::move(merged);
    }
}

TTextTable TTextTable::FromResources(const std::string& baseUrl) {
    return TTextTable(baseUrl, Resource("texts/en.txt"), {{2, Resource("texts/de.txt")}});
}

bool TTextTable::HasRegion(int region) const {
    return FRegions.count(region) > 0;
}

std::vector<int> TTextTable::Regions() const {
    std::vector<int> list{EnglishRegion};
    for (const auto& [region, table] : FRegions)
        if (region != EnglishRegion)
            list.push_back(region);
    return list;
}

bool TTextTable::Words(int region, int n) const {
    const auto it = FRegions.find(region);
    return it != FRegions.end() && it->second.Own.count(n) > 0;
}

const TTextTable::TRegionTable& TTextTable::Region(int region) const {
    const auto it = FRegions.find(region);
    return it != FRegions.end() ? it->second : FRegions.at(EnglishRegion);
}

const std::map<int, std::string>& TTextTable::Texts(int region) const {
    return Region(region).Texts;
}

int TTextTable::Version(int region) const {
    return Region(region).Version;
}

} // namespace kalvo_server
