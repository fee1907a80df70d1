-- SMS receipts. Each shop names its country (ISO 3166 alpha-2), which gives its terminals their own
-- telephone code; shops from before have none, and their terminals send numbers in full.
ALTER TABLE shops ADD COLUMN country TEXT NOT NULL DEFAULT '';

-- Every receipt message the server was asked to send, in the order asked. Without a gateway program
-- the messages stay here ('queued') for the admin page; with one, each is handed over at once and
-- its outcome kept ('handed' or 'failed').
CREATE TABLE sms_outbox (
    id          INTEGER PRIMARY KEY,
    bet_id      INTEGER NOT NULL REFERENCES bets(id),
    terminal_id INTEGER NOT NULL REFERENCES terminals(id),
    mobile      TEXT NOT NULL,  -- E.164, "+46701234567"
    message     TEXT NOT NULL,
    created_at  TEXT NOT NULL,
    state       TEXT NOT NULL DEFAULT 'queued',
    handed_at   TEXT
);
CREATE INDEX sms_outbox_time ON sms_outbox(created_at);
