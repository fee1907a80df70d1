/*
 * Decimal odds are formatted from the value; other notations return the stored Text.
 */
#include "betting/OddsValueClass.h"

#include "betting/Odds.h"

QString TOddsValueClass::GetText() const {
    return OddsType == OddsNotation::Decimal ? AsText() : Text;
}
