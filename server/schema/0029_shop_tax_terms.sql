-- The taxes a shop's jurisdiction charges: what a counter added to the shop starts with and what a change
-- of the shop's terms sets on all of its counters. A counter keeps its own columns, sent as TOTAX and
-- used for placing, so one counter may still be set apart. Existing shops take their first counter's.
ALTER TABLE shops ADD COLUMN stake_tax INTEGER NOT NULL DEFAULT 0;
ALTER TABLE shops ADD COLUMN win_tax_percent INTEGER NOT NULL DEFAULT 10;
ALTER TABLE shops ADD COLUMN win_tax_threshold_cents BIGINT NOT NULL DEFAULT 100000;
UPDATE shops SET
    stake_tax = COALESCE((SELECT t.stake_tax FROM terminals t WHERE t.shop_id = shops.id ORDER BY t.id LIMIT 1),
                         stake_tax),
    win_tax_percent = COALESCE((SELECT t.win_tax_percent FROM terminals t WHERE t.shop_id = shops.id
                                ORDER BY t.id LIMIT 1), win_tax_percent),
    win_tax_threshold_cents = COALESCE((SELECT t.win_tax_threshold_cents FROM terminals t
                                        WHERE t.shop_id = shops.id ORDER BY t.id LIMIT 1),
                                       win_tax_threshold_cents);
