-- Receipts show the time of day at the counter, so each shop names its time zone (an IANA name such
-- as Europe/Berlin). Shops from before keep UTC, the time their receipts showed until now.
ALTER TABLE shops ADD COLUMN time_zone TEXT NOT NULL DEFAULT 'UTC';
