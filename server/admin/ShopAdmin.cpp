/*
 * Implements the shop verbs of kalvo-admin, handed to TRecordVerbs. ReadFields takes every shop
 * option from the arguments, checks each value with small validators that throw BadValue, and
 * collects the results in a TRowChange. Add and Change write that change, and Change also copies
 * tax columns to the shop's active counters. Retire retires the shop together with its counters.
 * List prints the table as tab-separated text. Writes run inside context.Db.InTransaction and
 * record an audit row.
 */
#include "admin/ShopAdmin.h"

#include "admin/AdminArgs.h"
#include "admin/AdminAudit.h"
#include "admin/AdminContext.h"
#include "admin/AdminError.h"
#include "admin/RecordVerbs.h"
#include "admin/RowChange.h"
#include "admin/TaxTerms.h"
#include "base/Clock.h"
#include "betting/BetOrder.h"
#include "params/TextTable.h"
#include "sms/CountryCodes.h"
#include "storage/Database.h"

#include <QByteArray>
#include <QTimeZone>

#include <algorithm>

namespace kalvo_server {

namespace {

// Marked noreturn so validators can call it in an if without an else.
[[noreturn]] void Bad(const std::string& message) {
    throw TAdminError(TAdminExit::BadValue, message);
}

std::string Currency(const std::string& text) {
    // Only the ASCII capitals A to Z pass, so lower-case "eur" is refused rather than raised.
    if (text.size() != 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        Bad("--currency '" + text + "' is not a currency code of three capitals such as EUR.");
    return text;
}

std::string Country(const std::string& text) {
    // A country counts as known when TCountryCodes has a calling code for it.
    if (!TCountryCodes::CallingCode(text))
        Bad("--country '" + text + "' is not a country code such as DE or IE.");
    return text;
}

std::string TimeZone(const std::string& text) {
    // Time zones are checked against what Qt can load, the same source TClock uses to format shop
    // times.
    if (!QTimeZone::isTimeZoneIdAvailable(QByteArray::fromStdString(text)))
        Bad("--time-zone '" + text + "' is not a time zone name such as Europe/Berlin.");
    return text;
}

std::string Text(const std::string& option, const std::string& text, size_t most) {
    // Counts bytes, and refuses empty text as well as any line break.
    if (text.empty() || text.size() > most || text.find_first_of("\r\n") != std::string::npos)
        Bad(option + " wants a text of one line, up to " + std::to_string(most) + " characters.");
    return text;
}

// "2,5,10.50" as the shop table keeps it: cents, comma separated.
std::string AmountList(const std::string& option, const std::string& text) {
    std::string cents;
    size_t from = 0;
    // Using <= makes the empty piece after a final comma, or empty text, go through
    // ParseAmountCents too. For "2,5" the pieces are "2" (0 to 1) and "5" (2 to 3), and from then
    // reaches 4, which ends the loop.
    while (from <= text.size()) {
        // With no further comma, find returns npos and min turns it into the end of the text, so
        // the last piece runs to the end.
        const size_t comma = std::min(text.find(',', from), text.size());
        const auto amount = ParseAmountCents(text.substr(from, comma - from));
        // Both unparsable pieces and amounts of zero or less are refused, with the whole list
        // quoted in the error.
        if (!amount || *amount <= 0)
            Bad(option + " '" + text + "' is not a list of amounts such as 2,5,10.");
        // Amounts are stored as whole cents joined by commas.
        cents += (cents.empty() ? "" : ",") + std::to_string(*amount);
        from = comma + 1;
    }
    return cents;
}

// The regions are the display text tables compiled in; the first shop of a region adds its row.
std::int64_t Region(TDatabase& db, std::int64_t region) {
    // The region must exist in the compiled display text tables before the shop may point to it.
    if (!TTextTable::FromResources("").HasRegion(static_cast<int>(region)))
        Bad("--region " + std::to_string(region) + " has no display texts (1 English, 2 German).");
    // ON CONFLICT keeps an existing region row and its name; only the first shop of a region
    // inserts one.
    db.Query("INSERT INTO regions (id, name) VALUES (?1, ?2) ON CONFLICT (id) DO NOTHING")
        .Bind(1, region)
        .Bind(2, region == 2   ? "Deutsch"
                 : region == 1 ? "English"
                               : "Region " + std::to_string(region))
        .Run();
    return region;
}

// Every option is taken before the required check, so a usage error comes before any value error.
// The region insert happens here, inside the caller's transaction.
TRowChange ReadFields(TDatabase& db, TAdminArgs& args, bool adding) {
    const auto name = args.Take("--name");
    const auto currency = args.Take("--currency");
    const auto zone = args.Take("--time-zone");
    const auto country = args.Take("--country");
    auto header = args.Take("--receipt-header");
    auto region = args.TakeWhole("--region", 1, 99);
    auto eu = args.TakeYesNo("--eu-member");
    const auto stakes = args.Take("--cgb-stakes");
    const auto wins = args.Take("--cgb-wins");
    // Only adding needs these four; a change sets just what was given.
    if (adding && (!name || !currency || !zone || !country))
        throw TAdminError(TAdminExit::Usage,
                          "A new shop wants --name, --currency, --time-zone and --country.");
    TRowChange row;
    if (name)
        row.Set("name", Text("--name", *name, 80));
    // On add, a receipt header left out becomes the shop's name, and it is then checked against
    // the 120-byte header limit.
    if (adding && !header)
        header = name;
    if (header)
        row.Set("receipt_header", Text("--receipt-header", *header, 120));
    if (currency)
        row.Set("currency", Currency(*currency));
    if (zone)
        row.Set("time_zone", TimeZone(*zone));
    if (country)
        row.Set("country", Country(*country));
    // Unless told otherwise, whether the shop is in the EU follows its country.
    if (country && !eu)
        eu = TCountryCodes::IsEuMember(*country);
    if (eu)
        row.Set("eu_member", std::int64_t{*eu ? 1 : 0});
    // New shops default to region 1, and it goes through Region like a given value, so its region
    // row is created if missing.
    if (adding && !region)
        region = 1;
    if (region)
        row.Set("region_id", Region(db, *region));
    if (stakes)
        row.Set("cgb_stakes", AmountList("--cgb-stakes", *stakes));
    if (wins)
        row.Set("cgb_wins", AmountList("--cgb-wins", *wins));
    // The accumulator bonus: one percent a selection from --bonus-from selections on, at most
    // --bonus-max percent. Bets placed before a change keep the terms they were sold on.
    if (const auto from = args.TakeWhole("--bonus-from", 2, 30))
        row.Set("bonus_from_selections", *from);
    if (const auto most = args.TakeWhole("--bonus-max", 0, 100))
        row.Set("bonus_max_percent", *most);
    // Appends stake_tax, win_tax_percent and win_tax_threshold_cents when those options were
    // given.
    TTaxTerms::Read(args, row);
    return row;
}

// A shop's taxes are its jurisdiction's: changing them changes what every counter of the shop charges
// from its next bet on.
int SetCountersTaxes(TDatabase& db, std::int64_t shopId, const TRowChange& shop) {
    // Only the tax columns of the change are copied; a change of name alone touches no counter.
    const TRowChange taxes = shop.Only(TTaxTerms::Columns);
    if (taxes.Empty())
        return 0;
    std::vector<std::int64_t> counters;
    // Retired counters are left alone.
    TStatement& c = db.Query("SELECT id FROM terminals WHERE shop_id = ?1 AND retired_at IS NULL ORDER BY id");
    c.Bind(1, shopId);
    while (c.Step())
        counters.push_back(c.Int(0));
    // The ids are gathered and the select reset before any update runs, so no update runs while
    // the select is still stepping.
    c.Reset();
    for (const std::int64_t counter : counters)
        taxes.Update(db, "terminals", counter);
    return static_cast<int>(counters.size());
}

void Add(TAdminContext& context, TAdminArgs& args) {
    context.Db.InTransaction([&] {
        // args.Done after ReadFields rejects any option that was left over before the row is
        // inserted.
        const TRowChange row = ReadFields(context.Db, args, true);
        args.Done();
        const std::int64_t id = row.Insert(context.Db, "shops");
        // The audit row names the new id and, through Describe, every column that was set.
        TAdminAudit::Record(context.Db, context.Actor, "shop add", "shop " + std::to_string(id),
                            row.Describe());
        context.Out << "shop " << id << " added\n";
    });
}

void Change(TAdminContext& context, TAdminArgs& args) {
    // The record argument is taken before the options so ReadFields sees only options.
    const std::string record = args.Record("shop");
    context.Db.InTransaction([&] {
        // Inside the transaction, so a shop retired meanwhile is refused before anything is
        // written.
        const std::int64_t id = TShopAdmin::Find(context, record, true);
        const TRowChange row = ReadFields(context.Db, args, false);
        args.Done();
        if (row.Empty())
            throw TAdminError(TAdminExit::Usage, "Say what to change, e.g. --name or --time-zone.");
        row.Update(context.Db, "shops", id);
        const int counters = SetCountersTaxes(context.Db, id, row);
        // With 3 active counters this is ", taxes set on 3 counter(s)", and it goes into both the
        // audit row and the output.
        const std::string also = counters > 0 ? ", taxes set on " + std::to_string(counters) + " counter(s)" : "";
        TAdminAudit::Record(context.Db, context.Actor, "shop change", "shop " + std::to_string(id),
                            row.Describe() + also);
        context.Out << "shop " << id << " changed" << also << '\n';
    });
}

// A retired shop keeps its bets and reports; its counters are retired with it, so none logs on again.
void Retire(TAdminContext& context, TAdminArgs& args) {
    const std::string record = args.Record("shop");
    args.Done();
    context.Db.InTransaction([&] {
        const std::int64_t id = TShopAdmin::Find(context, record, true);
        // One timestamp is used for the shop and all of its counters.
        const std::string now = TClock::Now();
        context.Db.Query("UPDATE shops SET retired_at = ?2 WHERE id = ?1").Bind(1, id).Bind(2, now).Run();
        // activated = 0 together with retired_at; counters retired earlier keep their own
        // retirement time.
        context.Db
            .Query("UPDATE terminals SET activated = 0, retired_at = ?2 WHERE shop_id = ?1 AND retired_at IS "
                   "NULL")
            .Bind(1, id)
            .Bind(2, now)
            .Run();
        TAdminAudit::Record(context.Db, context.Actor, "shop retire", "shop " + std::to_string(id),
                            "with its counters");
        context.Out << "shop " << id << " retired\n";
    });
}

void List(TAdminContext& context, TAdminArgs& args) {
    // --all lists retired shops as well.
    const bool all = args.TakeSwitch("--all");
    args.Done();
    TStatement& q = context.Db.Query(
        "SELECT id, name, country, time_zone, currency, region_id, eu_member, bonus_from_selections,"
        " bonus_max_percent, stake_tax, win_tax_percent, win_tax_threshold_cents, COALESCE(retired_at, '')"
        " FROM shops WHERE ?1 = 1 OR retired_at IS NULL ORDER BY id");
    q.Bind(1, all ? 1 : 0);
    // The header columns follow the SELECT order, and an active shop shows an empty "retired"
    // column because of COALESCE.
    context.Out << "id\tname\tcountry\ttime zone\tcurrency\tregion\teu\tbonus from\tbonus max %\t"
                   "stake tax %\twin tax %\twin tax from\tretired\n";
    while (q.Step())
        context.Out << q.Int(0) << '\t' << q.Text(1) << '\t' << q.Text(2) << '\t' << q.Text(3) << '\t'
                    << q.Text(4) << '\t' << q.Int(5) << '\t' << q.Int(6) << '\t' << q.Int(7) << '\t'
                    << q.Int(8) << '\t' << q.Int(9) << '\t' << q.Int(10) << '\t' << FormatCents(q.Int(11))
                    << '\t' << q.Text(12) << '\n';
}

} // namespace

std::int64_t TShopAdmin::Find(TAdminContext& context, const std::string& id, bool active) {
    // Shops are both the table name and the noun in errors, so "shop" fills both the number noun
    // and the record noun.
    return FindNumberedRecord(context, id, "shops", "shop", "shop", active);
}

void TShopAdmin::Run(TAdminContext& context, const std::string& verb, TAdminArgs& args) {
    TRecordVerbs{&Add, &List, &Change, &Retire}.Run(context, verb, args, "shop");
}

} // namespace kalvo_server
