#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kalvo_server {

// The display texts by number: the English table (region 1) and, per further region, the texts it
// translates; a region without its own text for a number gets the English one. "{BASE}" in a
// text becomes the server's own address. A table's VERSION is a hash of its content and that
// address, so any change makes the terminals download the texts again.
class TTextTable {
public:
    // english: the region 1 table; regions: region id -> table of that region's own texts.
    TTextTable(std::string baseUrl, std::string_view english,
               const std::map<int, std::string_view>& regions = {});
    // The tables compiled into the server: texts/en.txt (region 1) and texts/de.txt (region 2).
    static TTextTable FromResources(const std::string& baseUrl);

    // NUMBER=TEXT lines; "#" lines and blank lines are skipped. Throws on anything else.
    static std::map<int, std::string> Parse(std::string_view table);

    bool HasRegion(int region) const;
    // Every region with a table, English first.
    std::vector<int> Regions() const;
    // Whether the region's own table words text n (rather than lending the English one).
    bool Words(int region, int n) const;
    // Every text of a region, by number; an unknown region gets the English texts.
    const std::map<int, std::string>& Texts(int region) const;
    int Version(int region) const;
    const std::string& BaseUrl() const { return FBaseUrl; }

    static constexpr int EnglishRegion = 1;

private:
    struct TRegionTable {
        std::map<int, std::string> Texts;
        int Version = 0;
        std::set<int> Own;
    };
    const TRegionTable& Region(int region) const;

    std::string FBaseUrl;
    std::map<int, TRegionTable> FRegions;
};

} // namespace kalvo_server
