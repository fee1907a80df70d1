// Placing, a payout lookup, a day's report and a trader's SMS outbox page on a database that already
// holds a year of bets.
//
// For each size (default 0, 100,000 and 1,000,000 bets) a new database is filled directly in SQL,
// in one transaction: the bets spread over the 366 days before today and over the bench counters
// (200 by default), each counter numbering its receipts from 1, most bets settled, one in ten paid.
// Then an in-process kalvo-server answers, over loopback HTTP as the terminal asks:
//   - placings: one counter places two-selection bets one after the other;
//   - payout lookups: GETWIN for that counter's receipts "counter.1", "counter.2", ... (at every size
//     exactly one bet has each of them);
//   - reports: GETREPORT for today, which holds the same bets at every size (the placings above);
//   - outbox pages: a trader who answers for another shop than the bench counters' (each filled bet
//     has its receipt SMS in the outbox) opens the SMS outbox page, which shows that shop's newest.
// It prints each rate per size and its ratio to the first size: a flat ratio shows that nothing a
// request does grows with the history.
//
//   bench_place_history [--sizes=0,100000,1000000] [--counters=200] [--placings=1000]
//                       [--lookups=1000] [--reports=200] [--pages=200] [benchmark flags]
//
// The database is an SQLite file, or with KALVO_TEST_DB set (scripts/with-postgres) a new PostgreSQL
// database, as for the server tests.
#include "base/Clock.h"
#include "storage/Database.h"
#include "storage/DatabasePool.h"
#include "http/FormData.h"
#include "KalvoServer.h"
#include "seed/Seeder.h"
#include "TestDatabase.h"
#include "TraderLogIn.h"
#include "base/PasswordHash.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kalvo_server;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FirstBenchTerminal = 1000;
constexpr int HistoryDays = 366;

struct TOptions {
    std::vector<long long> Sizes = {0, 100000, 1000000};
    int Counters = 200;
    int Placings = 1000;
    int Lookups = 1000;
    int Reports = 200;
    int Pages = 200;
};

TOptions Options;

struct TRates {
    double Fill = 0; // seconds
    double Place = 0;
    double Lookup = 0;
    double Report = 0;
    double Page = 0;
};

std::map<long long, TRates> Results;

