/*
 * Turns a price row's offer code and selection into the outcome fields stored for it. The
 * fixed-list offers X, DC, OU and BTS go through Lookup with a map from the feed's selection key
 * to code, name and selection text. Correct score and half-time/full-time selections are parsed
 * from their own text and filed under the match's X offer with their own bet types. A selection
 * that does not fit gives an empty result, with the reason in the caller's string.
 */
#include "feed/FeedSelection.h"

#include <map>

namespace kalvo_server {

namespace {

struct TChoice {
    int Code;
    std::string Name;
    std::string SelText;
};

// "2-1": home 2, away 1; goals up to 99.
bool Score(const std::string& text, int& home, int& away) {
    // The first dash splits the text and both parts must be one or two digits, so '2-1-0', '-1'
    // and '123-0' fail and std::stoi never sees a sign or an overflow.
    const size_t dash = text.find('-');
    const auto number = [](const std::string& digits, int& n) {
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        n = std::stoi(digits);
        return true;
    };
    return dash != std::string::npos && number(text.substr(0, dash), home) &&
           number(text.substr(dash + 1), away);
}

std::optional<TFeedSelection> Lookup(const std::string& offer, const char* market,
                                     const std::map<std::string, TChoice>& choices,
                                     const std::string& selection, std::string& reason) {
    const auto found = choices.find(selection);
    // The reason lists the map's keys in sorted order, so a wrong match result selection reads '1,
    // 2, X'.
    if (found == choices.end()) {
        std::string known;
        for (const auto& [key, choice] : choices)
            known += (known.empty() ? "" : ", ") + key;
        reason = "offer " + offer + " has the selections " + known + ", not '" + selection + "'";
        return std::nullopt;
    }
    // Fixed-list outcomes are all bet type 1 on the offer the feed named.
    return TFeedSelection{offer, 1, market, found->second.Name, found->second.SelText, found->second.Code};
}

} // namespace

std::optional<TFeedSelection> TFeedSelection::OfMatch(const std::string& offer, const std::string& selection,
                                                      const std::string& home, const std::string& away,
                                                      std::string& reason) {
    if (offer == "X")
        return Lookup(offer, "Match result",
                      {{"1", {4, home, ""}}, {"X", {2, "Draw", ""}}, {"2", {1, away, ""}}}, selection,
                      reason);
    if (offer == "DC")
        return Lookup(offer, "Double chance",
                      {{"1X", {4, home + " or draw", "Home or draw"}},
                       {"12", {2, home + " or " + away, "Home or away"}},
                       {"X2", {1, "Draw or " + away, "Draw or away"}}},
                      selection, reason);
    if (offer == "OU")
        return Lookup(
            offer, "Over/under 2.5 goals",
            {{"over", {4, "Over 2.5 goals", "Over 2.5"}}, {"under", {1, "Under 2.5 goals", "Under 2.5"}}},
            selection, reason);
    if (offer == "BTS")
        return Lookup(
            offer, "Both teams to score",
            {{"yes", {4, "Both teams to score: yes", "Yes"}}, {"no", {1, "Both teams to score: no", "No"}}},
            selection, reason);
    if (offer == "CS") {
        int h = 0;
        int a = 0;
        if (!Score(selection, h, a)) {
            reason = "a correct score is home goals-away goals such as 2-1, not '" + selection + "'";
            return std::nullopt;
        }
        // The winning side comes first, with its own goals first.
        const std::string name = h == a  ? "Draw " + selection
                                 : h > a ? home + " " + selection
                                         : away + " " + std::to_string(a) + "-" + std::to_string(h);
        // With home Lions and away Bears, '1-3' becomes 'Bears 3-1' and '1-1' becomes 'Draw 1-1'.
        return TFeedSelection{"X", 3, "Correct score", name, "", 0};
    }
    if (offer == "HF") {
        const std::map<char, std::string> sides = {{'1', home}, {'X', "Draw"}, {'2', away}};
        // Exactly three characters with a slash in the middle, so '1/X' with home Lions names
        // 'Lions/Draw'.
        if (selection.size() != 3 || selection[1] != '/' || !sides.count(selection[0]) ||
            !sides.count(selection[2])) {
            reason = "a half-time/full-time selection is two of 1, X, 2 such as 1/X, not '" + selection + "'";
            return std::nullopt;
        }
        return TFeedSelection{
            "X", 5, "Half-time/full-time", sides.at(selection[0]) + "/" + sides.at(selection[2]), "", 0};
    }
    reason = "a match has the offers X, DC, OU, BTS, CS and HF, not '" + offer + "'";
    return std::nullopt;
}

TFeedSelection TFeedSelection::OfWinner(const std::string& competitor) {
    // Any competitor text is taken; the code -1 tells the caller to store the outcome's own id as
    // its code.
    return TFeedSelection{"WIN", 2, "Outright winner", competitor, "", -1};
}

} // namespace kalvo_server
