-- Settlement and the payout of winning bets. An outcome ends won, lost or void; a bet ends won (with
-- what it pays, after win tax), lost or void (its stake is paid back), and becomes paid exactly once.

ALTER TABLE outcomes ADD COLUMN result TEXT CHECK (result IN ('won', 'lost', 'void'));
ALTER TABLE bets ADD COLUMN win_cents INTEGER NOT NULL DEFAULT 0 CHECK (win_cents >= 0);
ALTER TABLE bets ADD COLUMN settled_at TEXT;
CREATE INDEX bets_receipt ON bets(receipt_number);
CREATE INDEX bets_open ON bets(status) WHERE status = 'open';

-- One row per paid bet: the UNIQUE bet_id is the last guard against paying a bet twice.
CREATE TABLE bet_payouts (
    id           INTEGER PRIMARY KEY,
    bet_id       INTEGER NOT NULL UNIQUE REFERENCES bets(id),
    terminal_id  INTEGER NOT NULL REFERENCES terminals(id),
    session_id   INTEGER REFERENCES sessions(id),
    operator_id  INTEGER NOT NULL REFERENCES operators(id),
    amount_cents INTEGER NOT NULL CHECK (amount_cents >= 0),
    paid_at      TEXT NOT NULL
);

-- Every movement of money: who, at which terminal, when, what and how much.
CREATE TABLE money_audit (
    id           INTEGER PRIMARY KEY,
    at           TEXT NOT NULL,
    kind         TEXT NOT NULL,
    terminal_id  INTEGER REFERENCES terminals(id),
    operator_id  INTEGER REFERENCES operators(id),
    session_id   INTEGER REFERENCES sessions(id),
    reference_id INTEGER NOT NULL,
    amount_cents INTEGER NOT NULL,
    detail       TEXT NOT NULL DEFAULT ''
);
CREATE INDEX money_audit_reference ON money_audit(kind, reference_id);
