#include "admin/OperatorAdmin.h"

#include "admin/AdminArgs.h"
#include "admin/AdminAudit.h"
#include "admin/AdminContext.h"
#include "admin/AdminError.h"
#include "admin/RecordVerbs.h"
#include "admin/CounterAdmin.h"
#include "admin/PersonAdmin.h"
#include "base/Clock.h"
#include "storage/Database.h"

#include <optional>

namespace kalvo_server {

namespace {

void Add(TAdminContext& context, TAdminArgs& args) {
    TPersonAdmin people(context, "operators", "operator");
    const std::string name = people.CheckedName(args.Record("operator's user name"));
    const auto counter = args.Take("--counter");
    args.Done();
    if (!counter)
        throw TAdminError(TAdminExit::Usage, "A new operator wants --counter.");
    // Checked before the password is asked for, so a mistake costs no typing; checked again in the
    // transaction, which is not held open while the password is typed.
    people.ExpectFree(name);
    TCounterAdmin::Find(context, *counter, true);
    const TPasswordHash hash = people.NewPassword(name);
    context.Db.InTransaction([&] {
        people.ExpectFree(name);
        const std::int64_t terminal = TCounterAdmin::Find(context, *counter, true);
        context.Db
            .Query("INSERT INTO operators (username, password_salt, password_hash, password_iterations,"
                   " terminal_id) VALUES (?1, ?2, ?3, ?4, ?5)")
            .Bind(1, name)
            .BindBlob(2, hash.Salt)
            .BindBlob(3, hash.Hash)
            .Bind(4, hash.Iterations)
            .Bind(5, terminal)
            .Run();
        TAdminAudit::Record(context.Db, context.Actor, "operator add", "operator " + name,
                            "counter=" + std::to_string(terminal) + ", password set");
        context.Out << "operator " << name << " added at counter " << terminal << '\n';
    });
}

void Change(TAdminContext& context, TAdminArgs& args) {
    TPersonAdmin people(context, "operators", "operator");
    const std::string name = args.Record("operator's user name");
    const auto counter = args.Take("--counter");
    const bool password = args.TakeSwitch("--password");
    args.Done();
    if (!counter && !password)
        throw TAdminError(TAdminExit::Usage, "Say what to change: --counter N or --password.");
    people.Find(name);
    if (counter)
        TCounterAdmin::Find(context, *counter, true);
    const std::optional<TPasswordHash> hash =
        password ? std::optional<TPasswordHash>(people.NewPassword(name)) : std::nullopt;
    context.Db.InTransaction([&] {
        const std::int64_t id = people.Find(name);
        std::string detail;
        if (counter) {
            const std::int64_t terminal = TCounterAdmin::Find(context, *counter, true);
            context.Db.Query("UPDATE operators SET terminal_id = ?2 WHERE id = ?1")
                .Bind(1, id)
                .Bind(2, terminal)
                .Run();
            detail = "counter=" + std::to_string(terminal);
        }
        if (hash) {
            people.SetPassword(id, *hash);
            detail += std::string(detail.empty() ? "" : ", ") + "password set";
        }
        TAdminAudit::Record(context.Db, context.Actor, "operator change", "operator " + name, detail);
        context.Out << "operator " << name << " changed\n";
    });
}

// A retired operator logs on no more, and a session still open ends now.
void Retire(TAdminContext& context, TAdminArgs& args) {
    TPersonAdmin people(context, "operators", "operator");
    const std::string name = args.Record("operator's user name");
    args.Done();
    context.Db.InTransaction([&] {
        const std::int64_t id = people.Find(name);
        people.MarkRetired(id);
        context.Db
            .Query("UPDATE sessions SET ended_at = ?2, end_reason = 'retired' WHERE operator_id = ?1"
                   " AND ended_at IS NULL")
            .Bind(1, id)
            .Bind(2, TClock::Now())
            .Run();
        TAdminAudit::Record(context.Db, context.Actor, "operator retire", "operator " + name, "");
        context.Out << "operator " << name << " retired\n";
    });
}

void List(TAdminContext& context, TAdminArgs& args) {
    const bool all = args.TakeSwitch("--all");
    args.Done();
    TStatement& q = context.Db.Query(
        "SELECT o.username, o.terminal_id, t.shop_id, COALESCE(o.last_login, ''), COALESCE(o.retired_at, '')"
        " FROM operators o JOIN terminals t ON t.id = o.terminal_id"
        " WHERE ?1 = 1 OR o.retired_at IS NULL ORDER BY o.id");
    q.Bind(1, all ? 1 : 0);
    context.Out << "user\tcounter\tshop\tlast logon\tretired\n";
    while (q.Step())
        context.Out << q.Text(0) << '\t' << q.Int(1) << '\t' << q.Int(2) << '\t' << q.Text(3) << '\t'
                    << q.Text(4) << '\n';
}

} // namespace

void TOperatorAdmin::Run(TAdminContext& context, const std::string& verb, TAdminArgs& args) {
    TRecordVerbs{&Add, &List, &Change, &Retire}.Run(context, verb, args, "operator");
}

} // namespace kalvo_server
