/*
 * Reads a fixture reply's numbered records into the list, appending one event per record. The
 * overload without a clock passes the shop's current clock on to the one with a clock, which does
 * the reading.
 */
#include "coupon/EventDataListClass.h"

#include "net/BaseStringList.h"
#include "settings/ShopTime.h"

int TEventDataListClass::LoadFromReply(const TBaseStringList& reply, int setNumber, int oddsNotation,
                                       const TProgress& progress) {
    return LoadFromReply(reply, setNumber, oddsNotation, TShopTime::Current(), progress);
}

int TEventDataListClass::LoadFromReply(const TBaseStringList& reply, int setNumber, int oddsNotation,
                                       const TShopTime& clock, const TProgress& progress) {
    // A missing, zero or negative ITEM_COUNT reads nothing and leaves the list as it was.
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    if (count <= 0)
        return 0;
    FItems.reserve(FItems.size() + static_cast<size_t>(count));
    // One day grouping is shared by every record of this load.
    TDayGrouping days;
    for (int n = 1; n <= count; ++n) {
        if (progress)
            progress(n, count);
        FItems.push_back(TEventDataClass::FromRecord(reply, n, setNumber, oddsNotation, days, clock));
    }
    return count;
}
