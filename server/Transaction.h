#pragma once

namespace kalvo_server {

class TDatabase;

// A write transaction taken at its start (BEGIN IMMEDIATE), so two requests never interleave their
// writes; rolled back unless committed, so a failing request leaves nothing half written.
class TTransaction {
public:
    explicit TTransaction(TDatabase& db);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    void Commit();

private:
    TDatabase& FDb;
    bool FOpen = true;
};

} // namespace kalvo_server
