/*
 * Reads one numbered record of an event-number reply into a flat record of ids, descriptions,
 * kick-off and three-way odds. It then picks out one outcome of that record, either by outcome
 * code or by the object id the reply marked as selected. ReadOdds builds each side's odds in the
 * given notation.
 */
#include "coupon/EventNumberRecord.h"

#include "net/BaseStringList.h"
#include "slip/BetEvent400.h"

namespace {

// The server adds two days less to its day counts than the desktop's date-time needs.
constexpr double KickoffOffset = 2.0;

TOdds ReadOdds(const TBaseStringList& reply, const QString& side, int n, int oddsType) {
    TOdds odds(oddsType);
    const double value = reply.FloatValue(QStringLiteral("Odds") + side, n);
    // UK and US notations keep the reply's own odds text beside the numeric value; any other
    // notation keeps only the decimal value.
    if (oddsType == OddsNotation::Uk)
        odds.SetValueAndText(value, reply.Value(QStringLiteral("Odds_UK") + side, n));
    else if (oddsType == OddsNotation::Us)
        odds.SetValueAndText(value, reply.Value(QStringLiteral("Odds_US") + side, n));
    else
        odds.SetDecimal(value);
    return odds;
}

} // namespace

bool TEventNumberRecord::Read(const TBaseStringList& reply, int n, int oddsType) {
    const auto text = [&](const char* key) { return reply.Value(QLatin1String(key), n); };
    const auto number = [&](const char* key) { return reply.IntValue(QLatin1String(key), n); };
    EventId = number("EventID");
    // A record without a positive id counts as absent, and the fields below keep whatever they
    // held before.
    if (EventId <= 0)
        return false;
    League = text("League");
    Teams = text("Teams");
    BetTypeName = text("BetTypeName");
    BetTypeCode = text("BetTypeCode");
    EventCode = text("EventCode");
    EventGroupId = number("EventGroupID");
    MinFolds = number("MinFolds");
    Kickoff = reply.FloatValue(QStringLiteral("KICKOFFVAL"), n) + KickoffOffset;
    ObjectId1 = number("ObjectID_1");
    ObjectIdX = number("ObjectID_X");
    ObjectId2 = number("ObjectID_2");
    SelectedObjectId = number("SelectedObjectID");
    DrawActive = text("Active_X") == QLatin1String("1");
    Odds1 = ReadOdds(reply, QStringLiteral("1"), n, oddsType);
    OddsX = ReadOdds(reply, QStringLiteral("X"), n, oddsType);
    Odds2 = ReadOdds(reply, QStringLiteral("2"), n, oddsType);
    Desc1 = text("ObjDescription_1");
    DescX = text("ObjDescription_X");
    Desc2 = text("ObjDescription_2");
    Desc2_1 = text("ObjDescription2_1");
    Desc2_X = text("ObjDescription2_X");
    Desc2_2 = text("ObjDescription2_2");
    Desc3_1 = text("ObjDescription3_1");
    // Without a third description set, the third set repeats the first, so Choice hands on the
    // first descriptions in its place.
    if (Desc3_1.isEmpty()) {
        Desc3_1 = Desc1;
        Desc3_X = DescX;
        Desc3_2 = Desc2;
    } else {
        Desc3_X = text("ObjDescription3_X");
        Desc3_2 = text("ObjDescription3_2");
    }
    return true;
}

TEventNumberRecord::TChoice TEventNumberRecord::Choice(int outcomeCode) const {
    switch (outcomeCode) {
    case OutcomeCodes::Home:
        return {ObjectId1, outcomeCode, Desc1, Desc3_1, Odds1};
    case OutcomeCodes::Draw:
        return {ObjectIdX, outcomeCode, DescX, Desc3_X, OddsX};
    case OutcomeCodes::Away:
        return {ObjectId2, outcomeCode, Desc2, Desc3_2, Odds2};
    default:
        return {};
    }
}

TEventNumberRecord::TChoice TEventNumberRecord::Selected() const {
    // The outcomes are tried in home, draw, away order. A zero object id never matches, so an
    // unset selection falls through.
    for (const int code : {OutcomeCodes::Home, OutcomeCodes::Draw, OutcomeCodes::Away}) {
        TChoice choice = Choice(code);
        if (choice.ObjectId != 0 && choice.ObjectId == SelectedObjectId)
            return choice;
    }
    // No outcome matched: the choice keeps the selected id, with outcome code 0 and zero odds in
    // the record's notation. ApplyChoice then falls back to the selection's existing outcome code.
    return {SelectedObjectId, 0, {}, {}, TOdds(Odds1.OddsType)};
}
