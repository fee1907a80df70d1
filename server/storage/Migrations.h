#pragma once

namespace kalvo_server {

class TDatabase;

// Brings a database up to the newest schema: every compiled-in "schema/NNNN_*.sql" whose number is
// above the database's user_version runs in its own transaction, in number order. On PostgreSQL a
// script runs with its column types translated (SqlText::PostgresDdl), or as "schema/pg/NNNN_*.sql"
// where the script has such a form of its own.
class TMigrations {
public:
    // Returns the schema version the database has afterwards.
    static int Apply(TDatabase& db);
    static int Newest();
};

} // namespace kalvo_server
