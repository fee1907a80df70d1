#pragma once

#include "coupon/FixtureQueries.h"

#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;

// The generic words of the coupon (market names, "Draw", "Yes", "Over 2.5" and the like) as a
// counter's region reads them. The fixtures keep them in English; a region with a table of its own
// gets them translated on the way out. Team and competitor names, and any text the table does not
// know, pass unchanged.
class TCouponWords {
public:
    // The words of region's counters: English unchanged unless the region has a table.
    static const TCouponWords& Of(int region);
    // The words of the counter's shop; English for an unknown counter.
    static const TCouponWords& OfTerminal(TDatabase& db, std::int64_t terminalId);

    std::string Market(const std::string& english) const;
    // An outcome's text; a team's name inside it ("Arsenal or draw") is kept.
    std::string Selection(const std::string& english) const;

    // The market name and the outcome texts of an offer.
    TEventRow Worded(TEventRow e) const;
    // Lines of a correct-score or half-full market; competitors of an outright are names only.
    std::vector<TLineRow> Worded(std::vector<TLineRow> lines) const;
    std::vector<TOfferType> Worded(std::vector<TOfferType> types) const;

private:
    struct TPair {
        const char* English;
        const char* Translated;
    };
    TCouponWords(std::vector<TPair> markets, std::vector<TPair> selections, std::string draw,
                 std::string orWord);
    static std::string Lookup(const std::vector<TPair>& table, const std::string& english);

    std::vector<TPair> FMarkets;
    std::vector<TPair> FSelections;
    std::string FDraw; // empty: English
    std::string FOr;
};

} // namespace kalvo_server
