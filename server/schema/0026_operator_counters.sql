-- The counters an operator may log on at. operators.terminal_id stays the operator's home counter: the
-- one a logon without a counter of its own uses, and always one of these rows.
CREATE TABLE operator_counters (
    operator_id INTEGER NOT NULL REFERENCES operators(id),
    terminal_id INTEGER NOT NULL REFERENCES terminals(id),
    PRIMARY KEY (operator_id, terminal_id)
);

INSERT INTO operator_counters (operator_id, terminal_id) SELECT id, terminal_id FROM operators;
