/*
 * Gives the coupon's generic English words in a region's language. Of picks one of two static
 * instances: an English one, whose empty FDraw makes every call a pass-through, and a German one
 * with market and selection tables. OfTerminal picks the instance by the region of the counter's
 * shop. Selection first looks the whole text up, then rewrites only the draw side of an "A or B",
 * "A/B" or "Draw score" text, so team names pass through unchanged.
 */
#include "coupon/CouponWords.h"

#include "logon/Shops.h"

namespace kalvo_server {

namespace {

// Only this region has tables; every other region number, known or not, gets the English instance.
constexpr int GermanRegion = 2;

// "Draw" standing on its own inside a text: one side of "Arsenal or draw", "Draw/Arsenal".
bool IsDraw(const std::string& part) {
    return part == "Draw" || part == "draw";
}

} // namespace

TCouponWords::TCouponWords(std::vector<TPair> markets, std::vector<TPair> selections, std::string draw,
                           std::string orWord)
    : FMarkets(std::move(markets)), FSelections(std::move(selections)), FDraw(std::move(draw)),
      FOr(std::move(orWord)) {}

const TCouponWords& TCouponWords::Of(int region) {
    // Built once on first use; callers keep references to these objects for the life of the
    // program.
    static const TCouponWords english({}, {}, {}, {});
    static const TCouponWords german({{"Match result", "Spielergebnis"},
                                      {"Double chance", "Doppelte Chance"},
                                      {"Over/under 2.5 goals", "Über/Unter 2,5 Tore"},
                                      {"Both teams to score", "Beide Teams treffen"},
                                      {"Correct score", "Genaues Ergebnis"},
                                      {"Half-time/full-time", "Halbzeit/Endstand"},
                                      {"Handicap", "Handicap"},
                                      {"Outright winner", "Sieger"}},
                                     {{"Draw", "Unentschieden"},
                                      {"Home or draw", "Heim oder Unentschieden"},
                                      {"Home or away", "Heim oder Auswärts"},
                                      {"Draw or away", "Unentschieden oder Auswärts"},
                                      {"Over 2.5 goals", "Über 2,5 Tore"},
                                      {"Under 2.5 goals", "Unter 2,5 Tore"},
                                      {"Over 2.5", "Über 2,5"},
                                      {"Under 2.5", "Unter 2,5"},
                                      {"Both teams to score: yes", "Beide Teams treffen: ja"},
                                      {"Both teams to score: no", "Beide Teams treffen: nein"},
                                      {"Yes", "Ja"},
                                      {"No", "Nein"},
                                      {"Draw (handicap)", "Unentschieden (Handicap)"}},
                                     "Unentschieden", "oder");
    return region == GermanRegion ? german : english;
}

const TCouponWords& TCouponWords::OfTerminal(TDatabase& db, std::int64_t terminalId) {
    const auto shop = TShops::OfTerminal(db, terminalId);
    // A counter with no shop is treated as region 1, so its words stay English.
    return Of(shop ? static_cast<int>(shop->Region) : 1);
}

// A linear scan where the first match wins. A text the table lacks comes back as it was, so a miss
// never empties it.
std::string TCouponWords::Lookup(const std::vector<TPair>& table, const std::string& english) {
    for (const TPair& pair : table)
        if (english == pair.English)
            return pair.Translated;
    return english;
}

std::string TCouponWords::Market(const std::string& english) const {
    return Lookup(FMarkets, english);
}

std::string TCouponWords::Selection(const std::string& english) const {
    if (FDraw.empty())
        return english;
    const std::string whole = Lookup(FSelections, english);
    // A result that differs from the input means the table knew the whole text, as it knows "Home
    // or draw".
    if (whole != english)
        return whole;
    const auto side = [this](const std::string& part) { return IsDraw(part) ? FDraw : part; };
    // Double chance: "Arsenal or draw", "Draw or Chelsea", "Arsenal or Chelsea".
    static const std::string orWord = " or ";
    // Only a text with exactly one " or " is split: in German "Arsenal or draw" becomes "Arsenal
    // oder Unentschieden". A text with two such words is left to the later checks.
    if (const auto at = english.find(orWord);
        at != std::string::npos && english.find(orWord, at + 1) == std::string::npos)
        return side(english.substr(0, at)) + " " + FOr + " " + side(english.substr(at + orWord.size()));
    // Half-time/full-time: "Draw/Arsenal".
    if (const auto at = english.find('/');
        at != std::string::npos && english.find('/', at + 1) == std::string::npos)
        return side(english.substr(0, at)) + "/" + side(english.substr(at + 1));
    // Correct score: "Draw 1-1".
    static const std::string drawAnd = "Draw ";
    // rfind at position 0 is a starts-with test: "Draw 1-1" becomes "Unentschieden 1-1".
    if (english.rfind(drawAnd, 0) == 0)
        return FDraw + " " + english.substr(drawAnd.size());
    return english;
}

TEventRow TCouponWords::Worded(TEventRow e) const {
    e.OfferName = Market(e.OfferName);
    // Name and SelText are worded for all three sides, missing ones included, whose texts pass
    // unchanged.
    for (TOutcomeRow* o : {&e.Home, &e.Draw, &e.Away}) {
        o->Name = Selection(o->Name);
        o->SelText = Selection(o->SelText);
    }
    return e;
}

std::vector<TLineRow> TCouponWords::Worded(std::vector<TLineRow> lines) const {
    for (TLineRow& line : lines)
        line.Name = Selection(line.Name);
    return lines;
}

std::vector<TOfferType> TCouponWords::Worded(std::vector<TOfferType> types) const {
    for (TOfferType& t : types)
        t.Name = Market(t.Name);
    return types;
}

} // namespace kalvo_server
