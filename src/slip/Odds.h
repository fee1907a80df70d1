#pragma once

#include "net/DFValueClass.h"

#include <QString>

class TBaseStringList;

// Odds notations as the operator chooses them in the settings.
namespace OddsNotation {
constexpr int Decimal = 1;
constexpr int Uk = 2;
constexpr int Us = 3;
} // namespace OddsNotation

// One price: what the operator sees and what a bet sends. Arithmetic always uses the decimal value;
// a UK or US text comes from the server as written there, the terminal never converts notations.
class TOdds {
public:
    explicit TOdds(int oddsType = OddsNotation::Decimal);
    static TOdds FromDecimal(double value);

    void SetDecimal(double value);
    // An empty text falls back to the formatted decimal value, so the operator never sees a blank price.
    void SetValueAndText(double value, const QString& text);
    void SetAll(int oddsType, double value, const QString& text);

    const QString& GetText() const { return Text; }
    double GetValue() const { return Value.Value; }

    // The price of record (index1, index2) of a reply, in the given notation.
    static TOdds ReadFromReply(const TBaseStringList& reply, int index1, int index2, int oddsType);

    int OddsType = OddsNotation::Decimal;
    TDFValueClass Value{0.0, 3, 2};
    QString Text;
};
