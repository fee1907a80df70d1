-- A counter's RND names one deposit only while a retry of it can still come; after that the same number
-- is a new deposit. rnd_use counts the earlier deposits of the counter with that RND, so the newest one
-- is found by the unique index and two deposits racing with one RND still meet in it.
-- SQLite cannot drop the old UNIQUE (terminal_id, rnd) in place: the table is built anew (nothing refers
-- to it).
CREATE TABLE deposits_new (
    id           INTEGER PRIMARY KEY,
    account_id   INTEGER NOT NULL REFERENCES client_accounts(id),
    terminal_id  INTEGER NOT NULL REFERENCES terminals(id),
    session_id   INTEGER NOT NULL REFERENCES sessions(id),
    operator_id  INTEGER NOT NULL REFERENCES operators(id),
    shop_id      INTEGER NOT NULL REFERENCES shops(id),
    rnd          BIGINT NOT NULL,
    rnd_use      INTEGER NOT NULL DEFAULT 0,
    amount_cents BIGINT NOT NULL CHECK (amount_cents > 0),
    created_at   TEXT NOT NULL,
    reply        TEXT NOT NULL DEFAULT '',
    UNIQUE (terminal_id, rnd, rnd_use)
);
INSERT INTO deposits_new (id, account_id, terminal_id, session_id, operator_id, shop_id, rnd, amount_cents,
                          created_at, reply)
    SELECT id, account_id, terminal_id, session_id, operator_id, shop_id, rnd, amount_cents, created_at, reply
    FROM deposits;
DROP TABLE deposits;
ALTER TABLE deposits_new RENAME TO deposits;
CREATE INDEX deposits_shop_time ON deposits(shop_id, created_at);
CREATE INDEX deposits_account ON deposits(account_id);
