-- The accumulator bonus a shop pays: one percent per selection from bonus_from_selections selections
-- on, at most bonus_max_percent. A bet keeps the terms it was sold on (bets.bonus_*), so a change here
-- reaches only bets placed after it.
ALTER TABLE shops ADD COLUMN bonus_from_selections INTEGER NOT NULL DEFAULT 3;
ALTER TABLE shops ADD COLUMN bonus_max_percent INTEGER NOT NULL DEFAULT 10;
