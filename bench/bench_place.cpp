// PLACE under counter load: 20 terminals at once on loopback, each logged on and placing two-selection
// bets one after the other (a fresh connection per request, as the terminal makes them). Every bet is
// checked against the fixtures and written in its own transaction. Reports bets per second and the
// median and 99th percentile latency.
#include "Database.h"
#include "KalvoServer.h"
#include "Seeder.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kalvo_server;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Clients = 20;
constexpr int BetsPerClient = 50;

struct TResults {
    std::mutex Mutex;
    std::vector<double> PlaceMs;
    std::atomic<int> Failures{0};
};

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

void RunClient(int port, int index, TResults& out) {
    httplib::Client client("127.0.0.1", port);
    const std::string number = std::to_string(100000 + index);
    const std::string logonBody = "username=bench" + std::to_string(index) +
                                  "&password=bench-password&SessionID=000" + number +
                                  "&CKey=000000001&SKey=000000002&AppVersion=4.11&ForceLogin=1";
    // Twenty connects at the same instant can overflow the listen queue; a terminal would log on again.
    httplib::Result logon = client.Post("/scripts/login", logonBody, "application/x-www-form-urlencoded");
    for (int attempt = 0; !logon && attempt < 3; ++attempt)
        logon = client.Post("/scripts/login", logonBody, "application/x-www-form-urlencoded");
    const std::string loginId = logon ? Field("\r\n" + logon->body, "LoginID") : std::string();
    const std::string terminal = logon ? Field("\r\n" + logon->body, "TerminalID") : std::string();
    if (loginId.empty()) {
        ++out.Failures;
        return;
    }
    const std::string path = "/scripts/place?data1=" + terminal;
    const std::string session = "loginid=" + loginId + "&sessionid=" + number;
    std::vector<double> times;
    for (int i = 0; i < BetsPerClient; ++i) {
        const auto t0 = Clock::now();
        const auto r = client.Post(path.c_str(), PlaceBody(session, index * 1000 + i + 1),
                                   "application/x-www-form-urlencoded");
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r || Field("\r\n" + r->body, "ERRCODE") != "0")
            ++out.Failures;
    }
    std::lock_guard lock(out.Mutex);
    out.PlaceMs.insert(out.PlaceMs.end(), times.begin(), times.end());
}

void BM_TwentyTerminalsPlacing(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kalvo-bench-place-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        TServerConfig config;
        config.DatabasePath = (dir / "bench.db").string();
        config.Threads = 24;
        TKalvoServer server(config);
        {
            TDatabasePool::TLease db = server.Pool().Acquire();
            TSeedOptions seed;
            seed.PasswordIterations = 1000;
            TSeeder::Seed(*db, seed);
            db->InTransaction([&] {
                for (int i = 0; i < Clients; ++i)
                    TSeeder::AddOperator(*db, "bench" + std::to_string(i), "bench-password", 1 + i % 4, 1000);
            });
        }
        server.Start();

        TResults results;
        double seconds = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            std::vector<std::thread> clients;
            for (int i = 0; i < Clients; ++i)
                clients.emplace_back(RunClient, server.Port(), i, std::ref(results));
            for (auto& t : clients)
                t.join();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        state.counters["clients"] = Clients;
        state.counters["bets"] = static_cast<double>(results.PlaceMs.size());
        state.counters["failures"] = results.Failures.load();
        state.counters["place_per_s"] = static_cast<double>(results.PlaceMs.size()) / seconds;
        state.counters["place_p50_ms"] = Percentile(results.PlaceMs, 0.50);
        state.counters["place_p99_ms"] = Percentile(results.PlaceMs, 0.99);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_TwentyTerminalsPlacing)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
