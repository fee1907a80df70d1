-- Kalvo reference server: the first schema. Money is held in cents (INTEGER); times are UTC text
-- "YYYY-MM-DD HH:MM:SS".

CREATE TABLE settings (
    name  TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE regions (
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL
);

CREATE TABLE shops (
    id             INTEGER PRIMARY KEY,
    name           TEXT NOT NULL,
    currency       TEXT NOT NULL,
    receipt_header TEXT NOT NULL,
    region_id      INTEGER NOT NULL REFERENCES regions(id),
    eu_member      INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE terminals (
    id        INTEGER PRIMARY KEY,
    shop_id   INTEGER NOT NULL REFERENCES shops(id),
    name      TEXT NOT NULL,
    activated INTEGER NOT NULL DEFAULT 1,
    stake_tax INTEGER NOT NULL DEFAULT 0,  -- sent as TOTAX
    min_stake INTEGER NOT NULL DEFAULT 1,  -- whole currency units, sent as MINBET
    max_folds INTEGER NOT NULL DEFAULT 10  -- sent as MAXFOLDS
);

-- FEATUREID[n]: a non-zero value switches feature n off at the terminal.
CREATE TABLE terminal_features (
    terminal_id INTEGER NOT NULL REFERENCES terminals(id),
    feature_id  INTEGER NOT NULL,
    value       INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (terminal_id, feature_id)
);

-- MINSTAKEFOLDS[n]: the smallest stake for a bet of n folds.
CREATE TABLE terminal_fold_minimums (
    terminal_id INTEGER NOT NULL REFERENCES terminals(id),
    folds       INTEGER NOT NULL,
    min_stake   REAL NOT NULL,
    PRIMARY KEY (terminal_id, folds)
);

-- PARAM_n with its type PTYPE_n (1 text, 2 integer, 3 decimal, 4 switch); 4 and 5 are logo files
-- and carry no type.
CREATE TABLE terminal_params (
    terminal_id INTEGER NOT NULL REFERENCES terminals(id),
    param_no    INTEGER NOT NULL,
    value       TEXT NOT NULL,
    ptype       INTEGER,
    PRIMARY KEY (terminal_id, param_no)
);

CREATE TABLE operators (
    id                  INTEGER PRIMARY KEY,
    username            TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_salt       BLOB NOT NULL,
    password_hash       BLOB NOT NULL,
    password_iterations INTEGER NOT NULL,
    terminal_id         INTEGER NOT NULL REFERENCES terminals(id),
    last_login          TEXT
);

-- One row per logon; the row id is the LoginID. A session is live until ended_at is set.
CREATE TABLE sessions (
    id             INTEGER PRIMARY KEY,
    operator_id    INTEGER NOT NULL REFERENCES operators(id),
    terminal_id    INTEGER NOT NULL REFERENCES terminals(id),
    session_number INTEGER NOT NULL,
    app_version    TEXT NOT NULL,
    remote_addr    TEXT NOT NULL,
    started_at     TEXT NOT NULL,
    ended_at       TEXT,
    end_reason     TEXT
);
CREATE UNIQUE INDEX sessions_live_operator ON sessions(operator_id) WHERE ended_at IS NULL;
CREATE INDEX sessions_live_terminal ON sessions(terminal_id) WHERE ended_at IS NULL;

-- Every logon attempt of a known operator (LOGINLOGID); never a password.
CREATE TABLE login_log (
    id          INTEGER PRIMARY KEY,
    operator_id INTEGER REFERENCES operators(id),
    terminal_id INTEGER REFERENCES terminals(id),
    session_id  INTEGER REFERENCES sessions(id),
    outcome     TEXT NOT NULL,
    remote_addr TEXT NOT NULL,
    at          TEXT NOT NULL
);

CREATE TABLE bets (
    id                  INTEGER PRIMARY KEY,
    terminal_id         INTEGER NOT NULL REFERENCES terminals(id),
    session_id          INTEGER NOT NULL REFERENCES sessions(id),
    operator_id         INTEGER NOT NULL REFERENCES operators(id),
    rnd                 TEXT NOT NULL,
    receipt_number      INTEGER NOT NULL,
    placed_at           TEXT NOT NULL,
    stake_cents         INTEGER NOT NULL,
    stake_tax_cents     INTEGER NOT NULL DEFAULT 0,
    total_odds          REAL NOT NULL,
    potential_win_cents INTEGER NOT NULL,
    selection_count     INTEGER NOT NULL,
    status              TEXT NOT NULL DEFAULT 'open',  -- open, won, lost, paid, cancelled
    UNIQUE (terminal_id, session_id, rnd)
);
CREATE INDEX bets_terminal_time ON bets(terminal_id, placed_at);

CREATE TABLE bet_selections (
    bet_id     INTEGER NOT NULL REFERENCES bets(id),
    position   INTEGER NOT NULL,
    event_code TEXT NOT NULL,
    title      TEXT NOT NULL,
    selection  TEXT NOT NULL,
    odds       REAL NOT NULL,
    PRIMARY KEY (bet_id, position)
);
