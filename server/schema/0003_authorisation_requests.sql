-- A -3516 / -3522 refusal only offers authorisation (status 1): the request opens (2) when the terminal
-- asks for it, and the auto rule's delay counts from then. Placing needs an accepting status that the
-- terminal has been answered with, so shown_status keeps the last status sent to it.
ALTER TABLE authorisations ADD COLUMN requested_at TEXT;
ALTER TABLE authorisations ADD COLUMN shown_status INTEGER NOT NULL DEFAULT 0;
CREATE INDEX authorisations_unanswered ON authorisations(status) WHERE status IN (1, 2, 3);
UPDATE authorisations SET requested_at = created_at WHERE status IN (2, 3);
