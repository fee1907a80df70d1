// kalvo-server under counter load: 20 terminals at once on loopback, each logging on and then asking
// for its parameters again and again (a fresh connection per request, as the terminal makes them).
// Reports requests per second and the 99th percentile latency, for logons and for TERMPARAMS.
#include "Database.h"
#include "FormData.h"
#include "KalvoServer.h"
#include "PasswordHash.h"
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
constexpr int ParamRequestsPerClient = 100;
constexpr auto TimeLimit = std::chrono::seconds(90);

struct TLatencies {
    std::mutex Mutex;
    std::vector<double> LogonMs;
    std::vector<double> ParamsMs;
    std::atomic<int> Failures{0};
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

std::string Field(const std::string& body, const std::string& key) {
    const size_t at = body.find(key + "=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 1;
    return body.substr(from, body.find("\r\n", from) - from);
}

void RunClient(int port, int index, Clock::time_point deadline, TLatencies& out) {
    httplib::Client client("127.0.0.1", port);
    const std::string user = "bench" + std::to_string(index);
    const std::string number = std::to_string(100000 + index);
    auto t0 = Clock::now();
    const auto logon = client.Post("/scripts/login",
                                   "username=" + user + "&password=bench-password&SessionID=000" + number +
                                       "&CKey=000000001&SKey=000000002&AppVersion=4.11&ForceLogin=1",
                                   "application/x-www-form-urlencoded");
    const double logonMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const std::string loginId = logon ? Field(logon->body, "LoginID") : std::string();
    const std::string terminal = logon ? Field(logon->body, "TerminalID") : std::string();
    if (loginId.empty()) {
        ++out.Failures;
        return;
    }
    std::vector<double> params;
    const std::string body = "loginid=" + loginId + "&sessionid=" + number;
    for (int i = 0; i < ParamRequestsPerClient && Clock::now() < deadline; ++i) {
        t0 = Clock::now();
        const auto r = client.Post(("/scripts/termparams?data1=" + terminal).c_str(), body,
                                   "application/x-www-form-urlencoded");
        params.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r || r->status != 200 || Field(r->body, "STATUS") != "0")
            ++out.Failures;
    }
    client.Post(("/scripts/logout?data1=" + terminal).c_str(), body + "&logoutlogid=" + loginId,
                "application/x-www-form-urlencoded");
    std::lock_guard lock(out.Mutex);
    out.LogonMs.push_back(logonMs);
    out.ParamsMs.insert(out.ParamsMs.end(), params.begin(), params.end());
}

void BM_TwentyTerminalsLogonAndParameters(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kalvo-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        TServerConfig config;
        config.DatabasePath = (dir / "bench.db").string();
        config.Threads = 24;
        TKalvoServer server(config);
        {
            TDatabasePool::TLease db = server.Pool().Acquire();
            TSeeder::Seed(*db);
            // Real password hashing cost: the logon figures include one PBKDF2 per logon.
            db->InTransaction([&] {
                for (int i = 0; i < Clients; ++i)
                    TSeeder::AddOperator(*db, "bench" + std::to_string(i), "bench-password", 1 + i % 4,
                                         TPasswordHash::DefaultIterations);
            });
        }
        server.Start();

        TLatencies latencies;
        double seconds = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            std::vector<std::thread> clients;
            for (int i = 0; i < Clients; ++i)
                clients.emplace_back(RunClient, server.Port(), i, start + TimeLimit, std::ref(latencies));
            for (auto& t : clients)
                t.join();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        const double requests = static_cast<double>(latencies.LogonMs.size() * 2 + latencies.ParamsMs.size());
        state.counters["clients"] = Clients;
        state.counters["requests"] = requests;
        state.counters["failures"] = latencies.Failures.load();
        state.counters["req_per_s"] = requests / seconds;
        state.counters["logon_p99_ms"] = Percentile(latencies.LogonMs, 0.99);
        state.counters["params_p50_ms"] = Percentile(latencies.ParamsMs, 0.50);
        state.counters["params_p99_ms"] = Percentile(latencies.ParamsMs, 0.99);
        std::vector<double> all = latencies.ParamsMs;
        all.insert(all.end(), latencies.LogonMs.begin(), latencies.LogonMs.end());
        state.counters["all_p99_ms"] = Percentile(all, 0.99);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_TwentyTerminalsLogonAndParameters)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
