#pragma once

#include "feed/FeedCsv.h"

#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;

// Results from a feed file (server/FEED.md): each row names an event of an earlier fixture import, one
// of its offers and the prices that won, or voids the offer; the bets it completes are settled as a
// trader's result settles them. A result already entered is passed over when it is the same and
// refused when it differs, so the same file may be imported twice.
class TResultFeed {
public:
    struct TSummary {
        int Settled = 0;
        int AlreadySettled = 0;
        int BetsSettled = 0;
        std::string Text() const;
    };

    explicit TResultFeed(TDatabase& db) : FDb(db) {}
    // Runs inside the caller's transaction; throws TFeedError at the first row it cannot take.
    TSummary Import(const std::vector<TFeedRow>& rows);

private:
    void Result(const TFeedRow& row, bool voided);

    TDatabase& FDb;
    TSummary FSummary;
};

} // namespace kalvo_server
