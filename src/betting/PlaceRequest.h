#pragma once

#include <QStringList>

class TBetSlip400;
class TCheckNumber;

// The parameter lines of a PLACE request for a slip, in the order the server reads them.
class TPlaceRequest {
public:
    // Gives every selection its check number from the key, then builds the lines.
    static QStringList Build(TBetSlip400& slip, TCheckNumber& check);
    // The same with the slip's own check key.
    static QStringList Build(TBetSlip400& slip);

    static constexpr int BetTypeConstant = 35000;
};
