/*
 * Reads the three tax options into a TRowChange, and fills a new counter's missing tax columns
 * from its shop, both keyed by Columns.
 */
#include "admin/TaxTerms.h"

#include "admin/AdminArgs.h"
#include "admin/RowChange.h"
#include "storage/Database.h"

namespace kalvo_server {

bool TTaxTerms::Read(TAdminArgs& args, TRowChange& row) {
    bool any = false;
    // Each option sets the column at its fixed place in Columns, the same order FillFromShop
    // selects them in.
    if (const auto stakeTax = args.TakeWhole("--stake-tax", 0, 99)) {
        row.Set(Columns[0], *stakeTax);
        any = true;
    }
    if (const auto winTax = args.TakeWhole("--win-tax", 0, 99)) {
        row.Set(Columns[1], *winTax);
        any = true;
    }
    if (const auto from = args.TakeAmount("--win-tax-from")) {
        row.Set(Columns[2], *from);
        any = true;
    }
    return any;
}

void TTaxTerms::FillFromShop(TDatabase& db, std::int64_t shopId, TRowChange& row) {
    TStatement& q =
        db.Query("SELECT stake_tax, win_tax_percent, win_tax_threshold_cents FROM shops WHERE id = ?1");
    q.Bind(1, shopId);
    // When the shop is missing the row is left as it was; Columns[i] matches result column i of
    // the SELECT.
    if (q.Step())
        for (int i = 0; i < 3; ++i)
            if (!row.Has(Columns[i]))
                row.Set(Columns[i], q.Int(i));
    q.Reset();
}

} // namespace kalvo_server
