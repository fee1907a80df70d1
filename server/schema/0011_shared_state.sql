-- State that every server process on one database must see alike, where a single process used to
-- keep it in its own memory.

-- The anti-forgery token of each trader using the admin pages, and when it was last used.
CREATE TABLE trader_tokens (
    trader    TEXT PRIMARY KEY,
    token     TEXT NOT NULL,
    last_used TEXT NOT NULL
);

-- Which code a terminal loaded last, also between loads within the same second: a number counting
-- the terminal's loads.
ALTER TABLE prebet_loads ADD COLUMN load_order INTEGER NOT NULL DEFAULT 0;
