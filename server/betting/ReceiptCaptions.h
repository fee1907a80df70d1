#pragma once

#include "betting/BetFigures.h"

#include <string>

namespace kalvo_server {

class TTextTable;

// The captions a placed bet's receipt prints beside its bonus, tax and win lines, worded in the
// language of the counter's region. The terminal prints them as they come, so they are worded here,
// before the placing reply is stored.
struct TReceiptCaptions {
    std::string Bonus;     // WBDESC
    std::string WinTax;    // WTDESC
    std::string BeforeTax; // WINBTCAPTION
    std::string AfterTax;  // WINATCAPTION

    static TReceiptCaptions Of(const TTextTable& texts, int region, const TBetFigures& figures,
                               const TBetTerms& terms);
};

} // namespace kalvo_server
