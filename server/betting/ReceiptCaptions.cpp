#include "betting/ReceiptCaptions.h"

#include "base/MoneyRate.h"
#include "betting/BetOrder.h"
#include "params/TextTable.h"

namespace kalvo_server {

namespace {

constexpr int BonusText = 583;     // "Accumulator bonus %1"
constexpr int WinTaxText = 584;    // "Win tax %1 above %2"
constexpr int BeforeTaxText = 585; // "Possible win before tax"
constexpr int AfterTaxText = 586;  // "Possible win after tax"

// Text n of the region with %1 and %2 filled in.
std::string Worded(const TTextTable& texts, int region, int n, const std::string& first = {},
                   const std::string& second = {}) {
    const auto& table = texts.Texts(region);
    const auto it = table.find(n);
    std::string text = it != table.end() ? it->second : std::string();
    // The second first: the first value may hold a per cent sign itself.
    if (const auto at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, second);
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, first);
    return text;
}

} // namespace

TReceiptCaptions TReceiptCaptions::Of(const TTextTable& texts, int region, const TBetFigures& figures,
                                      const TBetTerms& terms) {
    return TReceiptCaptions{
        Worded(texts, region, BonusText, TMoneyRate::Text(TMoneyRate::FromPercent(figures.BonusPercent))),
        Worded(texts, region, WinTaxText, TMoneyRate::Text(terms.WinTaxBasisPoints),
               FormatCents(terms.WinTaxThresholdCents)),
        Worded(texts, region, BeforeTaxText),
        Worded(texts, region, AfterTaxText),
    };
}

} // namespace kalvo_server
