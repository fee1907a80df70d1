-- A trader's session on the admin pages, known by the hash of its cookie, never by the cookie itself.
-- It ends after a while without a page (the server's setting) or at the trader's log-out.
CREATE TABLE trader_sessions (
    token_hash TEXT PRIMARY KEY,
    trader     TEXT NOT NULL,
    started_at TEXT NOT NULL,
    last_used  TEXT NOT NULL
);
CREATE INDEX trader_sessions_used ON trader_sessions(last_used);

-- Secret keys the server signs with (the log-in forms' tokens), one per purpose, drawn on first use.
CREATE TABLE signing_keys (
    purpose TEXT PRIMARY KEY,
    secret  TEXT NOT NULL
);

-- A client's sessions are ended together when the password changes.
CREATE INDEX client_web_sessions_account ON client_web_sessions(account_id);
