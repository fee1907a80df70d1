-- Betting: the fixtures bets are placed on, each terminal's limits, the bets themselves and the
-- requests to authorise a stake above a limit. Prices are held in hundredths (1.85 is 185).

CREATE TABLE fixture_sets (
    id         INTEGER PRIMARY KEY,
    name       TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE events (
    id             INTEGER PRIMARY KEY,
    fixture_set_id INTEGER NOT NULL REFERENCES fixture_sets(id),
    event_code     TEXT NOT NULL,
    title          TEXT NOT NULL,
    kickoff        TEXT NOT NULL,              -- UTC "YYYY-MM-DD HH:MM:SS"; closed for bets from then on
    status         TEXT NOT NULL DEFAULT 'open' -- open, suspended, settled
);
CREATE INDEX events_set ON events(fixture_set_id, kickoff);

CREATE TABLE outcomes (
    id            INTEGER PRIMARY KEY,
    event_id      INTEGER NOT NULL REFERENCES events(id),
    bet_type      INTEGER NOT NULL,             -- 1 result or extra market, 2 outright, 3 correct score, 5 half/full
    market        TEXT NOT NULL,
    name          TEXT NOT NULL,
    outcome_code  INTEGER NOT NULL,
    price         INTEGER NOT NULL CHECK (price > 100),
    price_uk      TEXT NOT NULL,
    price_us      TEXT NOT NULL,
    min_folds     INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX outcomes_event ON outcomes(event_id);

-- A stake above max_stake_cents or a possible win above max_win_cents is refused (-3516 / -3522);
-- with authorize_enabled the terminal may ask a trader to authorise it.
ALTER TABLE terminals ADD COLUMN max_stake_cents INTEGER NOT NULL DEFAULT 50000;
ALTER TABLE terminals ADD COLUMN max_win_cents INTEGER NOT NULL DEFAULT 2500000;
ALTER TABLE terminals ADD COLUMN authorize_enabled INTEGER NOT NULL DEFAULT 1;
ALTER TABLE terminals ADD COLUMN win_tax_percent INTEGER NOT NULL DEFAULT 10;
ALTER TABLE terminals ADD COLUMN win_tax_threshold_cents INTEGER NOT NULL DEFAULT 100000;

-- The first bet table knew no placing yet; it is rebuilt with what a placed bet carries. A RND of 0
-- is held as NULL, so only a real random number makes a repeat recognisable.
CREATE TABLE bets_placed (
    id                  INTEGER PRIMARY KEY,
    terminal_id         INTEGER NOT NULL REFERENCES terminals(id),
    session_id          INTEGER NOT NULL REFERENCES sessions(id),
    operator_id         INTEGER NOT NULL REFERENCES operators(id),
    rnd                 INTEGER,
    fingerprint         TEXT NOT NULL DEFAULT '',
    receipt_number      INTEGER NOT NULL,
    trans_num           INTEGER NOT NULL DEFAULT 0,
    prebet_code         TEXT NOT NULL DEFAULT '',
    placed_at           TEXT NOT NULL,
    stake_cents         INTEGER NOT NULL,
    stake_tax_cents     INTEGER NOT NULL DEFAULT 0,
    net_stake_cents     INTEGER NOT NULL DEFAULT 0,
    total_odds          REAL NOT NULL,
    potential_win_cents INTEGER NOT NULL,
    win_bonus_cents     INTEGER NOT NULL DEFAULT 0,
    win_tax_cents       INTEGER NOT NULL DEFAULT 0,
    selection_count     INTEGER NOT NULL,
    status              TEXT NOT NULL DEFAULT 'open',
    authorisation_id    INTEGER,
    reply               TEXT NOT NULL DEFAULT '',
    UNIQUE (terminal_id, session_id, rnd)
);
INSERT INTO bets_placed (id, terminal_id, session_id, operator_id, rnd, receipt_number, placed_at, stake_cents,
                         stake_tax_cents, total_odds, potential_win_cents, selection_count, status)
    SELECT id, terminal_id, session_id, operator_id, NULL, receipt_number, placed_at, stake_cents,
           stake_tax_cents, total_odds, potential_win_cents, selection_count, status FROM bets;

CREATE TABLE bet_selections_placed (
    bet_id       INTEGER NOT NULL REFERENCES bets_placed(id),
    position     INTEGER NOT NULL,
    event_code   TEXT NOT NULL,
    title        TEXT NOT NULL,
    selection    TEXT NOT NULL,
    odds         REAL NOT NULL,
    event_id     INTEGER,
    outcome_id   INTEGER,
    bet_type     INTEGER NOT NULL DEFAULT 1,
    odds_text    TEXT NOT NULL DEFAULT '',
    outcome_code INTEGER NOT NULL DEFAULT 0,
    check_number TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (bet_id, position)
);
INSERT INTO bet_selections_placed (bet_id, position, event_code, title, selection, odds)
    SELECT bet_id, position, event_code, title, selection, odds FROM bet_selections;

DROP TABLE bet_selections;
DROP TABLE bets;
ALTER TABLE bets_placed RENAME TO bets;
ALTER TABLE bet_selections_placed RENAME TO bet_selections;
CREATE INDEX bets_terminal_time ON bets(terminal_id, placed_at);

-- A stake above a terminal's limit waiting for a trader. status: 2 waiting, 3 with a trader,
-- 9 refused, 11 authorised for a lower amount, 12 authorised, 13 withdrawn by the terminal.
CREATE TABLE authorisations (
    id                 INTEGER PRIMARY KEY,
    terminal_id        INTEGER NOT NULL REFERENCES terminals(id),
    session_id         INTEGER NOT NULL REFERENCES sessions(id),
    operator_id        INTEGER NOT NULL REFERENCES operators(id),
    rnd                INTEGER,
    fingerprint        TEXT NOT NULL,
    order_body         TEXT NOT NULL,              -- the PLACE pairs, re-read when the bet is placed
    refusal_code       INTEGER NOT NULL,           -- -3516 or -3522
    requested_cents    INTEGER NOT NULL,
    allowed_cents      INTEGER NOT NULL,           -- MAXBET
    status             INTEGER NOT NULL DEFAULT 2,
    auth_amount_cents  INTEGER NOT NULL DEFAULT 0,
    created_at         TEXT NOT NULL,
    decided_at         TEXT,
    decided_by         TEXT,
    bet_id             INTEGER REFERENCES bets(id)
);
CREATE INDEX authorisations_open ON authorisations(status) WHERE status IN (2, 3);

-- The people who decide authorisations on the admin page.
CREATE TABLE traders (
    id                  INTEGER PRIMARY KEY,
    username            TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_salt       BLOB NOT NULL,
    password_hash       BLOB NOT NULL,
    password_iterations INTEGER NOT NULL
);
