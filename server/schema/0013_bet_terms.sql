-- The tax and bonus terms a bet was sold on. A bet settled later (a void selection makes it pay by
-- the rest) follows these, not whatever its counter charges by then. Rates in basis points.
ALTER TABLE bets ADD COLUMN stake_tax_bp INTEGER NOT NULL DEFAULT 0;
ALTER TABLE bets ADD COLUMN win_tax_bp INTEGER NOT NULL DEFAULT 0;
ALTER TABLE bets ADD COLUMN win_tax_threshold_cents INTEGER NOT NULL DEFAULT 0;
ALTER TABLE bets ADD COLUMN bonus_from_selections INTEGER NOT NULL DEFAULT 3;
ALTER TABLE bets ADD COLUMN bonus_max_percent INTEGER NOT NULL DEFAULT 10;

-- Bets placed before kept no terms; their counter's present ones are the nearest there are.
UPDATE bets SET
    stake_tax_bp = (SELECT t.stake_tax * 100 FROM terminals t WHERE t.id = bets.terminal_id),
    win_tax_bp = (SELECT t.win_tax_percent * 100 FROM terminals t WHERE t.id = bets.terminal_id),
    win_tax_threshold_cents =
        (SELECT t.win_tax_threshold_cents FROM terminals t WHERE t.id = bets.terminal_id);
