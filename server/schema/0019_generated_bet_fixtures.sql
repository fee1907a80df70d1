-- A computer generated bet draws from the open matches of the match sets that kick off later: the
-- offer code and the kick-off lead to them among the open events, so the query never walks the
-- events of past weeks.
CREATE INDEX events_open_offer ON events(offer_code, kickoff) WHERE status = 'open';
