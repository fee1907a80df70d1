-- The coupon, as 0005_coupon.sql: PostgreSQL sets a new event's own fixture id in a row trigger
-- before the insert, where SQLite updates the row after it.

-- kind 1: match fixtures with home/draw/away offers; kind 2: winner events (outrights) with
-- competitors.
ALTER TABLE fixture_sets ADD COLUMN kind BIGINT NOT NULL DEFAULT 1;

-- The offer types a fixture can carry. "X" is the plain home/draw/away offer of a match.
CREATE TABLE offer_types (
    code       TEXT PRIMARY KEY,
    name       TEXT NOT NULL,
    short_name TEXT NOT NULL,
    sort_order BIGINT NOT NULL
);
INSERT INTO offer_types (code, name, short_name, sort_order) VALUES
    ('X', 'Match result', '1X2', 1),
    ('DC', 'Double chance', 'DC', 2),
    ('OU', 'Over/under 2.5 goals', 'O/U', 3),
    ('HC', 'Handicap', 'HC', 4),
    ('BTS', 'Both teams to score', 'BTS', 5),
    ('WIN', 'Outright winner', 'WIN', 9);

-- An event is one offer on one fixture. The fixture is known by the id of its match-result event,
-- so that event's fixture_id is its own id; a row inserted without one gets exactly that.
ALTER TABLE events ADD COLUMN fixture_id BIGINT REFERENCES events(id);
ALTER TABLE events ADD COLUMN offer_code TEXT NOT NULL DEFAULT 'X';
UPDATE events SET fixture_id = id WHERE fixture_id IS NULL;
CREATE FUNCTION events_own_fixture() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.fixture_id := COALESCE(NEW.fixture_id, NEW.id);
    RETURN NEW;
END
$$;
CREATE TRIGGER events_own_fixture BEFORE INSERT ON events FOR EACH ROW EXECUTE FUNCTION events_own_fixture();
CREATE INDEX events_fixture ON events(fixture_id);

-- A second outcome text, shown beside the outcome in the list of a fixture's other offers; empty for
-- the match result, whose outcomes are named by the sides.
-- Correct-score and half-full lines are outcomes of the match-result event with bet type 3 or 5 and
-- outcome code 0, since a bet on them names the match's event; a competitor's outcome code is its own
-- id, as the terminal sends it.
ALTER TABLE outcomes ADD COLUMN sel_text TEXT NOT NULL DEFAULT '';
