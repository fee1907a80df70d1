/*
 * Applies the SQL schema steps embedded as resources under "schema/" in the order of the number
 * each file name starts with, and records the last one applied in the database's user_version.
 * Migrations builds the sorted list again on each call. Apply runs only the steps above the stored
 * version, and Newest reports the highest number on hand.
 */
#include "Migrations.h"

#include "Database.h"
#include "Resources.h"
#include "Transaction.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace kalvo_server {

namespace {

struct TMigration {
    int Number;
    std::string_view Sql;
};

std::vector<TMigration> Migrations() {
    static constexpr std::string_view prefix = "schema/";
    std::vector<TMigration> list;
    for (const TResource& r : EmbeddedResources()) {
        if (r.Name.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view file = r.Name.substr(prefix.size());
        int number = 0;
        // Only the leading digits count, so "schema/007_bets.sql" gives 7; a name with no leading
        // digits, or with number 0, is skipped.
        const auto [end, ec] = std::from_chars(file.data(), file.data() + file.size(), number);
        if (ec == std::errc() && number > 0 && end != file.data())
            list.push_back({number, r.Text});
    }
    std::sort(list.begin(), list.end(),
              [](const TMigration& a, const TMigration& b) { return a.Number < b.Number; });
    return list;
}

} // namespace

int TMigrations::Apply(TDatabase& db) {
    db.EnableWal();
    int version = db.UserVersion();
    for (const TMigration& m : Migrations()) {
        if (m.Number <= version)
            continue;
        // Each step commits together with its version bump, so a failing step leaves user_version
        // at the last step that succeeded.
        TTransaction transaction(db);
        db.Execute(std::string(m.Sql));
        // A pragma cannot take a bound parameter; the number comes from our own file name.
        db.Execute("PRAGMA user_version = " + std::to_string(m.Number));
        transaction.Commit();
        version = m.Number;
    }
    return version;
}

int TMigrations::Newest() {
    const std::vector<TMigration> list = Migrations();
    return list.empty() ? 0 : list.back().Number;
}

} // namespace kalvo_server
