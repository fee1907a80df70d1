#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

class TBaseStringList;

// One selection of a computer generated coupon, as the server picked it.
class TZephynItem {
public:
    // Reads item n of a GENCGB reply. The outcome id and the kick-off parts are read strictly and
    // raise EConvertError; a mark or bet type that is no number reads as 1.
    void Read(const TBaseStringList& reply, int n);
    // The short date, a blank and the time "hh:mm".
    QString KickoffDisplay() const;
    // The match split at its first "-": the home side before it, the away side after it.
    QString HomeTeam() const;
    QString AwayTeam() const;

    int ObjectId = 0;
    int Mark = 0;
    int BetType = 1;
    QString Team;
    QString Event;
    QString League;
    // The price as the server wrote it, shown in the coupon's odds column.
    QString Odds;
    QDateTime Kickoff;
};

// A generated coupon: what the customer chose and what the server picked for it.
class TZephynCoupon {
public:
    static constexpr int GeneratedCouponType = 30000;
    // The match display has this many rows; a coupon of more would hide bets from the customer.
    static constexpr int MaxItems = 20;

    // Reads ITEM_COUNT and every item, replacing the items held. A count that is not a number, or
    // above MaxItems, raises: such a coupon cannot be shown whole, so it must not be offered.
    void ReadItems(const TBaseStringList& reply);
    const TZephynItem& Item(int i) const { return Items[static_cast<std::size_t>(i)]; }

    int ItemCount = 0;
    int CouponType = 0;
    double Stake = 0.0;
    double Payout = 0.0;
    QString CgbId;
    std::vector<TZephynItem> Items;
    QString DateTimeText;
};
