-- Every change made with kalvo-admin: who made it (the --by name or the system user), when, the command
-- and what it changed. Never a password.
CREATE TABLE admin_audit (
    id      INTEGER PRIMARY KEY,
    at      TEXT NOT NULL,
    actor   TEXT NOT NULL,
    command TEXT NOT NULL,
    subject TEXT NOT NULL,
    detail  TEXT NOT NULL DEFAULT ''
);
CREATE INDEX admin_audit_time ON admin_audit(at);

-- Shops, counters, operators and traders are retired, never deleted: bets, sessions and payouts go on
-- naming them. A retired operator or trader cannot log on; a retired counter is no longer activated.
ALTER TABLE shops ADD COLUMN retired_at TEXT;
ALTER TABLE terminals ADD COLUMN retired_at TEXT;
ALTER TABLE operators ADD COLUMN retired_at TEXT;
ALTER TABLE traders ADD COLUMN retired_at TEXT;

-- The shops a trader is responsible for, as kalvo-admin records them; a trader without a row here is
-- responsible for every shop.
CREATE TABLE trader_shops (
    trader_id INTEGER NOT NULL REFERENCES traders(id),
    shop_id   INTEGER NOT NULL REFERENCES shops(id),
    PRIMARY KEY (trader_id, shop_id)
);
