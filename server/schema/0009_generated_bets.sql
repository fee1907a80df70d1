-- Computer generated bets: the stakes and wins a shop offers for them (amounts in cents, comma
-- separated, in the order the terminal lists them) and the coupons generated for a terminal, kept
-- until they expire or are placed.
ALTER TABLE shops ADD COLUMN cgb_stakes TEXT NOT NULL DEFAULT '200,500,1000,2000,5000';
ALTER TABLE shops ADD COLUMN cgb_wins TEXT NOT NULL DEFAULT '2000,5000,10000,20000,50000,100000';

CREATE TABLE generated_coupons (
    id          INTEGER PRIMARY KEY,
    terminal_id INTEGER NOT NULL REFERENCES terminals(id),
    stake_cents INTEGER NOT NULL,
    win_cents   INTEGER NOT NULL,
    created_at  TEXT NOT NULL,
    expires_at  TEXT NOT NULL,              -- UTC; an unplaced coupon is refused from then on
    bet_id      INTEGER REFERENCES bets(id) -- set once placed: the coupon places no second bet
);
CREATE INDEX generated_coupons_expiry ON generated_coupons(expires_at);

-- The selections exactly as generated, with the price each was generated at.
CREATE TABLE generated_selections (
    coupon_id    INTEGER NOT NULL REFERENCES generated_coupons(id),
    position     INTEGER NOT NULL,
    event_id     INTEGER NOT NULL REFERENCES events(id),
    outcome_id   INTEGER NOT NULL REFERENCES outcomes(id),
    outcome_code INTEGER NOT NULL,
    price        INTEGER NOT NULL,
    PRIMARY KEY (coupon_id, position)
);
