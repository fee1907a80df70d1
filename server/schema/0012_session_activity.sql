-- When a session last answered a request: a session idle past the configured time ends.
ALTER TABLE sessions ADD COLUMN last_seen_at TEXT;

-- Keys the server draws for itself on first start, shared by every server process on the database:
-- the key that signs the page addresses handed to terminals.
CREATE TABLE server_keys (
    name  TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
