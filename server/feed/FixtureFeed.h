#pragma once

#include "feed/FeedCsv.h"

#include <string>
#include <vector>

namespace kalvo_server {

class TDatabase;

// Fixture sets, matches, winner events and their prices from a feed file (server/FEED.md), matched to
// what earlier imports made by the feed's own ids: a known set or event is updated, a known price gets
// its new odds, anything unknown is added. Bets already placed keep the odds on their receipts; events
// with a result are left as they are.
class TFixtureFeed {
public:
    struct TCounts {
        int Added = 0;
        int Changed = 0;
    };
    struct TSummary {
        TCounts Sets;
        TCounts Events;
        TCounts Prices;
        std::string Text() const;
    };

    explicit TFixtureFeed(TDatabase& db) : FDb(db) {}
    // Runs inside the caller's transaction; throws TFeedError at the first row it cannot take, so the
    // caller rolls the whole file back.
    TSummary Import(const std::vector<TFeedRow>& rows);

private:
    void Set(const TFeedRow& row);
    void Match(const TFeedRow& row);
    void Outright(const TFeedRow& row);
    void Price(const TFeedRow& row);

    TDatabase& FDb;
    TSummary FSummary;
};

} // namespace kalvo_server
