/*
 * Implements the trader verbs of kalvo-admin, handed to TRecordVerbs. TPersonAdmin does the name,
 * password and retirement work on the traders table. The ReadShops overloads take and check
 * --shops, and WriteShops replaces a trader's rows in trader_shops. Names and shops are checked
 * before the password prompt and again inside the transaction, because the prompt runs outside it.
 * An empty shop set is stored as no rows and shown as "all".
 */
#include "admin/TraderAdmin.h"

#include "admin/AdminArgs.h"
#include "admin/AdminAudit.h"
#include "admin/AdminContext.h"
#include "admin/AdminError.h"
#include "admin/RecordVerbs.h"
#include "admin/PersonAdmin.h"
#include "admin/ShopAdmin.h"
#include "storage/Database.h"

#include <optional>
#include <vector>

namespace kalvo_server {

namespace {

// Every shop named must be there and not retired.
void ReadShops(TAdminContext& context, const std::optional<std::vector<std::int64_t>>& shops) {
    // An empty optional means no --shops was taken, so nothing is checked.
    if (shops)
        for (const std::int64_t shop : *shops)
            TShopAdmin::Find(context, std::to_string(shop), true);
}

std::optional<std::vector<std::int64_t>> ReadShops(TAdminContext& context, TAdminArgs& args) {
    // The range of 1 to 999999999999 limits each id; the list is checked against the shops table
    // straight after.
    const auto shops = args.TakeWholeList("--shops", 1, 999999999999, "all");
    ReadShops(context, shops);
    return shops;
}

std::string WriteShops(TDatabase& db, std::int64_t trader, const std::vector<std::int64_t>& shops) {
    // The trader's old shop set is deleted first, so the new list replaces it rather than adding
    // to it.
    db.Query("DELETE FROM trader_shops WHERE trader_id = ?1").Bind(1, trader).Run();
    std::string text;
    for (const std::int64_t shop : shops) {
        // ON CONFLICT DO NOTHING makes a shop named twice yield one row.
        db.Query("INSERT INTO trader_shops (trader_id, shop_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING")
            .Bind(1, trader)
            .Bind(2, shop)
            .Run();
        text += (text.empty() ? "" : ",") + std::to_string(shop);
    }
    // No rows means every shop, so an empty list reads "shops=all"; shops 2 and 5 give
    // "shops=2,5".
    return "shops=" + (text.empty() ? std::string("all") : text);
}

void Add(TAdminContext& context, TAdminArgs& args) {
    TPersonAdmin people(context, "traders", "trader");
    // The name is checked before any database work or prompt.
    const std::string name = people.CheckedName(args.Record("trader's user name"));
    const auto shops = ReadShops(context, args);
    args.Done();
    // Checked before the password is asked for and again in the transaction, which is not held open
    // while the password is typed.
    people.ExpectFree(name);
    const TPasswordHash hash = people.NewPassword(name);
    context.Db.InTransaction([&] {
        // Checked again because another command may have taken the name or retired a shop while
        // the password was typed.
        people.ExpectFree(name);
        ReadShops(context, shops);
        context.Db
            .Query("INSERT INTO traders (username, password_salt, password_hash, password_iterations)"
                   " VALUES (?1, ?2, ?3, ?4)")
            .Bind(1, name)
            .BindBlob(2, hash.Salt)
            .BindBlob(3, hash.Hash)
            .Bind(4, hash.Iterations)
            .Run();
        // The id of the trader just inserted, which the trader_shops rows need.
        const std::int64_t id = context.Db.LastInsertId();
        // When no --shops was given the trader gets no shop rows, meaning every shop.
        const std::string detail = WriteShops(context.Db, id, shops.value_or(std::vector<std::int64_t>{}));
        TAdminAudit::Record(context.Db, context.Actor, "trader add", "trader " + name,
                            detail + ", password set");
        context.Out << "trader " << name << " added\n";
    });
}

void Change(TAdminContext& context, TAdminArgs& args) {
    TPersonAdmin people(context, "traders", "trader");
    const std::string name = args.Record("trader's user name");
    const bool password = args.TakeSwitch("--password");
    const auto shops = ReadShops(context, args);
    args.Done();
    // A change must name at least one thing, so nothing is prompted or written without one.
    if (!shops && !password)
        throw TAdminError(TAdminExit::Usage, "Say what to change: --shops LIST or --password.");
    // An unknown or retired trader is refused before the password is asked for.
    people.Find(name);
    const std::optional<TPasswordHash> hash =
        password ? std::optional<TPasswordHash>(people.NewPassword(name)) : std::nullopt;
    context.Db.InTransaction([&] {
        // Looked up again inside the transaction, since the trader may have been retired while the
        // password was typed.
        const std::int64_t id = people.Find(name);
        std::string detail;
        if (shops) {
            ReadShops(context, shops);
            detail = WriteShops(context.Db, id, *shops);
        }
        if (hash) {
            people.SetPassword(id, *hash);
            // With both options given, the detail reads "shops=3, password set".
            detail += std::string(detail.empty() ? "" : ", ") + "password set";
        }
        TAdminAudit::Record(context.Db, context.Actor, "trader change", "trader " + name, detail);
        context.Out << "trader " << name << " changed\n";
    });
}

// A retired trader logs in no more, and the pages open now ask for a log-in again.
void Retire(TAdminContext& context, TAdminArgs& args) {
    TPersonAdmin people(context, "traders", "trader");
    const std::string name = args.Record("trader's user name");
    args.Done();
    context.Db.InTransaction([&] {
        const std::int64_t id = people.Find(name);
        // The row stays, so the name cannot be given to a new trader.
        people.MarkRetired(id);
        // The sessions are keyed by user name, so deleting them makes open pages ask for a log-in
        // again.
        context.Db.Query("DELETE FROM trader_sessions WHERE trader = ?1").Bind(1, name).Run();
        TAdminAudit::Record(context.Db, context.Actor, "trader retire", "trader " + name, "");
        context.Out << "trader " << name << " retired\n";
    });
}

void List(TAdminContext& context, TAdminArgs& args) {
    const bool all = args.TakeSwitch("--all");
    args.Done();
    TStatement& q = context.Db.Query("SELECT id, username, COALESCE(retired_at, '') FROM traders"
                                     " WHERE ?1 = 1 OR retired_at IS NULL ORDER BY id");
    q.Bind(1, all ? 1 : 0);
    struct TRow {
        std::int64_t Id;
        std::string Name;
        std::string Retired;
    };
    // All traders are read before the shop query runs, so the two statements never step at the
    // same time.
    std::vector<TRow> rows;
    while (q.Step())
        rows.push_back({q.Int(0), q.Text(1), q.Text(2)});
    context.Out << "user\tshops\tretired\n";
    for (const TRow& row : rows) {
        TStatement& s =
            context.Db.Query("SELECT shop_id FROM trader_shops WHERE trader_id = ?1 ORDER BY shop_id");
        s.Bind(1, row.Id);
        std::string shops;
        while (s.Step())
            shops += (shops.empty() ? "" : ",") + std::to_string(s.Int(0));
        // A trader with no shop rows shows "all".
        context.Out << row.Name << '\t' << (shops.empty() ? "all" : shops) << '\t' << row.Retired << '\n';
    }
}

} // namespace

void TTraderAdmin::Run(TAdminContext& context, const std::string& verb, TAdminArgs& args) {
    TRecordVerbs{&Add, &List, &Change, &Retire}.Run(context, verb, args, "trader");
}

} // namespace kalvo_server
