-- Bets cancelled at the counter that took them, and every reprint of a receipt. A cancelled bet has
-- status 'cancelled': it is neither settled nor paid.
CREATE TABLE bet_cancellations (
    id           INTEGER PRIMARY KEY,
    bet_id       INTEGER NOT NULL UNIQUE REFERENCES bets(id),
    terminal_id  INTEGER NOT NULL REFERENCES terminals(id),
    shift_id     INTEGER NOT NULL REFERENCES shifts(id),
    operator_id  INTEGER NOT NULL REFERENCES operators(id),
    session_id   INTEGER REFERENCES sessions(id),
    rnd          BIGINT NOT NULL,
    amount_cents BIGINT NOT NULL,
    reason       TEXT NOT NULL,
    at           TEXT NOT NULL,
    reply        TEXT NOT NULL DEFAULT ''
);

-- A reprint is a copy: it carries the bet's own receipt number and barcode and is counted here.
CREATE TABLE bet_reprints (
    id          INTEGER PRIMARY KEY,
    bet_id      INTEGER NOT NULL REFERENCES bets(id),
    terminal_id INTEGER NOT NULL REFERENCES terminals(id),
    operator_id INTEGER NOT NULL REFERENCES operators(id),
    session_id  INTEGER REFERENCES sessions(id),
    rnd         BIGINT NOT NULL,
    reprint_no  INTEGER NOT NULL,
    at          TEXT NOT NULL,
    UNIQUE (bet_id, rnd),
    UNIQUE (bet_id, reprint_no)
);
