-- The administration's side of account payouts: a trader pays a forced request (confirms it), unlocks a
-- locked one, or cancels one, whose amount goes back to the client's balance. state gains 'cancelled';
-- completed_at and completed_by tell when and by whom a forced request was completed or a request
-- cancelled (a trader's name, or the receipt code typed later at a counter).
-- SQLite cannot change a CHECK in place, so the table is built anew. admin_notifications refers to it:
-- its check waits for the commit, by when every request is back under its own id.
PRAGMA defer_foreign_keys = ON;
CREATE TEMP TABLE payout_requests_copy AS SELECT * FROM payout_requests;
DROP TABLE payout_requests;
CREATE TABLE payout_requests (
    id                 INTEGER PRIMARY KEY,
    account_id         INTEGER NOT NULL REFERENCES client_accounts(id),
    shop_id            INTEGER NOT NULL REFERENCES shops(id),
    request_code       TEXT NOT NULL,
    amount_cents       BIGINT NOT NULL CHECK (amount_cents > 0),
    charge_cents       BIGINT NOT NULL CHECK (charge_cents >= 0),
    net_cents          BIGINT NOT NULL CHECK (net_cents > 0),
    receipt_salt       BLOB,
    receipt_hash       BLOB,
    receipt_iterations INTEGER NOT NULL DEFAULT 0,
    state              TEXT NOT NULL DEFAULT 'open'
                       CHECK (state IN ('open', 'locked', 'paid', 'forced', 'cancelled')),
    wrong_codes        INTEGER NOT NULL DEFAULT 0,
    looked_up_session  INTEGER REFERENCES sessions(id),
    forced_reason      TEXT,
    created_at         TEXT NOT NULL,
    paid_terminal_id   INTEGER REFERENCES terminals(id),
    paid_session_id    INTEGER REFERENCES sessions(id),
    paid_operator_id   INTEGER REFERENCES operators(id),
    paid_at            TEXT,
    completed_at       TEXT,
    completed_by       TEXT
);
INSERT INTO payout_requests (id, account_id, shop_id, request_code, amount_cents, charge_cents, net_cents,
                             receipt_salt, receipt_hash, receipt_iterations, state, wrong_codes,
                             looked_up_session, forced_reason, created_at, paid_terminal_id,
                             paid_session_id, paid_operator_id, paid_at)
    SELECT id, account_id, shop_id, request_code, amount_cents, charge_cents, net_cents, receipt_salt,
           receipt_hash, receipt_iterations, state, wrong_codes, looked_up_session, forced_reason,
           created_at, paid_terminal_id, paid_session_id, paid_operator_id, paid_at
    FROM payout_requests_copy;
DROP TABLE payout_requests_copy;
CREATE UNIQUE INDEX payout_requests_open_code ON payout_requests(request_code) WHERE state IN ('open', 'locked');
CREATE INDEX payout_requests_shop_paid ON payout_requests(shop_id, paid_at);
CREATE INDEX payout_requests_account ON payout_requests(account_id);
-- Rebuilding the table dropped the lookup by code of every state, which payouts of old requests need.
CREATE INDEX payout_requests_code ON payout_requests(request_code, shop_id);
-- The traders' page lists the requests waiting for the administration.
CREATE INDEX payout_requests_state ON payout_requests(state);

-- Every decision of a trader on a payout request: who, when, what, and the state it found.
CREATE TABLE payout_request_actions (
    id                INTEGER PRIMARY KEY,
    payout_request_id INTEGER NOT NULL REFERENCES payout_requests(id),
    trader            TEXT NOT NULL,
    action            TEXT NOT NULL CHECK (action IN ('pay', 'unlock', 'cancel')),
    state_before      TEXT NOT NULL,
    at                TEXT NOT NULL
);
CREATE INDEX payout_request_actions_request ON payout_request_actions(payout_request_id);
