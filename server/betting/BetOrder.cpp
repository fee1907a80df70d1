/*
 * Turns the form of a PLACE request into a TPlaceOrder, rebuilds a request body from an order, and
 * gives the order a fingerprint. ParsePlaceOrder checks, in order, the fixed type fields, the
 * selection count, the stake, the four parallel arrays, each selection, the total odds and RND,
 * and it returns the first refusal it finds. The number parsers accept only unsigned digits of
 * bounded length, so every parsed value fits its type. Body writes the fields back in the layout
 * ParsePlaceOrder reads.
 */
#include "betting/BetOrder.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <set>
#include <sstream>

namespace kalvo_server {

namespace {

// The form keeps absent and empty apart only through Has; an absent field reads as nullptr here.
struct TFields {
    const TFormData& Form;
    std::deque<std::string> Held; // a deque keeps earlier values where they are
    // Each call stores a new copy, even for a name read before. The pointer stays valid as long as
    // this TFields lives.
    const std::string* operator()(const std::string& name) {
        if (!Form.Has(name))
            return nullptr;
        Held.push_back(Form.Value(name));
        return &Held.back();
    }
};

std::string Encode(const std::string& text) {
    return TFormData::PercentEncode(text);
}

// The result always has at least one part. An empty text gives one empty string, "1,,2" gives
// three parts with an empty middle, and a trailing separator gives a trailing empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Accepts 1 to maxDigits plain digits, with leading zeros allowed ("007" gives 7). Signs and
// trailing characters are refused, and the length cap keeps every result within int64.
std::optional<std::int64_t> ParseDigits(const std::string& text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    return value;
}

TOrderError Malformed(const std::string& what) {
    return {OrderCodes::Malformed, "Bad bet request: " + what};
}

} // namespace

// Limited to the positive range of a 32-bit signed integer.
std::optional<std::int64_t> ParseId(const std::string& text) {
    const auto value = ParseDigits(text, 10);
    if (!value || *value < 1 || *value > 2147483647)
        return std::nullopt;
    return value;
}

// "12.5" gives 1250 and "12.05" gives 1205. "12.", ".5" and "12.345" are refused. The 12-digit cap
// on the whole part keeps the multiplication by 100 within int64.
std::optional<std::int64_t> ParseAmountCents(const std::string& text) {
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (dot != std::string::npos && (fraction.empty() || fraction.size() > 2))
        return std::nullopt;
    const auto units = ParseDigits(whole, 12);
    if (!units)
        return std::nullopt;
    std::int64_t cents = 0;
    if (!fraction.empty()) {
        const auto f = ParseDigits(fraction, 2);
        if (!f)
            return std::nullopt;
        cents = fraction.size() == 1 ? *f * 10 : *f;
    }
    return *units * 100 + cents;
}

std::optional<double> ParseTotalOdds(const std::string& text) {
    constexpr std::size_t MaxWholeDigits = 300; // a double ends near 1.8e308
    const auto dot = text.find('.');
    const std::size_t whole = dot == std::string::npos ? text.size() : dot;
    const std::size_t decimals = dot == std::string::npos ? 0 : text.size() - dot - 1;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The character check below shuts out forms that from_chars would take for a double, such as
    // exponents, "inf" and "nan"; only digits with an optional dot and one or two decimals pass.
    if (whole == 0 || whole > MaxWholeDigits || (dot != std::string::npos && (decimals == 0 || decimals > 2)))
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != dot && !isDigit(text[i]))
            return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// 1205 gives "12.05" and -7 gives "-0.07": the cents are always two digits.
std::string FormatCents(std::int64_t cents) {
    const bool negative = cents < 0;
    const std::int64_t a = negative ? -cents : cents;
    std::string text = std::to_string(a / 100) + '.' + (a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
    return negative ? "-" + text : text;
}

// Built from the texts as sent, so "2.5" and "2.50" give different fingerprints, and so does a
// different order of selections. RND is not part of it.
std::string TPlaceOrder::Fingerprint() const {
    std::ostringstream out;
    out << StakeCents << '|' << TotalOddsText;
    for (const auto& s : Selections)
        out << '|' << s.BetType << ',' << s.EventId << ',' << s.ObjectId << ',' << s.OddsText << ','
            << s.OutcomeCode << ',' << s.CheckNumber;
    return out.str();
}

// The arrays are object ids, event ids and odds, each joined by commas, plus per-selection
// "object,odds,outcome,check" entries joined by semicolons. The stake goes through FormatCents,
// which always writes two decimals, a form ParseAmountCents accepts.
std::string TPlaceOrder::Body() const {
    std::string arrays[4];
    std::string body = "BET_TYPE=35000";
    for (std::size_t i = 0; i < Selections.size(); ++i) {
        const TOrderSelection& s = Selections[i];
        body += "&BET_TYPE_" + std::to_string(i + 1) + "=" + std::to_string(s.BetType);
        const char* comma = i == 0 ? "" : ",";
        arrays[0] += comma + std::to_string(s.ObjectId);
        arrays[1] += comma + std::to_string(s.EventId);
        arrays[2] += comma + s.OddsText;
        arrays[3] += (i == 0 ? "" : ";") + std::to_string(s.ObjectId) + "," + s.OddsText + "," +
                     std::to_string(s.OutcomeCode) + "," + s.CheckNumber;
    }
    body += "&LC=35000&COUPON_TYPE=35000&MCOUNT=" + std::to_string(Selections.size()) +
            "&STAKE=" + FormatCents(StakeCents) + "&OBJECTS_ARR=" + Encode(arrays[0]) +
            "&EVENT_ARR=" + Encode(arrays[1]) + "&ODDS_ARR=" + Encode(arrays[2]) +
            "&TOT_ODDS=" + Encode(TotalOddsText) + "&RND=" + std::to_string(Rnd) +
            "&OBJ_DATA_ARR=" + Encode(arrays[3]);
    return body;
}

std::variant<TPlaceOrder, TOrderError> ParsePlaceOrder(const TFormData& form) {
    TFields Find{form, {}};
    for (const char* name : {"BET_TYPE", "LC", "COUPON_TYPE"}) {
        const std::string* value = Find(name);
        if (!value || *value != "35000")
            return Malformed(std::string(name) + " must be 35000");
    }
    const std::string* countText = Find("MCOUNT");
    // Up to 3 digits are parsed, so a count such as 999 reaches the range check and gets the
    // SelectionCount refusal instead of Malformed.
    const auto count = countText ? ParseDigits(*countText, 3) : std::nullopt;
    if (!count)
        return Malformed("MCOUNT is not a number");
    if (*count < 1 || *count > TPlaceOrder::MaxSelections)
        return TOrderError{OrderCodes::SelectionCount,
                           "A bet needs 1 to 20 selections; this one has " + std::to_string(*count) + "."};

    TPlaceOrder order;
    const std::string* stake = Find("STAKE");
    if (!stake)
        return Malformed("STAKE is missing");
    const auto cents = ParseAmountCents(*stake);
    if (!cents || *cents <= 0 || *cents > TPlaceOrder::MaxStakeCents)
        return TOrderError{OrderCodes::BadStake, "The stake '" + *stake + "' is not a valid amount."};
    order.StakeCents = *cents;

    const char* arrays[] = {"OBJECTS_ARR", "EVENT_ARR", "ODDS_ARR", "OBJ_DATA_ARR", "TOT_ODDS", "RND"};
    // Every array field is checked for presence first, so the dereferences of Find below cannot
    // meet nullptr.
    for (const char* name : arrays)
        if (!Find(name))
            return Malformed(std::string(name) + " is missing");
    const auto objects = Split(*Find("OBJECTS_ARR"), ',');
    const auto events = Split(*Find("EVENT_ARR"), ',');
    const auto odds = Split(*Find("ODDS_ARR"), ',');
    const auto data = Split(*Find("OBJ_DATA_ARR"), ';');
    const auto n = static_cast<std::size_t>(*count);
    // Split always gives one part, so empty arrays pass with MCOUNT 1, but ParseId then refuses
    // the empty id.
    if (objects.size() != n || events.size() != n || odds.size() != n || data.size() != n)
        return Malformed(
            "MCOUNT and the lengths of OBJECTS_ARR, EVENT_ARR, ODDS_ARR and OBJ_DATA_ARR differ");

    std::set<std::int64_t> seenEvents;
    for (std::size_t i = 0; i < n; ++i) {
        TOrderSelection s;
        const std::string index = std::to_string(i + 1);
        const std::string* betType = Find("BET_TYPE_" + index);
        const auto type = betType ? ParseDigits(*betType, 2) : std::nullopt;
        if (!type || (*type != 1 && *type != 2 && *type != 3 && *type != 5 && *type != 9))
            return Malformed("BET_TYPE_" + index + " is not a known bet type");
        s.BetType = static_cast<int>(*type);
        const auto objectId = ParseId(objects[i]);
        const auto eventId = ParseId(events[i]);
        if (!objectId || !eventId)
            return Malformed("selection " + index + " has no valid event or outcome id");
        s.ObjectId = *objectId;
        s.EventId = *eventId;
        s.OddsText = odds[i];
        if (s.OddsText.empty())
            return Malformed("selection " + index + " has no price");
        const auto fields = Split(data[i], ',');
        // An entry must repeat its object id and odds text exactly, character for character, as
        // they appear in the other arrays.
        if (fields.size() != 4 || fields[0] != objects[i] || fields[1] != odds[i])
            return Malformed("OBJ_DATA_ARR entry " + index + " does not match the other arrays");
        const auto outcome = ParseDigits(fields[2], 9);
        const auto check = ParseDigits(fields[3], 10);
        // The check number must have 4 to 10 digits. It is kept as text, so its leading zeros
        // survive into Fingerprint and Body. The outcome code's 9-digit cap keeps it within int.
        if (!outcome || !check || fields[3].size() < 4)
            return Malformed("OBJ_DATA_ARR entry " + index + " has a bad outcome code or check number");
        s.OutcomeCode = static_cast<int>(*outcome);
        s.CheckNumber = fields[3];
        // The duplicate check comes only after the selection's other fields are validated, so a
        // malformed field is reported first.
        if (!seenEvents.insert(s.EventId).second)
            return TOrderError{OrderCodes::DuplicateEvent,
                               "Event " + std::to_string(s.EventId) + " is on the slip more than once."};
        order.Selections.push_back(std::move(s));
    }

    // The total odds are kept as the sent text, and the parsed value only validates it.
    order.TotalOddsText = *Find("TOT_ODDS");
    if (!ParseTotalOdds(order.TotalOddsText))
        return Malformed("TOT_ODDS is not a number");
    const auto rnd = ParseDigits(*Find("RND"), 10);
    // RND must fit an unsigned 32-bit integer.
    if (!rnd || *rnd > 4294967295LL)
        return Malformed("RND is not a number");
    order.Rnd = static_cast<std::uint32_t>(*rnd);
    return order;
}

} // namespace kalvo_server
