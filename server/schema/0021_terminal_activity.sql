-- What each counter last asked and the last refusal or fault it was answered with, so traders see
-- which counters are down. Written from memory every few seconds, never once per request.
CREATE TABLE terminal_activity (
    terminal_id     INTEGER PRIMARY KEY REFERENCES terminals(id),
    last_request_at TEXT NOT NULL,
    error_at        TEXT,
    error_status    INTEGER,
    error_code      INTEGER,
    error_text      TEXT
);
