/*
 * Dispatches an admin verb to a record kind's four handlers, and looks up a numbered record by the
 * id typed for it. Run compares the verb with "add", "list", "change" and "retire" and calls the
 * matching function pointer. Any other word throws a usage error naming the kind.
 * FindNumberedRecord parses the id, reads the row's retired state, and throws BadValue, NotFound
 * or Conflict so each failure exits differently.
 */
#include "admin/RecordVerbs.h"

#include "admin/AdminArgs.h"
#include "admin/AdminContext.h"
#include "admin/AdminError.h"
#include "storage/Database.h"

#include <cctype>

namespace kalvo_server {

// Returning the handler's void call ends the dispatch at the first match.
void TRecordVerbs::Run(TAdminContext& context, const std::string& verb, TAdminArgs& args,
                       const std::string& kind) const {
    if (verb == "add")
        return Add(context, args);
    if (verb == "list")
        return List(context, args);
    if (verb == "change")
        return Change(context, args);
    if (verb == "retire")
        return Retire(context, args);
    throw TAdminError(TAdminExit::Usage, kind + " takes add, list, change or retire.");
}

std::int64_t FindNumberedRecord(TAdminContext& context, const std::string& id, const std::string& table,
                                const std::string& numberNoun, const std::string& noun, bool active) {
    // The text is parsed before any query, so a non-number gets BadValue and never reaches the
    // database.
    const auto number = ParseRecordId(id);
    if (!number)
        throw TAdminError(TAdminExit::BadValue, "'" + id + "' is not a " + numberNoun + " number.");
    // table is one of this tool's own names, never the user's words.
    TStatement& q = context.Db.Query("SELECT CASE WHEN retired_at IS NULL THEN 0 ELSE 1 END FROM " + table +
                                     " WHERE id = ?1");
    q.Bind(1, *number);
    if (!q.Step())
        throw TAdminError(TAdminExit::NotFound, "There is no " + noun + " " + id + ".");
    // The statement is reset once the row is read; a missing row throws before this point.
    const bool retired = q.Int(0) != 0;
    q.Reset();
    // Without active, a retired record is still found; its id comes back like any other.
    if (active && retired) {
        // Only the first letter is raised, so noun "counter" and id "7" give "Counter 7 is
        // retired.".
        std::string capital = noun;
        capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
        throw TAdminError(TAdminExit::Conflict, capital + " " + id + " is retired.");
    }
    return *number;
}

} // namespace kalvo_server
