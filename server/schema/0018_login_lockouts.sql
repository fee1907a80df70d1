-- Wrong passwords in a row per log-in and user name, kept for names that exist and names that do not
-- alike, so a lock tells nobody which names exist. name_key is the name in capitals.
CREATE TABLE login_lockouts (
    area         TEXT NOT NULL,
    name_key     TEXT NOT NULL,
    failed       INTEGER NOT NULL DEFAULT 0,
    locked_until TEXT,
    last_try     TEXT NOT NULL,
    PRIMARY KEY (area, name_key)
);
CREATE INDEX login_lockouts_last_try ON login_lockouts(last_try);

-- The client accounts' own counts are kept above now.
ALTER TABLE client_accounts DROP COLUMN failed_logins;
ALTER TABLE client_accounts DROP COLUMN locked_until;
