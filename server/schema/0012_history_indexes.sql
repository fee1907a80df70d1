-- Indexes that keep each lookup as cheap after a year of trading as on the first day: every query
-- of a request reaches its rows through one of them instead of walking a table or a counter's
-- whole history.

-- The next receipt number of a counter is the last one plus one: one step down this index.
-- Looking a receipt up by its counter and number is one step as well.
CREATE INDEX bets_terminal_receipt ON bets(terminal_id, receipt_number);

-- The codes a counter has loaded, and the order of its last load.
CREATE INDEX prebet_loads_terminal ON prebet_loads(terminal_id, load_order);

-- A day's paid wins per counter, for the shop report.
CREATE INDEX bet_payouts_terminal_time ON bet_payouts(terminal_id, paid_at);

-- A payout request code comes round again once its request is done; the lookup finds the code's
-- requests of the shop, not all requests the shop ever had.
CREATE INDEX payout_requests_code ON payout_requests(request_code, shop_id);

-- Only unplaced computer generated coupons expire; the placed ones stay with their bets forever.
DROP INDEX generated_coupons_expiry;
CREATE INDEX generated_coupons_unplaced ON generated_coupons(expires_at) WHERE bet_id IS NULL;

-- Matches to settle, matches still open for betting, and the event number typed at the counter:
-- past matches pile up behind all three.
CREATE INDEX events_unsettled ON events(kickoff) WHERE status <> 'settled';
CREATE INDEX events_open ON events(kickoff) WHERE status = 'open';
CREATE INDEX events_code ON events(event_code);

-- Expired client web sessions are cleared at each sign-in.
CREATE INDEX client_web_sessions_expiry ON client_web_sessions(expires_at);
-- Expired pre-bet codes are purged whenever a code is made.
CREATE INDEX prebet_codes_expiry ON prebet_codes(expires_at);
