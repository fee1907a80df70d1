// The coupon's largest request: a set of matches (LLOFFERURL) answered by kalvo-server in-process on
// loopback, from the request sent to the last byte read, with the reply's size as a counter, at each
// size of set and with the growth between them. A second benchmark times seeding the demo data,
// fixtures included, into an empty database.
//
//   bench_coupon [--sizes=500,5000,50000] [benchmark options]
#include "BenchSizes.h"
#include "storage/Database.h"
#include "seed/FixtureSeeder.h"
#include "http/FormData.h"
#include "KalvoServer.h"
#include "storage/Migrations.h"
#include "seed/Seeder.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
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

// One server for every size: the demo data plus a set of matches of each size.
class TSetServer {
public:
    static constexpr int FirstSetId = 900;

    explicit TSetServer(const std::vector<int64_t>& sizes) : FDir(TempFolder()) {
        TServerConfig config;
        config.DatabasePath = (FDir / "kalvo.db").string();
        FServer = std::make_unique<TKalvoServer>(config);
        {
            TDatabasePool::TLease db = FServer->Pool().Acquire();
            TSeeder::Seed(*db, QuickSeed());
            int firstCode = 100000;
            for (size_t k = 0; k < sizes.size(); ++k) {
                db->InTransaction([&] {
                    TFixtureSeeder::AddMatchSet(*db, std::time(nullptr), SetId(k),
                                                "Football - " + std::to_string(sizes[k]) + " matches",
                                                static_cast<int>(sizes[k]), firstCode);
                });
                firstCode += static_cast<int>(sizes[k]);
            }
        }
        FServer->Start();
        FClient = std::make_unique<httplib::Client>("127.0.0.1", FServer->Port());
        const auto logon = FClient->Post("/scripts/login",
                                         "username=demo&password=demo1234&SessionID=000000001&AppVersion=4.11",
                                         "application/x-www-form-urlencoded");
        FLoginId = logon ? Field(logon->body, "LoginID") : "";
        FTerminalId = logon ? Field(logon->body, "TerminalID") : "0";
        // Each set asked once before timing: the first request prepares the statements and warms
        // the database's cache.
        for (size_t k = 0; k < sizes.size(); ++k)
            Offers(SetId(k), sizes[k]);
    }

    ~TSetServer() {
        FClient.reset();
        FServer.reset();
        std::filesystem::remove_all(FDir);
    }

    static int SetId(size_t index) { return FirstSetId + static_cast<int>(index); }

    // The body of the offers reply for a set, or nothing when it did not come in full.
    std::string Offers(int setId, int64_t size) {
        const std::string body = TFormData::Encode(
            {{"loginid", FLoginId}, {"sessionid", "1"}, {"cat", std::to_string(setId)}, {"oddstype", "2"}});
        const auto reply = FClient->Post("/scripts/offers?data1=" + FTerminalId, body,
                                         "application/x-www-form-urlencoded");
        if (!reply || Field(reply->body, "ITEM_COUNT") != std::to_string(size))
            return {};
        return reply->body;
    }

private:
    std::filesystem::path FDir;
    std::unique_ptr<TKalvoServer> FServer;
    std::unique_ptr<httplib::Client> FClient;
    std::string FLoginId;
    std::string FTerminalId;
};

TSetServer* Sets = nullptr;
std::vector<int64_t> SetSizes;

void BM_SetOfMatches(benchmark::State& state) {
    const int64_t size = state.range(0);
    const size_t index = static_cast<size_t>(std::find(SetSizes.begin(), SetSizes.end(), size) - SetSizes.begin());
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string body = Sets->Offers(TSetServer::SetId(index), size);
        if (body.empty()) {
            state.SkipWithError("the set was not answered in full");
            break;
        }
        bytes = body.size();
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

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
} // namespace

int main(int argc, char** argv) {
    SetSizes = TakeSizes(argc, argv, {500, 5000, 50000});
    TSetServer sets(SetSizes);
    Sets = &sets;
    ApplySizes(benchmark::RegisterBenchmark("BM_SetOfMatches", BM_SetOfMatches)
                   ->Unit(benchmark::kMillisecond)
                   ->Iterations(3)
                   ->UseRealTime(),
               SetSizes);
    benchmark::RegisterBenchmark("BM_SeedDemoData", BM_SeedDemoData)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    TGrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Sets = nullptr;
    return 0;
}
