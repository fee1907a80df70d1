/*
 * Formats amounts with FormatFixed and reads them back from text tolerantly.
 */
#include "net/DFValueClass.h"

#include "platform/Convert.h"

QString TDFValueClass::AsText() const {
    return FormatFixed(Value, Decimals, Width);
}

QString TDFValueClass::Format(int width, int decimals) const {
    return FormatFixed(Value, decimals, width);
}

void TDFValueClass::SetFromText(const QString& text) {
    Value = TolerantStrToFloat(text);
}

void TDFValueClass::ScaleIfNonZero(double factor) {
    // -0.0 compares equal to 0.0, so it takes the else branch and is stored as a plain zero.
    if (Value != 0.0)
        Value *= factor;
    else
        Value = 0.0;
}
