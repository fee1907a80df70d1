#pragma once

#include <QList>
#include <QString>

class TUBBetData;

// The money lines of a bet receipt, in the order they add up: what was paid, the stake tax taken out
// of it, the stake that plays; the win before the bonus, the bonus, the win before tax, the tax taken
// off it, and what the customer is paid. Each line is printed once and only when it says something:
// a bet without stake tax has one stake line, a bet without bonus or win tax one win line.
class TReceiptFigures {
public:
    struct TRow {
        QString Caption;
        double Amount = 0.0;
        bool operator==(const TRow&) const = default;
    };

    static QList<TRow> StakeRows(const TUBBetData& bet);
    static QList<TRow> WinRows(const TUBBetData& bet);
    static QList<TRow> Rows(const TUBBetData& bet) { return StakeRows(bet) + WinRows(bet); }
};
