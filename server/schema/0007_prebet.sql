-- Pre-bet codes: a coupon a customer makes on the shop's web site, kept under a short code that the
-- counter loads and places.
CREATE TABLE prebet_codes (
    code       TEXT PRIMARY KEY,
    created_at TEXT NOT NULL,
    expires_at TEXT NOT NULL
);
CREATE TABLE prebet_selections (
    code       TEXT NOT NULL REFERENCES prebet_codes(code),
    position   INTEGER NOT NULL,
    outcome_id INTEGER NOT NULL REFERENCES outcomes(id),
    PRIMARY KEY (code, position)
);
-- Which terminal loaded which code, so that the bet placed from it records the code.
CREATE TABLE prebet_loads (
    code        TEXT NOT NULL REFERENCES prebet_codes(code),
    terminal_id INTEGER NOT NULL,
    loaded_at   TEXT NOT NULL,
    PRIMARY KEY (code, terminal_id)
);
