#include "Transaction.h"

#include "Database.h"

namespace kalvo_server {

TTransaction::TTransaction(TDatabase& db) : FDb(db) {
    FDb.Execute("BEGIN IMMEDIATE");
}

TTransaction::~TTransaction() {
    if (!FOpen)
        return;
    try {
        FDb.Execute("ROLLBACK");
    } catch (...) {
        // The connection already rolled back on its own (e.g. after a failed commit).
    }
}

void TTransaction::Commit() {
    FDb.Execute("COMMIT");
    FOpen = false;
}

} // namespace kalvo_server
