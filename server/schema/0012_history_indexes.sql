-- Indexes that keep each lookup as cheap after a year of trading as on the first day: every query
-- of a request reaches its rows through one of them instead of walking a table or a counter's
-- whole history.

-- The next receipt number of a counter is the last one plus one: one step down this index.
-- Looking a receipt up by its counter and number is one step as well.
CREATE INDEX bets_terminal_receipt ON bets(terminal_id, receipt_number);

-- The codes a counter has loaded, and the order of its last load.
CREATE INDEX prebet_loads_terminal ON prebet_loads(terminal_id, load_order);
