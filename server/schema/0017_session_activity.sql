-- When a session last answered a request: a session idle past the configured time ends.
ALTER TABLE sessions ADD COLUMN last_seen_at TEXT;
