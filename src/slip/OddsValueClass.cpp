/*
 * Shows the formatted product for decimal notation and the caller's Text otherwise.
 */
#include "slip/OddsValueClass.h"

#include "slip/Odds.h"

QString TOddsValueClass::GetText() const {
    return OddsType == OddsNotation::Decimal ? AsText() : Text;
}
