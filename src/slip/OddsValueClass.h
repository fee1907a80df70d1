#pragma once

#include "net/DFValueClass.h"

#include <QString>

// The running product of a slip's prices. Only the decimal notation shows the number itself; for
// UK and US the caller puts the server's text in Text.
class TOddsValueClass : public TDFValueClass {
public:
    explicit TOddsValueClass(int oddsType) : TDFValueClass(0.0, 3, 2), OddsType(oddsType) {}

    void MultiplyBy(double x) { Value *= x; }
    double Product(double x) const { return Value * x; }
    QString GetText() const;

    int OddsType;
    QString Text;
};
