/*
 * Keeps counters (rows of terminals) and their two side tables. Options are read into a TRowChange
 * plus an optional list of switched-off features; the terminals row is inserted or updated,
 * terminal_features and terminal_fold_minimums are rewritten in full, and the audit row is added,
 * all in one transaction. Run sends each verb through TRecordVerbs to Add, List, Change or Retire;
 * the operator commands also use Find to check counter numbers.
 */
#include "admin/CounterAdmin.h"

#include "admin/AdminArgs.h"
#include "admin/AdminAudit.h"
#include "admin/AdminContext.h"
#include "admin/AdminError.h"
#include "admin/RecordVerbs.h"
#include "admin/RowChange.h"
#include "admin/ShopAdmin.h"
#include "admin/TaxTerms.h"
#include "base/Clock.h"
#include "betting/BetOrder.h"
#include "betting/ParamRoutes.h"
#include "storage/Database.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kalvo_server {

namespace {

// Row holds only the columns given. FeaturesOff unset means --features-off was not given, while an
// empty list means none (every feature on). FoldsChanged is set when --min-stake or --max-folds
// was given, so Change rewrites the fold minimums.
struct TCounterFields {
    TRowChange Row;
    std::optional<std::vector<std::int64_t>> FeaturesOff;
    bool FoldsChanged = false;
};

// Adding demands --shop and --name, and only then are the shop's tax terms filled in; on a change
// shopId stays 0 and is not used. A named shop must be one that Find accepts with active asked
// for.
TCounterFields ReadFields(TAdminContext& context, TAdminArgs& args, bool adding) {
    TCounterFields f;
    const auto shop = args.Take("--shop");
    const auto name = args.Take("--name");
    if (adding && (!shop || !name))
        throw TAdminError(TAdminExit::Usage, "A new counter wants --shop and --name.");
    std::int64_t shopId = 0;
    if (shop) {
        shopId = TShopAdmin::Find(context, *shop, true);
        f.Row.Set("shop_id", shopId);
    }
    if (name) {
        if (name->empty() || name->size() > 60 || name->find_first_of("\r\n") != std::string::npos)
            throw TAdminError(TAdminExit::BadValue, "--name wants a text of one line, up to 60 characters.");
        f.Row.Set("name", *name);
    }
    if (const auto activated = args.TakeYesNo("--activated"))
        f.Row.Set("activated", std::int64_t{*activated ? 1 : 0});
    if (const auto minStake = args.TakeWhole("--min-stake", 1, 100000)) {
        f.Row.Set("min_stake", *minStake);
        f.FoldsChanged = true;
    }
    if (const auto folds = args.TakeWhole("--max-folds", 1, 30)) {
        f.Row.Set("max_folds", *folds);
        f.FoldsChanged = true;
    }
    if (const auto maxStake = args.TakeAmount("--max-stake"))
        f.Row.Set("max_stake_cents", *maxStake);
    if (const auto maxWin = args.TakeAmount("--max-win"))
        f.Row.Set("max_win_cents", *maxWin);
    if (const auto authorise = args.TakeYesNo("--authorise"))
        f.Row.Set("authorize_enabled", std::int64_t{*authorise ? 1 : 0});
    TTaxTerms::Read(args, f.Row);
    // Switch numbers run from 1 to TerminalFeatureCount; the word none gives the empty list, which
    // a change uses to turn every feature back on.
    f.FeaturesOff = args.TakeWholeList("--features-off", 1, TerminalFeatureCount, "none");
    if (adding)
        TTaxTerms::FillFromShop(context.Db, shopId, f.Row);
    return f;
}

// Replaces all the counter's feature rows with one row per switch, value 1 for the switches listed
// off and 0 for the rest; with switches 1 to 17 and off {2,6}, 17 rows are written, two of them 1.
// A number listed twice changes nothing.
void WriteFeatures(TDatabase& db, std::int64_t id, const std::vector<std::int64_t>& off) {
    db.Query("DELETE FROM terminal_features WHERE terminal_id = ?1").Bind(1, id).Run();
    for (std::int64_t feature = 1; feature <= TerminalFeatureCount; ++feature) {
        const bool isOff = std::find(off.begin(), off.end(), feature) != off.end();
        db.Query("INSERT INTO terminal_features (terminal_id, feature_id, value) VALUES (?1, ?2, ?3)")
            .Bind(1, id)
            .Bind(2, feature)
            .Bind(3, std::int64_t{isOff ? 1 : 0})
            .Run();
    }
}

// The smallest stake per number of folds follows the counter's minimum: singles twice it, doubles and
// trebles one and a half times, longer accumulators the minimum itself.
void WriteFoldMinimums(TDatabase& db, std::int64_t id) {
    // Reads min_stake and max_folds back from the stored row, so a change that gives only one of
    // them works from the other's stored value. With min_stake 4 and max_folds 5 the rows are 1:8,
    // 2:6, 3:6, 4:4, 5:4.
    TStatement& q = db.Query("SELECT min_stake, max_folds FROM terminals WHERE id = ?1");
    q.Bind(1, id);
    q.Step();
    const std::int64_t minStake = q.Int(0);
    const std::int64_t maxFolds = q.Int(1);
    q.Reset();
    // The old rows go first, so lowering max_folds leaves no minimums for folds above it.
    db.Query("DELETE FROM terminal_fold_minimums WHERE terminal_id = ?1").Bind(1, id).Run();
    for (std::int64_t folds = 1; folds <= maxFolds; ++folds) {
        const double factor = folds == 1 ? 2.0 : folds <= 3 ? 1.5 : 1.0;
        db.Query("INSERT INTO terminal_fold_minimums (terminal_id, folds, min_stake) VALUES (?1, ?2, ?3)")
            .Bind(1, id)
            .Bind(2, folds)
            .Bind(3, factor * static_cast<double>(minStake))
            .Run();
    }
}

// Joins the switch numbers with commas: {2,6} gives "features off=2,6", and the empty list gives
// "features off=none".
std::string FeatureText(const std::vector<std::int64_t>& off) {
    std::string text;
    for (const std::int64_t f : off)
        text += (text.empty() ? "" : ",") + std::to_string(f);
    return "features off=" + (text.empty() ? std::string("none") : text);
}

// The audit detail is the row's description, then the feature text only when --features-off was
// given.
std::string Described(const TCounterFields& f) {
    std::string text = f.Row.Describe();
    if (f.FeaturesOff)
        text += (text.empty() ? "" : ", ") + FeatureText(*f.FeaturesOff);
    return text;
}

void Add(TAdminContext& context, TAdminArgs& args) {
    // --number is taken before ReadFields and Done, so it counts as a read option; inside the
    // transaction it is checked against existing terminal ids, giving exit 5 when taken.
    const auto number = args.TakeWhole("--number", 1, 999999999);
    context.Db.InTransaction([&] {
        TCounterFields f = ReadFields(context, args, true);
        args.Done();
        std::int64_t id = 0;
        if (number) {
            TStatement& q = context.Db.Query("SELECT 1 FROM terminals WHERE id = ?1");
            q.Bind(1, *number);
            const bool taken = q.Step();
            q.Reset();
            if (taken)
                throw TAdminError(TAdminExit::Conflict,
                                  "Terminal number " + std::to_string(*number) + " is taken.");
            f.Row.Set("id", *number);
            f.Row.Insert(context.Db, "terminals");
            context.Db.AfterExplicitIds();
            id = *number;
        } else {
            id = f.Row.Insert(context.Db, "terminals");
        }
        // A new counter without --features-off gets every feature on; its fold minimums are always
        // written from the stored min_stake and max_folds.
        WriteFeatures(context.Db, id, f.FeaturesOff.value_or(std::vector<std::int64_t>{}));
        WriteFoldMinimums(context.Db, id);
        TAdminAudit::Record(context.Db, context.Actor, "counter add", "counter " + std::to_string(id),
                            Described(f));
        context.Out << "counter " << id << " added\n";
    });
}

void Change(TAdminContext& context, TAdminArgs& args) {
    const std::string record = args.Record("counter");
    context.Db.InTransaction([&] {
        // Find with active asked for refuses a retired counter; the fields are read inside the
        // transaction, so the shop check and the update run in the same transaction.
        const std::int64_t id = TCounterAdmin::Find(context, record, true);
        const TCounterFields f = ReadFields(context, args, false);
        args.Done();
        if (f.Row.Empty() && !f.FeaturesOff)
            throw TAdminError(TAdminExit::Usage, "Say what to change, e.g. --max-stake or --activated.");
        f.Row.Update(context.Db, "terminals", id);
        if (f.FeaturesOff)
            WriteFeatures(context.Db, id, *f.FeaturesOff);
        // Runs after the update, since WriteFoldMinimums reads the new values from the row.
        if (f.FoldsChanged)
            WriteFoldMinimums(context.Db, id);
        TAdminAudit::Record(context.Db, context.Actor, "counter change", "counter " + std::to_string(id),
                            Described(f));
        context.Out << "counter " << id << " changed\n";
    });
}

void Retire(TAdminContext& context, TAdminArgs& args) {
    const std::string record = args.Record("counter");
    args.Done();
    context.Db.InTransaction([&] {
        // A retired counter is not found as active, so retiring it again is refused; retiring also
        // deactivates it.
        const std::int64_t id = TCounterAdmin::Find(context, record, true);
        context.Db.Query("UPDATE terminals SET activated = 0, retired_at = ?2 WHERE id = ?1")
            .Bind(1, id)
            .Bind(2, TClock::Now())
            .Run();
        TAdminAudit::Record(context.Db, context.Actor, "counter retire", "counter " + std::to_string(id), "");
        context.Out << "counter " << id << " retired\n";
    });
}

void List(TAdminContext& context, TAdminArgs& args) {
    const bool all = args.TakeSwitch("--all");
    const auto shop = args.Take("--shop");
    args.Done();
    // A retired shop may still be named here (active not asked for); shopId 0 means no filter,
    // matching ?2 = 0 in the query.
    const std::int64_t shopId = shop ? TShopAdmin::Find(context, *shop, false) : 0;
    TStatement& q = context.Db.Query(
        "SELECT t.id, t.shop_id, t.name, t.activated, t.min_stake, t.max_folds, t.max_stake_cents,"
        " t.max_win_cents, t.authorize_enabled, t.stake_tax, t.win_tax_percent, t.win_tax_threshold_cents,"
        " COALESCE(t.retired_at, ''),"
        " (SELECT COUNT(*) FROM terminal_features f WHERE f.terminal_id = t.id AND f.value <> 0)"
        " FROM terminals t WHERE (?1 = 1 OR t.retired_at IS NULL) AND (?2 = 0 OR t.shop_id = ?2) ORDER BY "
        "t.id");
    q.Bind(1, all ? 1 : 0).Bind(2, shopId);
    context.Out << "number\tshop\tname\tactivated\tmin stake\tmax folds\tmax stake\tmax win\tauthorise\t"
                   "stake tax %\twin tax %\twin tax from\tfeatures off\tretired\n";
    // The features-off count (column 13) is printed before the retired time (column 12) to follow
    // the header's order; amounts go through FormatCents.
    while (q.Step())
        context.Out << q.Int(0) << '\t' << q.Int(1) << '\t' << q.Text(2) << '\t' << q.Int(3) << '\t'
                    << q.Int(4) << '\t' << q.Int(5) << '\t' << FormatCents(q.Int(6)) << '\t'
                    << FormatCents(q.Int(7)) << '\t' << q.Int(8) << '\t' << q.Int(9) << '\t' << q.Int(10)
                    << '\t' << FormatCents(q.Int(11)) << '\t' << q.Int(13) << '\t' << q.Text(12) << '\n';
}

} // namespace

std::int64_t TCounterAdmin::Find(TAdminContext& context, const std::string& id, bool active) {
    // Delegates to FindNumberedRecord with the terminals table.
    return FindNumberedRecord(context, id, "terminals", "terminal", "counter", active);
}

void TCounterAdmin::Run(TAdminContext& context, const std::string& verb, TAdminArgs& args) {
    // The handlers are passed in the order add, list, change, retire, with counter as the record
    // word.
    TRecordVerbs{&Add, &List, &Change, &Retire}.Run(context, verb, args, "counter");
}

} // namespace kalvo_server
