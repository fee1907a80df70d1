#include "storage/CommitGroup.h"

#include "storage/Database.h"
#include "storage/Transaction.h"

namespace kalvo_server {

void TCommitGroup::Run(TDatabase& db, const TWrite& write) {
    // PostgreSQL takes writers side by side and groups their commits itself. Our group would run
    // every statement of every write one after the other on one connection, each a round trip to
    // wait for: there the requests are faster each in a transaction of its own.
    if (db.IsPostgres()) {
        TTransaction transaction(db);
        if (write(db))
            transaction.Commit();
        return;
    }
    TWaiter me;
    me.Write = &write;
    std::unique_lock guard(FLock);
    FQueue.push_back(&me);
    // Either a running group takes this write along next time, or this request runs the group.
    while (FRunning && !me.Done)
        me.Woken.wait(guard);
    if (!me.Done) {
        FRunning = true;
        std::vector<TWaiter*> group;
        group.swap(FQueue);
        guard.unlock();
        RunGroup(db, group);
        guard.lock();
        FRunning = false;
        for (TWaiter* waiter : group) {
            waiter->Done = true;
            if (waiter != &me)
                waiter->Woken.notify_one();
        }
        // The writes that queued meanwhile go with the first of them; it runs them on its connection.
        if (!FQueue.empty())
            FQueue.front()->Woken.notify_one();
    }
    guard.unlock();
    if (me.Error)
        std::rethrow_exception(me.Error);
}

std::size_t TCommitGroup::Waiting() {
    const std::lock_guard guard(FLock);
    return FRunning ? FQueue.size() : 0;
}

void TCommitGroup::RunGroup(TDatabase& db, const std::vector<TWaiter*>& group) {
    const auto failAll = [&group](const std::exception_ptr& error) {
        for (TWaiter* waiter : group)
            if (!waiter->Error)
                waiter->Error = error;
    };
    try {
        TTransaction transaction(db);
        for (TWaiter* waiter : group) {
            db.Execute("SAVEPOINT one_write");
            bool keep = false;
            try {
                keep = (*waiter->Write)(db);
            } catch (...) {
                waiter->Error = std::current_exception();
            }
            if (!keep) {
                // A statement left on a row by the failed write would keep its writes from being undone.
                db.ResetStatements();
                db.Execute("ROLLBACK TO one_write");
            }
            db.Execute("RELEASE one_write");
        }
        transaction.Commit();
    } catch (...) {
        // Not begun, or not committed: whatever the writes did is gone with the transaction.
        failAll(std::current_exception());
    }
}

} // namespace kalvo_server
