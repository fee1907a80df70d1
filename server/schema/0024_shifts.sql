-- Shifts and the cash drawer: a counter's drawer from the float counted in to the cash counted out.
-- Every movement of cash at a counter with an open shift is a row of drawer_movements, written in the
-- transaction that moved the money, so what the drawer should hold is one indexed sum per shift.

-- What the shop decides: how long after placing its counter may cancel a bet, and above which
-- difference between counted and expected cash the operator must say why.
ALTER TABLE shops ADD COLUMN cancel_minutes INTEGER NOT NULL DEFAULT 5;
ALTER TABLE shops ADD COLUMN drawer_comment_cents BIGINT NOT NULL DEFAULT 500;

-- The notes and coins of a currency, for counting a drawer by denomination.
CREATE TABLE currency_denominations (
    currency TEXT NOT NULL,
    cents    BIGINT NOT NULL CHECK (cents > 0),
    PRIMARY KEY (currency, cents)
);
INSERT INTO currency_denominations (currency, cents) VALUES
    ('EUR', 50000), ('EUR', 20000), ('EUR', 10000), ('EUR', 5000), ('EUR', 2000), ('EUR', 1000),
    ('EUR', 500), ('EUR', 200), ('EUR', 100), ('EUR', 50), ('EUR', 20), ('EUR', 10), ('EUR', 5),
    ('EUR', 2), ('EUR', 1),
    ('GBP', 5000), ('GBP', 2000), ('GBP', 1000), ('GBP', 500), ('GBP', 200), ('GBP', 100), ('GBP', 50),
    ('GBP', 20), ('GBP', 10), ('GBP', 5), ('GBP', 2), ('GBP', 1);

-- A counter has at most one open shift. The RND of the opening and of the closing names the request,
-- so one sent again is answered with its first reply.
CREATE TABLE shifts (
    id               INTEGER PRIMARY KEY,
    terminal_id      INTEGER NOT NULL REFERENCES terminals(id),
    shop_id          INTEGER NOT NULL REFERENCES shops(id),
    opened_by        INTEGER NOT NULL REFERENCES operators(id),
    opened_at        TEXT NOT NULL,
    open_rnd         BIGINT NOT NULL,
    float_cents      BIGINT NOT NULL CHECK (float_cents >= 0),
    open_reply       TEXT NOT NULL DEFAULT '',
    closed_by        INTEGER REFERENCES operators(id),
    closed_at        TEXT,
    close_rnd        BIGINT,
    expected_cents   BIGINT,
    counted_cents    BIGINT,
    difference_cents BIGINT,
    comment          TEXT,
    close_reply      TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX shifts_open_terminal ON shifts(terminal_id) WHERE closed_at IS NULL;
CREATE INDEX shifts_terminal ON shifts(terminal_id, id);
CREATE INDEX shifts_shop_day ON shifts(shop_id, opened_at);

-- kind: stake, win payout, deposit, account payout, cancellation, cash in, cash out. amount_cents is
-- signed as the cash goes: into the drawer positive, out of it negative. rnd and reason only for the
-- operator's own cash in and cash out.
CREATE TABLE drawer_movements (
    id           INTEGER PRIMARY KEY,
    shift_id     INTEGER NOT NULL REFERENCES shifts(id),
    kind         TEXT NOT NULL,
    reference_id BIGINT NOT NULL,
    amount_cents BIGINT NOT NULL,
    operator_id  INTEGER REFERENCES operators(id),
    at           TEXT NOT NULL,
    rnd          BIGINT,
    reason       TEXT NOT NULL DEFAULT '',
    reply        TEXT NOT NULL DEFAULT ''
);
CREATE INDEX drawer_movements_shift ON drawer_movements(shift_id, kind, reference_id);
CREATE UNIQUE INDEX drawer_movements_rnd ON drawer_movements(shift_id, rnd) WHERE rnd IS NOT NULL;

-- Counters that had the terminal before these tasks keep them off until the shop switches them on:
-- 13 shift and drawer, 14 bet check, 15 cancel, 16 reprint, 17 receipt scanner.
INSERT INTO terminal_features (terminal_id, feature_id, value) SELECT id, 13, 1 FROM terminals;
INSERT INTO terminal_features (terminal_id, feature_id, value) SELECT id, 14, 1 FROM terminals;
INSERT INTO terminal_features (terminal_id, feature_id, value) SELECT id, 15, 1 FROM terminals;
INSERT INTO terminal_features (terminal_id, feature_id, value) SELECT id, 16, 1 FROM terminals;
INSERT INTO terminal_features (terminal_id, feature_id, value) SELECT id, 17, 1 FROM terminals;
