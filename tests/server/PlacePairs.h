/*
 * Builds the form pairs of a PLACE request from a list of selections. Each pick adds a BET_TYPE_n
 * pair and joins the comma-separated object, event and price lists and the semicolon-separated
 * object data. The total odds are the product of the prices, written with two decimals. RND is
 * always "0" and each data entry ends in the check value "0042".
 */
#pragma once

#include "ServerFixture.h"

#include <cstdio>
#include <string>
#include <vector>

// One selection as the terminal sends it to PLACE.
struct TSelection {
    int BetType;
    std::string EventId;
    std::string ObjectId;
    std::string Price;
    std::string OutcomeCode;
    int PriceCents;
};

inline TFormList PlacePairs(const std::vector<TSelection>& picks, const std::string& stake) {
    TFormList pairs = {{"BET_TYPE", "35000"}};
    std::string objects, events, odds, data;
    double total = 1.0;
    for (size_t i = 0; i < picks.size(); ++i) {
        const TSelection& p = picks[i];
        pairs.emplace_back("BET_TYPE_" + std::to_string(i + 1), std::to_string(p.BetType));
        const char* sep = i == 0 ? "" : ",";
        objects += sep + p.ObjectId;
        events += sep + p.EventId;
        odds += sep + p.Price;
        data += (i == 0 ? "" : ";") + p.ObjectId + "," + p.Price + "," + p.OutcomeCode + ",0042";
        // Multiplies in cents over 100 rather than parsing Price. For example, picks of 185 and
        // 200 cents give 1.85 × 2.00 = 3.70, sent as "3.70".
        total *= p.PriceCents / 100.0;
    }
    char totalText[32];
    std::snprintf(totalText, sizeof totalText, "%.2f", total);
    pairs.insert(pairs.end(), {{"LC", "35000"},
                               {"COUPON_TYPE", "35000"},
                               {"MCOUNT", std::to_string(picks.size())},
                               {"STAKE", stake},
                               {"OBJECTS_ARR", objects},
                               {"EVENT_ARR", events},
                               {"ODDS_ARR", odds},
                               {"TOT_ODDS", totalText},
                               {"RND", "0"},
                               {"OBJ_DATA_ARR", data}});
    return pairs;
}
