/*
 * Builds the caption and amount rows that both receipt layouts print, taking captions from the
 * application texts or the bet and amounts from the bet data.
 */
#include "receipts/ReceiptFigures.h"

#include "platform/Globals.h"
#include "settings/AppTextStrings.h"
#include "slip/UBBetData.h"

namespace {

QString T(int n) {
    return Texts().Text(n);
}

} // namespace

QList<TReceiptFigures::TRow> TReceiptFigures::StakeRows(const TUBBetData& bet) {
    // Without stake tax the gross stake is the only stake row; otherwise the gross stake, the tax
    // and the net stake follow in that order.
    if (bet.StakeTax.Value == 0.0)
        return {{T(121), bet.GrossStake.Value}};
    return {{T(418), bet.GrossStake.Value}, {T(219), bet.StakeTax.Value}, {T(419), bet.NetStake.Value}};
}

QList<TReceiptFigures::TRow> TReceiptFigures::WinRows(const TUBBetData& bet) {
    QList<TRow> rows;
    // The maximum win and the bonus rows appear only for a positive bonus, ahead of the win rows.
    if (bet.WinBonus.Value > 0.0) {
        rows.append({T(405), bet.MaxWin.Value});
        rows.append({bet.WinBonusDescription, bet.WinBonus.Value});
    }
    if (bet.WinTax.Value == 0.0) {
        rows.append({T(218), bet.NetWin.Value});
        return rows;
    }
    // The tax is taken off the win with its bonus, so that is the figure "before tax".
    rows.append({bet.WinBeforeTaxCaption, bet.GrossWin.Value});
    rows.append({bet.WinTaxDescription, bet.WinTax.Value});
    rows.append({bet.WinAfterTaxCaption, bet.NetWin.Value});
    return rows;
}
