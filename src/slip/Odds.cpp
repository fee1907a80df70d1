/*
 * Builds and updates a price, keeping Text in step with the decimal Value, and reads a price from
 * a server reply. The decimal notation always shows the formatted value; the UK and US notations
 * take their text from the reply's ODDSUK or ODDSUS field, falling back to the formatted value
 * when that text is empty.
 */
#include "slip/Odds.h"

#include "net/BaseStringList.h"

// Value is declared before Text, so it is initialised first, and Text starts as the formatted zero
// value.
TOdds::TOdds(int oddsType) : OddsType(oddsType), Text(Value.AsText()) {}

TOdds TOdds::FromDecimal(double value) {
    TOdds odds(OddsNotation::Decimal);
    odds.SetDecimal(value);
    return odds;
}

void TOdds::SetDecimal(double value) {
    Value.SetValue(value);
    Text = Value.AsText();
}

void TOdds::SetValueAndText(double value, const QString& text) {
    Value.SetValue(value);
    Text = text.isEmpty() ? Value.AsText() : text;
}

void TOdds::SetAll(int oddsType, double value, const QString& text) {
    OddsType = oddsType;
    SetValueAndText(value, text);
}

namespace {

QString TextKeyFor(int oddsType) {
    switch (oddsType) {
    case OddsNotation::Uk:
        return QStringLiteral("ODDSUK");
    case OddsNotation::Us:
        return QStringLiteral("ODDSUS");
    default:
        return QStringLiteral("ODDS");
    }
}

} // namespace

TOdds TOdds::ReadFromReply(const TBaseStringList& reply, int index1, int index2, int oddsType) {
    TOdds odds(oddsType);
    const double value = reply.FloatValue(QStringLiteral("ODDS"), index1, index2);
    if (oddsType == OddsNotation::Decimal) {
        odds.SetDecimal(value);
        return odds;
    }
    odds.SetAll(oddsType, value, reply.Value(TextKeyFor(oddsType), index1, index2));
    return odds;
}
