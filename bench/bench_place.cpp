// PLACE under counter load: 20 or 200 terminals at once on loopback, each logged on at its own
// counter and placing two-selection bets one after the other for a fixed time (a fresh connection
// per request, as the terminal makes them), against one or two kalvo-server programs on one
// database. Reports placings per second and the median and 99th percentile latency, beside what the
// storage itself does on this machine: one-row inserts, each committed on its own, through the same
// connection code and pragmas (one writer on SQLite, as many connections as terminals on PostgreSQL),
// and the placings' share of that.
//
// The database is an SQLite file, or with KALVO_TEST_DB set (scripts/with-postgres) a new PostgreSQL
// database; two server processes need PostgreSQL. Every bet is checked against the fixtures and
// written in its own transaction.
//
// A second benchmark shows the server tier scaling: 1, 2 and 3 programs, each held to a fixed share
// of a core, on PostgreSQL (below, BM_CappedProcesses). Run as root for the cgroup cpu controller:
//   scripts/with-postgres build/bench/bench_place --benchmark_filter=BM_CappedProcesses
#include "storage/Database.h"
#include "storage/Migrations.h"
#include "seed/Seeder.h"
#include "TestDatabase.h"
#include "CpuCap.h"
#include "NginxBalancer.h"
#include "ProcessUsage.h"

#include <QProcess>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kalvo_server;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto Window = std::chrono::seconds(8);
constexpr auto AnchorWindow = std::chrono::seconds(3);
constexpr int FirstBenchTerminal = 1000;

struct TResults {
    std::mutex Mutex;
    std::vector<double> PlaceMs;
    std::atomic<int> Failures{0};
    // Request and reply of every placing on the wire, HTTP heads included.
    std::atomic<long long> RequestBytes{0};
    std::atomic<long long> ReplyBytes{0};
};

// The head the terminal's HTTP client sends with a placing, for the bytes on the wire.
std::size_t TerminalHeadBytes(const std::string& path, std::size_t bodyBytes) {
    return ("POST " + path +
            " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"
            "User-Agent: Mozilla/3.0 (compatible; Kalvo Terminal)\r\nAccept: text/html, */*\r\n"
            "Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\nContent-Length: " +
            std::to_string(bodyBytes) + "\r\n\r\n")
        .size();
}

std::size_t ReplyHeadBytes(const httplib::Response& r) {
    std::size_t bytes = std::string("HTTP/1.1 200 OK\r\n\r\n").size();
    for (const auto& [name, value] : r.headers)
        bytes += name.size() + value.size() + 4;
    return bytes;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

std::string Field(const std::string& body, const std::string& key) {
    const size_t at = body.find("\r\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 3;
    return body.substr(from, body.find("\r\n", from) - from);
}

std::string PlaceBody(const std::string& session, int rnd) {
    return session +
           "&BET_TYPE=35000&BET_TYPE_1=1&BET_TYPE_2=1&LC=35000&COUPON_TYPE=35000&MCOUNT=2&STAKE=5.00"
           "&OBJECTS_ARR=1011%2C1022&EVENT_ARR=101%2C102&ODDS_ARR=1.85%2C4.00&TOT_ODDS=7.40&RND=" +
           std::to_string(rnd) + "&OBJ_DATA_ARR=1011%2C1.85%2C4%2C0042%3B1022%2C4.00%2C2%2C7312";
}

// Logs terminal `index` on, waits for every other terminal, then places until the window ends.
void RunClient(int port, int index, std::atomic<int>& ready, int clients, Clock::time_point& end,
               TResults& out, Clock::duration window) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    const std::string number = std::to_string(100000 + index);
    const std::string logonBody = "username=bench" + std::to_string(index) +
                                  "&password=bench-password&SessionID=000" + number +
                                  "&CKey=000000001&SKey=000000002&AppVersion=4.11&ForceLogin=1";
    // Many connects at the same instant can overflow the listen queue, and the password checks take a
    // few log-ins at a time and answer the others busy; a terminal would log on again.
    httplib::Result logon = client.Post("/scripts/login", logonBody, "application/x-www-form-urlencoded");
    for (int attempt = 0; attempt < 50 && (!logon || Field("\r\n" + logon->body, "ERRCODE") == "1203");
         ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 10 * (index % 10)));
        logon = client.Post("/scripts/login", logonBody, "application/x-www-form-urlencoded");
    }
    const std::string loginId = logon ? Field("\r\n" + logon->body, "LoginID") : std::string();
    const std::string terminal = logon ? Field("\r\n" + logon->body, "TerminalID") : std::string();
    if (loginId.empty() && ++out.Failures < 4)
        std::fprintf(stderr, "logon: %s\n",
                     logon ? logon->body.c_str() : httplib::to_string(logon.error()).c_str());
    if (++ready == clients)
        end = Clock::now() + window;
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (loginId.empty())
        return;
    const std::string path = "/scripts/place?data1=" + terminal;
    const std::string session = "loginid=" + loginId + "&sessionid=" + number;
    std::vector<double> times;
    for (int i = 1; Clock::now() < end; ++i) {
        const auto t0 = Clock::now();
        const std::string body = PlaceBody(session, i);
        const auto r = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        out.RequestBytes += static_cast<long long>(TerminalHeadBytes(path, body.size()) + body.size());
        if (r)
            out.ReplyBytes += static_cast<long long>(ReplyHeadBytes(*r) + r->body.size());
        if (!r || Field("\r\n" + r->body, "ERRCODE") != "0") {
            // The first few say why a run failed; thousands would bury the figures.
            if (++out.Failures < 4)
                std::fprintf(stderr, "%s\n", r ? r->body.c_str() : httplib::to_string(r.error()).c_str());
        }
    }
    std::lock_guard lock(out.Mutex);
    out.PlaceMs.insert(out.PlaceMs.end(), times.begin(), times.end());
}

