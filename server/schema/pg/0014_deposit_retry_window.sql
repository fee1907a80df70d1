-- As 0012_deposit_retry_window.sql: PostgreSQL changes the table's unique key in place.
ALTER TABLE deposits ADD COLUMN rnd_use BIGINT NOT NULL DEFAULT 0;
ALTER TABLE deposits DROP CONSTRAINT deposits_terminal_id_rnd_key;
ALTER TABLE deposits ADD CONSTRAINT deposits_terminal_id_rnd_use_key UNIQUE (terminal_id, rnd, rnd_use);
