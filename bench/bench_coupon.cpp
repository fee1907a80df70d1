// The coupon's largest request: the 2,000-match set (LLOFFERURL) answered by kalvo-server in-process
// on loopback, from the request sent to the last byte read, with the reply's size as a counter. A
// second benchmark times seeding the demo data, fixtures included, into an empty database.
#include "Database.h"
#include "FixtureSeeder.h"
#include "FormData.h"
#include "KalvoServer.h"
#include "Migrations.h"
#include "Seeder.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <random>
#include <string>

using namespace kalvo_server;

namespace {

std::filesystem::path TempFolder() {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kalvo-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string Field(const std::string& body, const std::string& key) {
    const size_t at = body.find(key + "=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 1;
    return body.substr(from, body.find("\r\n", from) - from);
}

TSeedOptions QuickSeed() {
    TSeedOptions seed;
    seed.PasswordIterations = 1000;
    return seed;
}

void BM_LargeSetOfMatches(benchmark::State& state) {
    const auto dir = TempFolder();
    {
        TServerConfig config;
        config.DatabasePath = (dir / "kalvo.db").string();
        TKalvoServer server(config);
        {
            TDatabasePool::TLease db = server.Pool().Acquire();
            TSeeder::Seed(*db, QuickSeed());
        }
        server.Start();
        httplib::Client client("127.0.0.1", server.Port());
        const auto logon = client.Post("/scripts/login",
                                       "username=demo&password=demo1234&SessionID=000000001&AppVersion=4.11",
                                       "application/x-www-form-urlencoded");
        const std::string body = TFormData::Encode({{"loginid", logon ? Field(logon->body, "LoginID") : ""},
                                                    {"sessionid", "1"},
                                                    {"cat", std::to_string(TFixtureSeeder::LargeSetId)},
                                                    {"oddstype", "2"}});
        const std::string path = "/scripts/offers?data1=" + (logon ? Field(logon->body, "TerminalID") : "0");
        size_t bytes = 0;
        for (auto _ : state) {
            const auto reply = client.Post(path, body, "application/x-www-form-urlencoded");
            if (!reply || Field(reply->body, "ITEM_COUNT") != std::to_string(TFixtureSeeder::LargeSetSize)) {
                state.SkipWithError("the large set was not answered in full");
                break;
            }
            bytes = reply->body.size();
        }
        state.counters["reply_bytes"] = static_cast<double>(bytes);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LargeSetOfMatches)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeedDemoData(benchmark::State& state) {
    const auto dir = TempFolder();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = (dir / ("seed" + std::to_string(round++) + ".db")).string();
        const auto db = TDatabase::Open(path);
        TMigrations::Apply(*db);
        state.ResumeTiming();
        TSeeder::Seed(*db, QuickSeed());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SeedDemoData)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
