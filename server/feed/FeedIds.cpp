/*
 * Links a feed's own id, within a kind such as set, event or price, to the row id stored for it,
 * so later imports of that id reach the same row.
 */
#include "feed/FeedIds.h"

#include "storage/Database.h"

namespace kalvo_server {

std::optional<std::int64_t> TFeedIds::Find(TDatabase& db, const char* kind, const std::string& feedId) {
    TStatement& q = db.Query("SELECT local_id FROM feed_ids WHERE kind = ?1 AND feed_id = ?2");
    q.Bind(1, kind).Bind(2, feedId);
    // Stays empty when the pair was never remembered.
    std::optional<std::int64_t> id;
    if (q.Step())
        id = q.Int(0);
    q.Reset();
    return id;
}

void TFeedIds::Remember(TDatabase& db, const char* kind, const std::string& feedId, std::int64_t localId) {
    db.Query("INSERT INTO feed_ids (kind, feed_id, local_id) VALUES (?1, ?2, ?3)")
        .Bind(1, kind)
        .Bind(2, feedId)
        .Bind(3, localId)
        .Run();
}

} // namespace kalvo_server