// The demo data and one counter with its own operator for every bench terminal.
void Prepare(const std::string& target, int terminals) {
    const auto db = TDatabase::Open(target);
    TMigrations::Apply(*db);
    TSeedOptions seed;
    seed.PasswordIterations = 1000;
    TSeeder::Seed(*db, seed);
    db->InTransaction([&] {
        for (int i = 0; i < terminals; ++i) {
            const int id = FirstBenchTerminal + i;
            db->Query("INSERT INTO terminals (id, shop_id, name) VALUES (?1, 1, ?2)")
                .Bind(1, id)
                .Bind(2, "Bench " + std::to_string(i))
                .Run();
            TSeeder::AddOperator(*db, "bench" + std::to_string(i), "bench-password", id, 1000);
        }
        db->AfterExplicitIds();
    });
}

// Commits per second of one small insert per transaction, from `writers` connections at once.
double AnchorCommitsPerSecond(const std::string& target, int writers) {
    {
        const auto db = TDatabase::Open(target);
        db->EnableWal();
        db->Execute("CREATE TABLE bench_anchor (id BIGINT PRIMARY KEY, note TEXT NOT NULL)");
    }
    std::atomic<long> commits{0};
    const Clock::time_point end = Clock::now() + AnchorWindow;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            const auto db = TDatabase::Open(target);
            for (std::int64_t id = std::int64_t{w} << 32; Clock::now() < end; ++id) {
                db->InTransaction([&] {
                    db->Query("INSERT INTO bench_anchor (id, note) VALUES (?1, ?2)")
                        .Bind(1, id)
                        .Bind(2, "x")
                        .Run();
                });
                ++commits;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    TDatabase::Open(target)->Execute("DROP TABLE bench_anchor");
    return static_cast<double>(commits.load()) / std::chrono::duration<double>(AnchorWindow).count();
}

// A kalvo-server program on the database; its port once it listens, 0 when it never does.
int StartServer(QProcess& process, const std::string& target) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Every bench terminal logs on from this one address at the same moment.
    process.start(KALVO_SERVER_PATH, {"--db", QString::fromStdString(target), "--listen", "127.0.0.1:0",
                                      "--login-tries", "100000/100000"});
    const QRegularExpression listening("listening on http://127\\.0\\.0\\.1:(\\d+)");
    QString output;
    while (process.waitForReadyRead(30000)) {
        output += QString::fromUtf8(process.readAll());
        if (const auto match = listening.match(output); match.hasMatch())
            return match.captured(1).toInt();
    }
    return 0;
}