std::string Field(const std::string& body, const std::string& key) {
    const std::string text = "\r\n" + body;
    const size_t at = text.find("\r\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 3;
    return text.substr(from, text.find("\r\n", from) - from);
}

// The bench counters with an operator each, and a past session per counter for the filled bets.
// Returns the first operator's and the first session's id: the others follow one by one.
std::pair<std::int64_t, std::int64_t> AddCounters(TDatabase& db) {
    std::int64_t firstOperator = 0;
    std::int64_t firstSession = 0;
    db.InTransaction([&] {
        for (int i = 0; i < Options.Counters; ++i) {
            const int id = FirstBenchTerminal + i;
            db.Query("INSERT INTO terminals (id, shop_id, name) VALUES (?1, 1, ?2)")
                .Bind(1, id)
                .Bind(2, "Bench " + std::to_string(i))
                .Run();
        }
        db.AfterExplicitIds();
        for (int i = 0; i < Options.Counters; ++i) {
            TSeeder::AddOperator(db, "bench" + std::to_string(i), "bench-password", FirstBenchTerminal + i,
                                 1000);
            const std::int64_t op = db.LastInsertId();
            db.Query("INSERT INTO sessions (operator_id, terminal_id, session_number, app_version, remote_addr,"
                     " started_at, ended_at, end_reason)"
                     " VALUES (?1, ?2, 1, '4.11', '127.0.0.1', '2000-01-01 00:00:00', '2000-01-01 00:00:01',"
                     " 'logout')")
                .Bind(1, op)
                .Bind(2, FirstBenchTerminal + i)
                .Run();
            const std::int64_t session = db.LastInsertId();
            if (i == 0) {
                firstOperator = op;
                firstSession = session;
            } else if (op != firstOperator + i || session != firstSession + i) {
                throw std::runtime_error("the bench counters' operators or sessions are not numbered in turn");
            }
        }
    });
    return {firstOperator, firstSession};
}

// A trader who answers for the Berlin shop alone: the bench counters and their history are in shop 1.
void AddShopTrader(TDatabase& db) {
    db.InTransaction([&] {
        const TPasswordHash hash = TPasswordHash::Make("bench-password", 1000);
        db.Query("INSERT INTO traders (username, password_salt, password_hash, password_iterations)"
                 " VALUES ('bench-trader', ?1, ?2, ?3)")
            .BindBlob(1, hash.Salt)
            .BindBlob(2, hash.Hash)
            .Bind(3, hash.Iterations)
            .Run();
        db.Query("INSERT INTO trader_shops (trader_id, shop_id) VALUES (?1, 2)").Bind(1, db.LastInsertId()).Run();
    });
}

// `size` settled bets of the past year with their selections and the payouts of the paid ones.
void FillHistory(TDatabase& db, long long size, std::pair<std::int64_t, std::int64_t> firsts) {
    const TClock::TTime now = TClock::Current();
    db.InTransaction([&] {
        for (int day = 0; day < HistoryDays && size > 0; ++day) {
            const std::int64_t from = size * day / HistoryDays;
            const std::int64_t to = size * (day + 1) / HistoryDays;
            if (from == to)
                continue;
            const std::string at =
                TClock::Format(now - std::chrono::hours(24) * (HistoryDays - day)).substr(0, 10) + " 12:00:00";
            // Row i is the counter's (i / counters + 1)th bet: receipt numbers grow with the time.
            TStatement& q = db.Query(
                "INSERT INTO bets (terminal_id, session_id, operator_id, receipt_number, trans_num, placed_at,"
                " stake_cents, net_stake_cents, total_odds, potential_win_cents, selection_count, status,"
                " win_cents, settled_at, reply)"
                " WITH RECURSIVE n(i) AS (SELECT CAST(?1 AS BIGINT) UNION ALL SELECT i + 1 FROM n"
                " WHERE i + 1 < CAST(?2 AS BIGINT))"
                " SELECT ?3 + i % ?6, ?4 + i % ?6, ?5 + i % ?6, i / ?6 + 1, 0, ?7, 500, 500, 3.7, 1850, 2,"
                " CASE i % 10 WHEN 0 THEN 'won' WHEN 1 THEN 'paid' ELSE 'lost' END,"
                " CASE WHEN i % 10 < 2 THEN 1850 ELSE 0 END, ?7, 'RECEIPT=0' FROM n");
            q.Bind(1, from).Bind(2, to).Bind(3, FirstBenchTerminal).Bind(4, firsts.second).Bind(5, firsts.first);
            q.Bind(6, Options.Counters).Bind(7, at);
            q.Run();
        }
        for (int position : {1, 2}) {
            db.Query("INSERT INTO bet_selections (bet_id, position, event_code, title, selection, odds, bet_type,"
                     " odds_text, outcome_code)"
                     " SELECT id, CAST(?1 AS INTEGER), '901', 'Old Rovers v Old Athletic', 'Home', 1.85, 1, '1.85', 4"
                     " FROM bets WHERE terminal_id >= ?2")
                .Bind(1, position)
                .Bind(2, FirstBenchTerminal)
                .Run();
        }
        db.Query("INSERT INTO sms_outbox (bet_id, terminal_id, mobile, message, created_at, state, handed_at)"
                 " SELECT id, terminal_id, '+353851234567', 'Receipt', placed_at, 'sent', placed_at FROM bets"
                 " WHERE terminal_id >= ?1")
            .Bind(1, FirstBenchTerminal)
            .Run();
        db.Query("INSERT INTO bet_payouts (bet_id, terminal_id, session_id, operator_id, amount_cents, paid_at)"
                 " SELECT id, terminal_id, session_id, operator_id, win_cents, settled_at FROM bets"
                 " WHERE terminal_id >= ?1 AND status = 'paid'")
            .Bind(1, FirstBenchTerminal)
            .Run();
    });
    // A PostgreSQL server gathers its planner statistics on its own after a large change; here the
    // requests come at once.
    if (db.IsPostgres())
        db.Execute("ANALYZE");
}

std::string PlaceBody(const std::string& session, int rnd) {
    return session +
           "&BET_TYPE=35000&BET_TYPE_1=1&BET_TYPE_2=1&LC=35000&COUPON_TYPE=35000&MCOUNT=2&STAKE=5.00"
           "&OBJECTS_ARR=1011%2C1022&EVENT_ARR=101%2C102&ODDS_ARR=1.85%2C4.00&TOT_ODDS=7.40&RND=" +
           std::to_string(rnd) + "&OBJ_DATA_ARR=1011%2C1.85%2C4%2C0042%3B1022%2C4.00%2C2%2C7312";
}

// Requests per second of `count` calls of request(i); stops the benchmark on the first refusal.
double Rate(benchmark::State& state, int count, const std::function<std::string(int)>& request,
            const char* what) {
    const auto t0 = Clock::now();
    for (int i = 1; i <= count; ++i) {
        const std::string error = request(i);
        if (!error.empty()) {
            state.SkipWithError((std::string(what) + ": " + error).c_str());
            return 0;
        }
    }
    return count / std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_History(benchmark::State& state) {
    const long long size = state.range(0);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kalvo-bench-history-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        TTestDatabase database(dir);
        TServerConfig config;
        config.DatabasePath = database.Target();
        TKalvoServer server(config);
        TRates rates;
        {
            TDatabasePool::TLease db = server.Pool().Acquire();
            TSeedOptions seed;
            seed.PasswordIterations = 1000;
            TSeeder::Seed(*db, seed);
            const auto firsts = AddCounters(*db);
            AddShopTrader(*db);
            const auto t0 = Clock::now();
            FillHistory(*db, size, firsts);
            rates.Fill = std::chrono::duration<double>(Clock::now() - t0).count();
        }
        server.Start();

        httplib::Client client("127.0.0.1", server.Port());
        client.set_read_timeout(60, 0);
        const auto post = [&](const std::string& path, const std::string& body) {
            const auto r = client.Post(path, body, "application/x-www-form-urlencoded");
            return r ? r->body : std::string();
        };
        const std::string logon = post("/scripts/login", "username=bench0&password=bench-password&SessionID=000100000"
                                                         "&CKey=000000001&SKey=000000002&AppVersion=4.11&ForceLogin=1");
        const std::string terminal = Field(logon, "TerminalID");
        const std::string session = "loginid=" + Field(logon, "LoginID") + "&sessionid=000100000";
        const std::string data1 = "?data1=" + terminal;
        const auto refusal = [](const std::string& reply, const char* key) {
            return Field(reply, key) == "0" ? std::string() : reply.empty() ? "no reply" : reply;
        };
        const std::string today = TClock::Today();
        const std::string tomorrow =
            TClock::Format(TClock::Current() + std::chrono::hours(24)).substr(0, 10);

        for (auto _ : state) {
            rates.Place = Rate(state, Options.Placings, [&](int i) {
                return refusal(post("/scripts/place" + data1, PlaceBody(session, i)), "ERRCODE");
            }, "placing");
            rates.Lookup = Rate(state, Options.Lookups, [&](int i) {
                // Receipts 1.. of the counter: its filled bets, or at size 0 the ones just placed.
                const long long receipt = 1 + (i - 1) % std::max<long long>(1, std::max<long long>(
                                                    size / Options.Counters, Options.Placings));
                const std::string reply = post("/scripts/getwin" + data1,
                                               session + "&Type=1&RECEIPT=" + terminal + "." +
                                                   std::to_string(receipt));
                // Won, lost or not yet settled: each an answer about the one bet found.
                const std::string code = Field(reply, "ERRCODE");
                return code == "0" || code == "2" || code == "3" ? std::string() : reply;
            }, "payout lookup");
            rates.Report = Rate(state, Options.Reports, [&](int) {
                return refusal(post("/scripts/getreport" + data1,
                                    session + "&STARTDATE=" + today + "&ENDDATE=" + tomorrow),
                               "ERRCODE");
            }, "report");
            const std::string cookie = TraderCookie(server.Port(), "bench-trader", "bench-password");
            rates.Page = Rate(state, Options.Pages, [&](int) {
                const auto page = client.Get("/web/admin/sms", {{"Cookie", cookie}});
                return page && page->status == 200 ? std::string()
                                                   : page ? "status " + std::to_string(page->status)
                                                          : "no reply";
            }, "outbox page");
        }
        server.Stop();
        state.counters["bets"] = static_cast<double>(size);
        state.counters["fill_s"] = rates.Fill;
        state.counters["place_per_s"] = rates.Place;
        state.counters["getwin_per_s"] = rates.Lookup;
        state.counters["report_per_s"] = rates.Report;
        state.counters["outbox_page_per_s"] = rates.Page;
        Results[size] = rates;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::vector<long long> ParseSizes(const std::string& text) {
    std::vector<long long> sizes;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        const auto value = TFormData::ParseInt(text.substr(from, comma - from));
        if (!value || *value < 0)
            throw std::invalid_argument("--sizes takes whole numbers of bets separated by commas");
        sizes.push_back(*value);
        from = comma + 1;
    }
    return sizes;
}

// Takes this program's own options out of argv and leaves the benchmark library's.
void ReadOptions(int& argc, char** argv) {
    const std::map<std::string, int*> counts = {{"--counters=", &Options.Counters},
                                                {"--placings=", &Options.Placings},
                                                {"--lookups=", &Options.Lookups},
                                                {"--reports=", &Options.Reports},
                                                {"--pages=", &Options.Pages}};
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool mine = false;
        if (arg.rfind("--sizes=", 0) == 0) {
            Options.Sizes = ParseSizes(arg.substr(8));
            mine = true;
        }
        for (const auto& [name, target] : counts) {
            if (arg.rfind(name, 0) == 0) {
                const auto value = TFormData::ParseInt(arg.substr(name.size()));
                if (!value || *value <= 0)
                    throw std::invalid_argument(name + " takes a positive whole number");
                *target = static_cast<int>(*value);
                mine = true;
            }
        }
        if (!mine)
            argv[kept++] = argv[i];
    }
    argc = kept;
}

void PrintRatios() {
    if (Results.empty())
        return;
    const TRates& first = Results.begin()->second;
    const auto ratio = [](double value, double base) { return base > 0 ? value / base : 0.0; };
    std::printf("\n%12s %9s %10s %7s %10s %7s %10s %7s %10s %7s\n", "bets", "fill s", "place/s", "ratio",
                "getwin/s", "ratio", "report/s", "ratio", "outbox/s", "ratio");
    for (const auto& [size, r] : Results)
        std::printf("%12lld %9.1f %10.0f %7.2f %10.0f %7.2f %10.0f %7.2f %10.0f %7.2f\n", size, r.Fill, r.Place,
                    ratio(r.Place, first.Place), r.Lookup, ratio(r.Lookup, first.Lookup), r.Report,
                    ratio(r.Report, first.Report), r.Page, ratio(r.Page, first.Page));
    std::printf("ratio: the rate at that size over the rate at %lld bets (1.00 = as fast)\n",
                Results.begin()->first);
}

} // namespace

int main(int argc, char** argv) {
    try {
        ReadOptions(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    auto* bench = benchmark::RegisterBenchmark("BM_History", BM_History);
    for (const long long size : Options.Sizes)
        bench->Arg(size);
    bench->ArgName("bets")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
