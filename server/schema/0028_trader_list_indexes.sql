-- A trader of a few shops reads the newest messages of their own counters and clients; without these
-- the newest-first lists would walk back through every other shop's years of rows to find them.
CREATE INDEX sms_outbox_terminal ON sms_outbox(terminal_id, id);
CREATE INDEX admin_notifications_terminal ON admin_notifications(terminal_id, id);
CREATE INDEX client_messages_account ON client_messages(account_id, id);
