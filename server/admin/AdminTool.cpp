/*
 * Runs one kalvo-admin command. Run hands the words to Dispatch, which picks the command family or
 * tool command, builds TAdminArgs from the words after it and calls the matching handler. Handlers
 * report refusals as TAdminError, which Run turns into a message on err and the matching exit
 * status; any other std::exception becomes status 1. Feed imports parse the file first, then
 * import and audit in one database transaction, and audit prints the newest audit rows.
 */
#include "admin/AdminTool.h"

#include "admin/AdminArgs.h"
#include "admin/AdminAudit.h"
#include "admin/AdminContext.h"
#include "admin/AdminError.h"
#include "admin/CounterAdmin.h"
#include "feed/FeedCsv.h"
#include "feed/FixtureFeed.h"
#include "admin/OperatorAdmin.h"
#include "feed/ResultFeed.h"
#include "admin/ShopAdmin.h"
#include "admin/TraderAdmin.h"
#include "storage/Database.h"

#include <fstream>
#include <sstream>

namespace kalvo_server {

// Printed after every usage error (exit 2) in Run; the exit statuses listed at its end follow the
// values of TAdminExit.
const char* const TAdminTool::Usage =
    "Usage: kalvo-admin --db FILE|POSTGRESQL [--by NAME] COMMAND ...\n"
    "\n"
    "Administers the database of kalvo-server (the same --db). Every change is recorded with who made it\n"
    "(--by NAME, else the system user) in the audit; passwords are asked for, never given as options.\n"
    "\n"
    "  shop add --name N --currency EUR --time-zone Europe/Berlin --country DE [--receipt-header T]\n"
    "           [--region 1|2] [--eu-member yes|no] [--cgb-stakes 2,5,10] [--cgb-wins 20,50,100]\n"
    "           [--bonus-from SELECTIONS (2-30, default 3)] [--bonus-max PERCENT (0-100, default 10)]\n"
    "           [--stake-tax PERCENT] [--win-tax PERCENT] [--win-tax-from AMOUNT]   (new counters start\n"
    "           with these; a change sets them on every counter of the shop)\n"
    "  shop change ID [the options of add]      shop retire ID      shop list [--all]\n"
    "  counter add --shop ID --name N [--number N] [--activated yes|no] [--min-stake UNITS]\n"
    "           [--max-folds N] [--max-stake AMOUNT] [--max-win AMOUNT] [--authorise yes|no]\n"
    "           [--stake-tax PERCENT] [--win-tax PERCENT] [--win-tax-from AMOUNT]   (default: the shop's)\n"
    "           [--features-off 2,6 (switches 1-17)]\n"
    "  counter change NUMBER [the options of add; --features-off none]\n"
    "  counter retire NUMBER                    counter list [--shop ID] [--all]\n"
    "  operator add USER --counter NUMBER [--counter NUMBER ...]   (the first is the home counter)\n"
    "  operator change USER [--counters 3,4 | --counter NUMBER ...] [--password]\n"
    "  operator retire USER                     operator list [--all]\n"
    "  trader add USER [--shops 1,2]            trader change USER [--shops 1,2|all] [--password]\n"
    "  trader retire USER                       trader list [--all]\n"
    "  import-fixtures FILE                     fixture sets, matches, winner events and prices\n"
    "  import-results FILE                      results, settling the bets they complete\n"
    "  audit [--last N]                         the newest changes, newest last\n"
    "\n"
    "A trader with --shops sees and decides only those shops' rows on the trader pages; with none\n"
    "(or --shops all), every shop's.\n"
    "A password is read without echo from the terminal (asked twice), or as one line of standard input.\n"
    "Feed files are described in FEED.md; a file with a bad row is refused whole, naming the line.\n"
    "\n"
    "Exit status: 0 done, 1 the database failed, 2 unknown command or option, 3 a bad value,\n"
    "4 no such record, 5 taken or retired, 6 feed file refused.\n";

namespace {

// Reads the whole feed file in binary mode, so its bytes reach the CSV parser unchanged; a file
// that cannot be opened is a bad value (exit 3), not a system failure.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw TAdminError(TAdminExit::BadValue, "Cannot read " + path + ".");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Shared by both feed commands: TFeed is the feed class, constructed on the database, and the Text
// of its Import result is the summary that is both audited (subject: the file path) and printed.
template <class TFeed> void Import(TAdminContext& context, const char* command, TAdminArgs& args) {
    const std::string path = args.Record("feed file");
    args.Done();
    const std::string text = ReadFile(path);
    try {
        // Parsing runs before the transaction opens, so a file with a bad row is refused before
        // the database is touched; a TFeedError thrown while importing inside the transaction
        // becomes the same refusal (exit 6).
        const std::vector<TFeedRow> rows = TFeedCsv::Parse(text);
        context.Db.InTransaction([&] {
            const std::string summary = TFeed(context.Db).Import(rows).Text();
            TAdminAudit::Record(context.Db, context.Actor, command, path, summary);
            context.Out << summary << '\n';
        });
    } catch (const TFeedError& e) {
        throw TAdminError(TAdminExit::FeedRefused, path + ", " + e.what() + "; nothing was imported.");
    }
}

void Audit(TAdminContext& context, TAdminArgs& args) {
    // Defaults to the 50 newest rows; the inner query takes the newest N by id and the outer one
    // puts them oldest first, so with 120 rows and --last 50 the output runs from id 71 to id 120.
    const std::int64_t last = args.TakeWhole("--last", 1, 100000).value_or(50);
    args.Done();
    TStatement& q =
        context.Db.Query("SELECT at, actor, command, subject, detail FROM (SELECT * FROM admin_audit"
                         " ORDER BY id DESC LIMIT ?1) newest ORDER BY id");
    q.Bind(1, last);
    context.Out << "at\tby\tcommand\tsubject\tdetail\n";
    while (q.Step())
        context.Out << q.Text(0) << '\t' << q.Text(1) << '\t' << q.Text(2) << '\t' << q.Text(3) << '\t'
                    << q.Text(4) << '\n';
}

// Family commands (shop, counter, operator, trader) take the next word as their verb, and their
// arguments start after it; other commands take their arguments right after the command. For "shop
// change 3 --name X" the verb is change and the args are 3, --name, X; for "audit --last 5" they
// are --last, 5.
void Dispatch(TAdminContext& context, const std::vector<std::string>& words) {
    if (words.empty())
        throw TAdminError(TAdminExit::Usage, "Name a command.");
    const std::string& command = words[0];
    const bool family =
        command == "shop" || command == "counter" || command == "operator" || command == "trader";
    if (family && words.size() < 2)
        throw TAdminError(TAdminExit::Usage, command + " wants add, list, change or retire.");
    TAdminArgs args(std::vector<std::string>(words.begin() + (family ? 2 : 1), words.end()));
    if (command == "shop")
        return TShopAdmin::Run(context, words[1], args);
    if (command == "counter")
        return TCounterAdmin::Run(context, words[1], args);
    if (command == "operator")
        return TOperatorAdmin::Run(context, words[1], args);
    if (command == "trader")
        return TTraderAdmin::Run(context, words[1], args);
    if (command == "import-fixtures")
        return Import<TFixtureFeed>(context, "import-fixtures", args);
    if (command == "import-results")
        return Import<TResultFeed>(context, "import-results", args);
    if (command == "audit")
        return Audit(context, args);
    throw TAdminError(TAdminExit::Usage, "Unknown command " + command + ".");
}

} // namespace

// Only a usage error adds the full usage text after its message; an exception that is not a
// TAdminError is reported with exit status 1.
int TAdminTool::Run(TAdminContext& context, const std::vector<std::string>& words, std::ostream& err) {
    try {
        Dispatch(context, words);
        return static_cast<int>(TAdminExit::Ok);
    } catch (const TAdminError& e) {
        err << "kalvo-admin: " << e.what() << '\n';
        if (e.Exit() == TAdminExit::Usage)
            err << '\n' << Usage;
        return static_cast<int>(e.Exit());
    } catch (const std::exception& e) {
        err << "kalvo-admin: " << e.what() << '\n';
        return static_cast<int>(TAdminExit::Failed);
    }
}

} // namespace kalvo_server
