-- What a fixture feed calls its sets, events and prices, so that importing a feed again finds the rows
-- it made before (and updates their prices) instead of adding them twice. An event of a match's further
-- offer is found through the match and its offer code, and needs no row of its own.
CREATE TABLE feed_ids (
    kind     TEXT NOT NULL CHECK (kind IN ('set', 'event', 'price')),
    feed_id  TEXT NOT NULL,
    local_id INTEGER NOT NULL,
    PRIMARY KEY (kind, feed_id)
);