void BM_Placing(benchmark::State& state) {
    const int terminals = static_cast<int>(state.range(0));
    const int processes = static_cast<int>(state.range(1));
    if (processes > 1 && !TTestDatabase::OnPostgres()) {
        state.SkipWithError("several server processes need PostgreSQL (KALVO_TEST_DB)");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kalvo-bench-place-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        TTestDatabase database(dir);
        Prepare(database.Target(), terminals);
        const double anchor = AnchorCommitsPerSecond(
            database.Target(), TTestDatabase::OnPostgres() ? std::min(terminals, 20) : 1);
        std::list<QProcess> servers;
        std::vector<int> ports;
        for (int p = 0; p < processes; ++p)
            ports.push_back(StartServer(servers.emplace_back(), database.Target()));
        if (std::count(ports.begin(), ports.end(), 0) > 0) {
            state.SkipWithError("a server did not start");
            return;
        }

        TResults results;
        for (auto _ : state) {
            std::atomic<int> ready{0};
            Clock::time_point end = Clock::time_point::max();
            std::vector<std::thread> clients;
            for (int i = 0; i < terminals; ++i)
                clients.emplace_back(RunClient, ports[static_cast<size_t>(i % processes)], i, std::ref(ready),
                                     terminals, std::ref(end), std::ref(results), Clock::duration(Window));
            for (auto& t : clients)
                t.join();
        }
        for (QProcess& server : servers) {
            server.terminate();
            server.waitForFinished(10000);
        }
        state.counters["terminals"] = terminals;
        state.counters["processes"] = processes;
        state.counters["bets"] = static_cast<double>(results.PlaceMs.size());
        state.counters["failures"] = results.Failures.load();
        const double placings =
            static_cast<double>(results.PlaceMs.size()) / std::chrono::duration<double>(Window).count();
        state.counters["place_per_s"] = placings;
        state.counters["anchor_commits_per_s"] = anchor;
        state.counters["share_pct"] = anchor > 0 ? 100.0 * placings / anchor : 0.0;
        state.counters["place_p50_ms"] = Percentile(results.PlaceMs, 0.50);
        state.counters["place_p99_ms"] = Percentile(results.PlaceMs, 0.99);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The server tier's scaling: 1, 2 and 3 kalvo-server programs on one PostgreSQL database, each held
// to the same share of a core (KALVO_BENCH_CORE_SHARE, 0.1 by default) so that the database and the
// terminals here keep spare CPU, under the same load of CappedTerminals terminals spread over them in
// turn, straight or through nginx (configured from the shipped example, uncapped). Reports placings
// per second, their ratio to one program's, how often the programs used their
// whole share (near 1: the share bounds them, the tier scales; well below: something they share holds
// them up), and per placing the CPU of the programs and of PostgreSQL and the bytes on the wire.
constexpr int CappedTerminals = 48;
constexpr auto CappedWindow = std::chrono::seconds(10);
// Placings per second of one program, straight and through nginx.
double OneCappedProcess[2] = {0, 0};

double CoreShare() {
    const char* text = std::getenv("KALVO_BENCH_CORE_SHARE");
    const double share = text ? std::atof(text) : 0.1;
    return share > 0 && share <= 1 ? share : 0.1;
}

// The PostgreSQL server process (the postmaster) on this machine that serves target; 0 when unknown.
long Postmaster(const std::string& target) {
    const auto db = TDatabase::Open(target);
    TStatement& q = db->Query("SELECT pg_backend_pid()");
    const long backend = q.Step() ? static_cast<long>(q.Int(0)) : 0;
    q.Reset();
    std::ifstream stat("/proc/" + std::to_string(backend) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (backend == 0 || close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    long parent = 0;
    fields >> state >> parent;
    return parent;
}

void BM_CappedProcesses(benchmark::State& state) {
    const int processes = static_cast<int>(state.range(0));
    const bool throughNginx = state.range(1) != 0;
    if (!TTestDatabase::OnPostgres()) {
        state.SkipWithError("several server processes need PostgreSQL (KALVO_TEST_DB)");
        return;
    }
    if (throughNginx && TNginxBalancer::Program().isEmpty()) {
        state.SkipWithError("nginx is not installed (scripts/setup)");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kalvo-bench-capped-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        TTestDatabase database(dir);
        Prepare(database.Target(), CappedTerminals);
        // The programs end before their groups go (a group with a process in it cannot be removed).
        std::list<TCpuCap> caps;
        std::list<QProcess> servers;
        std::vector<int> ports;
        for (int p = 0; p < processes; ++p) {
            QProcess& server = servers.emplace_back();
            ports.push_back(StartServer(server, database.Target()));
            const TCpuCap& cap =
                caps.emplace_back(server.processId(), CoreShare(),
                                  "kalvo-bench-" + std::to_string(::getpid()) + "-" + std::to_string(p));
            if (cap.How().empty()) {
                state.SkipWithError("cannot cap a process: no writable cgroup cpu controller, no cpulimit");
                return;
            }
        }
        if (std::count(ports.begin(), ports.end(), 0) > 0) {
            state.SkipWithError("a server did not start");
            return;
        }
        const long postmaster = Postmaster(database.Target());
        std::unique_ptr<TNginxBalancer> nginx;
        if (throughNginx) {
            nginx = std::make_unique<TNginxBalancer>(dir, ports);
            if (!nginx->Error().empty()) {
                state.SkipWithError(nginx->Error().c_str());
                return;
            }
        }

        TResults results;
        TProcessUsage serverUse, databaseUse;
        for (auto _ : state) {
            std::atomic<int> ready{0};
            Clock::time_point end = Clock::time_point::max();
            std::vector<std::thread> clients;
            for (int i = 0; i < CappedTerminals; ++i)
                clients.emplace_back(
                    RunClient, nginx ? nginx->Port() : ports[static_cast<size_t>(i % processes)], i,
                    std::ref(ready), CappedTerminals, std::ref(end), std::ref(results), CappedWindow);
            // The figures of the placing window alone, not of the log-ons before it.
            while (ready < CappedTerminals)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            TProcessUsage serversBefore;
            for (QProcess& server : servers)
                serversBefore += TProcessUsage::Of(server.processId());
            const TProcessUsage databaseBefore = TProcessUsage::WithChildren(postmaster);
            std::this_thread::sleep_for(CappedWindow);
            for (QProcess& server : servers)
                serverUse += TProcessUsage::Of(server.processId());
            serverUse = serverUse - serversBefore;
            databaseUse = TProcessUsage::WithChildren(postmaster) - databaseBefore;
            for (auto& t : clients)
                t.join();
        }
        double throttled = 0;
        for (const TCpuCap& cap : caps)
            throttled += cap.ThrottledShare() / processes;
        for (QProcess& server : servers) {
            server.terminate();
            server.waitForFinished(10000);
        }
        const double bets = static_cast<double>(results.PlaceMs.size());
        const double placings = bets / std::chrono::duration<double>(CappedWindow).count();
        nginx.reset();
        if (processes == 1)
            OneCappedProcess[throughNginx] = placings;
        state.SetLabel(caps.front().How());
        state.counters["processes"] = processes;
        state.counters["core_share"] = CoreShare();
        state.counters["failures"] = results.Failures.load();
        state.counters["place_per_s"] = placings;
        const double one = OneCappedProcess[throughNginx];
        state.counters["x_one_process"] = one > 0 ? placings / one : 0.0;
        state.counters["nginx"] = throughNginx;
        state.counters["throttled"] = throttled;
        state.counters["place_p50_ms"] = Percentile(results.PlaceMs, 0.50);
        state.counters["server_cpu_ms"] = bets > 0 ? 1000.0 * serverUse.CpuSeconds / bets : 0.0;
        state.counters["pg_cpu_ms"] =
            bets > 0 && postmaster > 0 ? 1000.0 * databaseUse.CpuSeconds / bets : 0.0;
        state.counters["req_bytes"] = bets > 0 ? static_cast<double>(results.RequestBytes) / bets : 0.0;
        state.counters["reply_bytes"] = bets > 0 ? static_cast<double>(results.ReplyBytes) / bets : 0.0;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_CappedProcesses)
    ->ArgNames({"processes", "nginx"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_Placing)
    ->ArgNames({"terminals", "processes"})
    ->Args({20, 1})
    ->Args({200, 1})
    ->Args({20, 2})
    ->Args({200, 2})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
