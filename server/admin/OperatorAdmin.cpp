/*
 * Keeps operators: their user name and password hash in operators, their home counter in
 * operators.terminal_id and every counter they may use in operator_counters. Add and Change check
 * names and counters, ask for a password outside the transaction, then check again and write
 * inside it. WriteCounters replaces the counter set and ends open sessions at counters no longer
 * in it, and Retire ends all open sessions. Every change adds an audit row in the same
 * transaction.
 */
#include "admin/OperatorAdmin.h"

#include "admin/AdminArgs.h"
#include "admin/AdminAudit.h"
#include "admin/AdminContext.h"
#include "admin/AdminError.h"
#include "admin/CounterAdmin.h"
#include "admin/PersonAdmin.h"
#include "admin/RecordVerbs.h"
#include "base/Clock.h"
#include "storage/Database.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kalvo_server {

namespace {

// The counters as typed: "--counter 3 --counter 4" or "--counters 3,4". The first is the home counter.
std::vector<std::string> CounterWords(TAdminArgs& args) {
    // Repeated --counter values are collected first; --counters is then split on commas, so "3,4"
    // gives the words 3 and 4: the first pass finds the comma at 1, the second finds none so min
    // stops at the end, and from then exceeds the size.
    std::vector<std::string> words = args.TakeAll("--counter");
    if (const auto list = args.Take("--counters")) {
        if (!words.empty())
            throw TAdminError(TAdminExit::Usage,
                              "Name the counters with --counter or with --counters, not both.");
        size_t from = 0;
        while (from <= list->size()) {
            const size_t comma = std::min(list->find(',', from), list->size());
            words.push_back(list->substr(from, comma - from));
            from = comma + 1;
        }
    }
    return words;
}

// Every counter named must be there and not retired; a counter named twice counts once.
std::vector<std::int64_t> FindCounters(TAdminContext& context, const std::vector<std::string>& words) {
    // The first occurrence keeps its place, so the home counter stays first: words 4,3,4 give
    // {4,3}. Each lookup throws for a missing or retired counter, so a non-empty word list never
    // gives an empty result.
    std::vector<std::int64_t> counters;
    for (const std::string& word : words) {
        const std::int64_t counter = TCounterAdmin::Find(context, word, true);
        if (std::find(counters.begin(), counters.end(), counter) == counters.end())
            counters.push_back(counter);
    }
    return counters;
}

// The first counter becomes the home one, the one a logon that names no counter uses.
std::string WriteCounters(TDatabase& db, std::int64_t operatorId, const std::vector<std::int64_t>& counters) {
    // counters must not be empty, since front() is the new home counter; callers only call this
    // with at least one counter word.
    db.Query("UPDATE operators SET terminal_id = ?2 WHERE id = ?1")
        .Bind(1, operatorId)
        .Bind(2, counters.front())
        .Run();
    // The whole set is replaced: old rows are deleted and each counter is inserted again, home
    // included.
    db.Query("DELETE FROM operator_counters WHERE operator_id = ?1").Bind(1, operatorId).Run();
    std::string text;
    for (const std::int64_t counter : counters) {
        db.Query("INSERT INTO operator_counters (operator_id, terminal_id) VALUES (?1, ?2)")
            .Bind(1, operatorId)
            .Bind(2, counter)
            .Run();
        text += (text.empty() ? "" : ",") + std::to_string(counter);
    }
    // A session at a counter the operator may no longer use ends now.
    db.Query("UPDATE sessions SET ended_at = ?2, end_reason = 'counter withdrawn' WHERE operator_id = ?1"
             " AND ended_at IS NULL AND terminal_id NOT IN (SELECT terminal_id FROM operator_counters"
             " WHERE operator_id = ?1)")
        .Bind(1, operatorId)
        .Bind(2, TClock::Now())
        .Run();
    // For {4,3} this returns "counters=4,3", used as the audit detail and, after the '=', in Add's
    // output.
    return "counters=" + text;
}

// Reads the id of the row Add has just inserted, for the counter tables.
std::int64_t OperatorId(TDatabase& db, const std::string& name) {
    TStatement& q = db.Query("SELECT id FROM operators WHERE username = ?1");
    q.Bind(1, name);
    q.Step();
    const std::int64_t id = q.Int(0);
    q.Reset();
    return id;
}

void Add(TAdminContext& context, TAdminArgs& args) {
    TPersonAdmin people(context, "operators", "operator");
    // Only a new name goes through CheckedName; Change and Retire pass the name straight to Find.
    const std::string name = people.CheckedName(args.Record("operator's user name"));
    const std::vector<std::string> counterWords = CounterWords(args);
    args.Done();
    if (counterWords.empty())
        throw TAdminError(TAdminExit::Usage, "A new operator wants --counter (once for each counter).");
    // Checked before the password is asked for, so a mistake costs no typing; checked again in the
    // transaction, which is not held open while the password is typed.
    people.ExpectFree(name);
    FindCounters(context, counterWords);
    const TPasswordHash hash = people.NewPassword(name);
    context.Db.InTransaction([&] {
        people.ExpectFree(name);
        const std::vector<std::int64_t> counters = FindCounters(context, counterWords);
        // The home counter is set in this insert and again by WriteCounters, which also fills
        // operator_counters.
        context.Db
            .Query("INSERT INTO operators (username, password_salt, password_hash, password_iterations,"
                   " terminal_id) VALUES (?1, ?2, ?3, ?4, ?5)")
            .Bind(1, name)
            .BindBlob(2, hash.Salt)
            .BindBlob(3, hash.Hash)
            .Bind(4, hash.Iterations)
            .Bind(5, counters.front())
            .Run();
        const std::string detail = WriteCounters(context.Db, OperatorId(context.Db, name), counters);
        TAdminAudit::Record(context.Db, context.Actor, "operator add", "operator " + name,
                            detail + ", password set");
        // With one counter the line reads "at counter 4", with more "at counters 4,3".
        context.Out << "operator " << name << " added at counter" << (counters.size() > 1 ? "s " : " ")
                    << detail.substr(detail.find('=') + 1) << '\n';
    });
}

void Change(TAdminContext& context, TAdminArgs& args) {
    TPersonAdmin people(context, "operators", "operator");
    const std::string name = args.Record("operator's user name");
    const std::vector<std::string> counterWords = CounterWords(args);
    const bool password = args.TakeSwitch("--password");
    args.Done();
    if (counterWords.empty() && !password)
        throw TAdminError(TAdminExit::Usage,
                          "Say what to change: --counters LIST (home first) or --password.");
    // Both the operator and the counters are checked before the password prompt and again inside
    // the transaction, as in Add.
    people.Find(name);
    FindCounters(context, counterWords);
    const std::optional<TPasswordHash> hash =
        password ? std::optional<TPasswordHash>(people.NewPassword(name)) : std::nullopt;
    context.Db.InTransaction([&] {
        const std::int64_t id = people.Find(name);
        std::string detail;
        if (!counterWords.empty())
            detail = WriteCounters(context.Db, id, FindCounters(context, counterWords));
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

// Counters home first, then in number order; the shop is the home counter's.
void List(TAdminContext& context, TAdminArgs& args) {
    const bool all = args.TakeSwitch("--all");
    args.Done();
    // The inner join on the home counter lists only operators whose home counter is a row of
    // terminals; --all includes retired ones.
    TStatement& q = context.Db.Query(
        "SELECT o.username, o.terminal_id, t.shop_id, COALESCE(o.last_login, ''), COALESCE(o.retired_at, ''),"
        " o.id FROM operators o JOIN terminals t ON t.id = o.terminal_id"
        " WHERE ?1 = 1 OR o.retired_at IS NULL ORDER BY o.id");
    q.Bind(1, all ? 1 : 0);
    struct TRow {
        std::string Name;
        std::int64_t Home;
        std::int64_t Shop;
        std::string LastLogon;
        std::string Retired;
        std::int64_t Id;
    };
    // All operator rows are read before the per-operator counter queries run, so the first
    // statement is finished before the next ones are used.
    std::vector<TRow> rows;
    while (q.Step())
        rows.push_back({q.Text(0), q.Int(1), q.Int(2), q.Text(3), q.Text(4), q.Int(5)});
    context.Out << "user\tcounters\tshop\tlast logon\tretired\n";
    for (const TRow& row : rows) {
        // The home counter is left out here and put first: home 4 with the set {3,4,7} prints
        // 4,3,7.
        TStatement& c = context.Db.Query("SELECT terminal_id FROM operator_counters WHERE operator_id = ?1"
                                         " AND terminal_id <> ?2 ORDER BY terminal_id");
        c.Bind(1, row.Id).Bind(2, row.Home);
        std::string counters = std::to_string(row.Home);
        while (c.Step())
            counters += "," + std::to_string(c.Int(0));
        context.Out << row.Name << '\t' << counters << '\t' << row.Shop << '\t' << row.LastLogon << '\t'
                    << row.Retired << '\n';
    }
}

} // namespace

void TOperatorAdmin::Run(TAdminContext& context, const std::string& verb, TAdminArgs& args) {
    // The handlers go in the order add, list, change, retire, with operator as the record word.
    TRecordVerbs{&Add, &List, &Change, &Retire}.Run(context, verb, args, "operator");
}

} // namespace kalvo_server
