-- Client accounts: cash paid in at a counter, payouts the client asks for on the web area and collects
-- at a counter with a request code and a receipt code. Amounts are whole cents; times are UTC text
-- passed in by the server, never taken from the database's own clock.

-- The counter names an account by its user name ("Account" on the deposit form, typed in capitals),
-- so the name is unique without regard to case: username_key holds it in capitals.
CREATE TABLE client_accounts (
    id                 INTEGER PRIMARY KEY,
    username           TEXT NOT NULL,
    username_key       TEXT NOT NULL UNIQUE,
    phone              TEXT UNIQUE,          -- international digits without "+": "46701234567"
    email              TEXT,
    email_key          TEXT UNIQUE,          -- lower case
    secret_salt        BLOB NOT NULL,
    secret_hash        BLOB NOT NULL,
    secret_iterations  INTEGER NOT NULL,
    first_secret       INTEGER NOT NULL DEFAULT 1, -- 1 until the client chose a secret of their own
    balance_cents      BIGINT NOT NULL DEFAULT 0 CHECK (balance_cents >= 0),
    shop_id            INTEGER NOT NULL REFERENCES shops(id),
    opened_terminal_id INTEGER REFERENCES terminals(id),
    opened_at          TEXT NOT NULL,
    failed_logins      INTEGER NOT NULL DEFAULT 0,
    locked_until       TEXT
);

-- One row per deposit; a terminal's RND names one deposit, so a deposit sent again is recognised.
CREATE TABLE deposits (
    id           INTEGER PRIMARY KEY,
    account_id   INTEGER NOT NULL REFERENCES client_accounts(id),
    terminal_id  INTEGER NOT NULL REFERENCES terminals(id),
    session_id   INTEGER NOT NULL REFERENCES sessions(id),
    operator_id  INTEGER NOT NULL REFERENCES operators(id),
    shop_id      INTEGER NOT NULL REFERENCES shops(id),
    rnd          BIGINT NOT NULL,
    amount_cents BIGINT NOT NULL CHECK (amount_cents > 0),
    created_at   TEXT NOT NULL,
    reply        TEXT NOT NULL DEFAULT '',
    UNIQUE (terminal_id, rnd)
);
CREATE INDEX deposits_shop_time ON deposits(shop_id, created_at);
CREATE INDEX deposits_account ON deposits(account_id);

-- A payout the client asked for. Its amount left the balance when it was asked for, so it can neither
-- be asked twice nor take the balance below zero. state: open, locked (too many wrong receipt codes),
-- paid, forced (paid without the receipt code, waiting for the administration).
CREATE TABLE payout_requests (
    id                 INTEGER PRIMARY KEY,
    account_id         INTEGER NOT NULL REFERENCES client_accounts(id),
    shop_id            INTEGER NOT NULL REFERENCES shops(id),
    request_code       TEXT NOT NULL,
    amount_cents       BIGINT NOT NULL CHECK (amount_cents > 0),
    charge_cents       BIGINT NOT NULL CHECK (charge_cents >= 0),
    net_cents          BIGINT NOT NULL CHECK (net_cents > 0),
    receipt_salt       BLOB,                 -- no receipt code without a phone to send it to
    receipt_hash       BLOB,
    receipt_iterations INTEGER NOT NULL DEFAULT 0,
    state              TEXT NOT NULL DEFAULT 'open' CHECK (state IN ('open', 'locked', 'paid', 'forced')),
    wrong_codes        INTEGER NOT NULL DEFAULT 0,
    -- The session that last typed the request code: only it may pay, so the request number alone,
    -- which counts up, never stands in for the code.
    looked_up_session  INTEGER REFERENCES sessions(id),
    forced_reason      TEXT,
    created_at         TEXT NOT NULL,
    paid_terminal_id   INTEGER REFERENCES terminals(id),
    paid_session_id    INTEGER REFERENCES sessions(id),
    paid_operator_id   INTEGER REFERENCES operators(id),
    paid_at            TEXT
);
-- A request code names one request while it can still be collected.
CREATE UNIQUE INDEX payout_requests_open_code ON payout_requests(request_code) WHERE state IN ('open', 'locked');
CREATE INDEX payout_requests_shop_paid ON payout_requests(shop_id, paid_at);
CREATE INDEX payout_requests_account ON payout_requests(account_id);

-- Request codes a counter typed that named no request: a counter that keeps guessing is stopped.
CREATE TABLE payout_code_misses (
    id          INTEGER PRIMARY KEY,
    terminal_id INTEGER NOT NULL REFERENCES terminals(id),
    at          TEXT NOT NULL
);
CREATE INDEX payout_code_misses_terminal ON payout_code_misses(terminal_id, at);

-- Messages to clients: the first secret of a new account and the receipt code of a payout. A message
-- handed to the gateway program loses its text here; without a gateway it waits on the traders' page.
CREATE TABLE client_messages (
    id         INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES client_accounts(id),
    channel    TEXT NOT NULL CHECK (channel IN ('sms', 'email')),
    address    TEXT NOT NULL,
    message    TEXT NOT NULL,
    created_at TEXT NOT NULL,
    state      TEXT NOT NULL DEFAULT 'queued',
    handed_at  TEXT
);

-- Forced payouts for the administration to complete, with the counter's reason.
CREATE TABLE admin_notifications (
    id                INTEGER PRIMARY KEY,
    payout_request_id INTEGER NOT NULL REFERENCES payout_requests(id),
    terminal_id       INTEGER NOT NULL REFERENCES terminals(id),
    message           TEXT NOT NULL,
    created_at        TEXT NOT NULL,
    done_at           TEXT
);

-- The client's web area: a session is known by the hash of its cookie, never by the cookie itself.
CREATE TABLE client_web_sessions (
    token_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES client_accounts(id),
    form_token TEXT NOT NULL,
    expires_at TEXT NOT NULL
);

-- Rows that name an account are exactly the changes of its balance; their sum is the balance.
ALTER TABLE money_audit ADD COLUMN account_id INTEGER REFERENCES client_accounts(id);
CREATE INDEX money_audit_account ON money_audit(account_id);
