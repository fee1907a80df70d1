// kalvo-server under counter load: 20 terminals at once on loopback, each logging on and then asking
// for its parameters again and again (a fresh connection per request, as the terminal makes them).
// Reports requests per second and the 99th percentile latency, for logons and for TERMPARAMS.
// A second benchmark times a terminal's request while hundreds of connections stay idle or half-sent,
// a third while 64 clients post log-ins to the client web area, a fourth sets the parameters request's
// rate on keep-alive connections beside the same HTTP stack answering fixed bytes.
#include "storage/Database.h"
#include "http/FormData.h"
#include "http/Html.h"
#include "KalvoServer.h"
#include "base/PasswordHash.h"
#include "http/RequestGate.h"
#include "seed/Seeder.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kalvo_server;
using Clock = std::chrono::steady_clock;

namespace {

// Number of terminal threads started in each round; each logs on as its own operator, so the
// seeding loop below must add this many operators.
constexpr int Clients = 20;
// Upper bound on parameters requests per terminal, so one run sends at most 20 × 100 = 2000 of
// them unless the deadline cuts it short.
constexpr int ParamRequestsPerClient = 100;
// Deadline for a round, counted from its start; it stops both the logon retries and the parameters
// loop, so a stalled server ends the run instead of hanging it.
constexpr auto TimeLimit = std::chrono::seconds(90);

// Results shared by all client threads. Mutex guards the two vectors and the two time points,
// which each client merges once at its end; Failures is atomic because it is bumped mid-run
// without the lock.
struct TLatencies {
    std::mutex Mutex;
    std::vector<double> LogonMs;
    std::vector<double> ParamsMs;
    std::atomic<int> Failures{0};
    // Starts at the latest possible time and ParamsEnd at the earliest, so the first client's
    // std::min/std::max replaces them and the pair ends as the widest span over all clients.
    Clock::time_point ParamsStart = Clock::time_point::max();
    Clock::time_point ParamsEnd = Clock::time_point::min();
};

// Takes values by copy because it sorts them; the caller's vector keeps its order.
double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Index is p × size rounded down, clamped to the last element: with 20 logons and p = 0.99,
    // 19.8 becomes 19, the slowest; with 2000 requests it is 1980, the 1981st smallest.
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

// Reads a "KEY=value" field from a CRLF-separated reply body. An absent key gives an empty string,
// which the callers treat as failure.
std::string Field(const std::string& body, const std::string& key) {
    const size_t at = body.find(key + "=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 1;
    // If the value is the last line with no CRLF after it, find gives npos and substr clamps the
    // length, returning the rest of the body.
    return body.substr(from, body.find("\r\n", from) - from);
}

// libcurl write callback: target is the std::string given as CURLOPT_WRITEDATA. Returning the full
// byte count tells libcurl every byte was taken; any other count would abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// One form POST on a fresh connection, as the terminal sends it (libcurl, no reuse).
struct TPostResult {
    bool Ok = false;
    std::string Body;
    std::string Error;
};

TPostResult PostForm(const std::string& url, const std::string& body) {
    TPostResult result;
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Stops libcurl using signals for timeouts, which is needed when many threads run transfers at
    // once.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Closes the connection after the transfer, so each request pays a fresh TCP connect as the
    // terminal does.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    // Bypasses any proxy set in the environment, so requests go straight to the loopback server.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 60L);
    // libcurl uses this pointer without copying it, so body must stay alive until
    // curl_easy_perform returns; it does, as a caller-held reference.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.Body);
    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    // Counts as success only when the transport worked and the server answered 200. Error then
    // holds the HTTP status text, so a non-200 reply still has something to print.
    result.Ok = rc == CURLE_OK && status == 200;
    result.Error = rc == CURLE_OK ? "HTTP " + std::to_string(status) : curl_easy_strerror(rc);
    return result;
}

// One terminal's session: log on, time up to ParamRequestsPerClient parameters requests, log out,
// then merge its figures into out under the lock. A failed logon counts one failure and returns
// without adding any latency.
void RunClient(const std::string& base, int index, Clock::time_point deadline, TLatencies& out) {
    const std::string user = "bench" + std::to_string(index);
    // Six digits, 100000 + index, so each client has its own number; it goes into both the logon
    // SessionID and the later sessionid, and the two must match.
    const std::string number = std::to_string(100000 + index);
    auto t0 = Clock::now();
    TPostResult logon;
    // Busy password checks (1203) answer at once; the operator presses Login again a moment later.
    do {
        // Body is empty before the first attempt, so the pause applies only to retries.
        if (!logon.Body.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        logon = PostForm(base + "/scripts/login", "username=" + user +
                                                      "&password=bench-password&SessionID=000" + number +
                                                      "&CKey=000000001&SKey=000000002&AppVersion=4.11&"
                                                      "ForceLogin=1");
    } while (logon.Ok && Field(logon.Body, "ERRCODE") == "1203" && Clock::now() < deadline);
    // Logon time runs from the first attempt, so it includes every 1203 retry and its 200 ms
    // pause.
    const double logonMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const std::string loginId = Field(logon.Body, "LoginID");
    const std::string terminal = Field(logon.Body, "TerminalID");
    if (!logon.Ok || loginId.empty()) {
        std::fprintf(stderr, "logon %d failed: %s\n", index,
                     logon.Ok ? logon.Body.substr(0, 120).c_str() : logon.Error.c_str());
        ++out.Failures;
        return;
    }
    std::vector<double> params;
    const std::string body = "loginid=" + loginId + "&sessionid=" + number;
    const std::string paramsUrl = base + "/scripts/termparams?data1=" + terminal;
    const auto phaseStart = Clock::now();
    // Ends after ParamRequestsPerClient requests or at the deadline, whichever comes first.
    for (int i = 0; i < ParamRequestsPerClient && Clock::now() < deadline; ++i) {
        t0 = Clock::now();
        const TPostResult r = PostForm(paramsUrl, body);
        // Latency is recorded even when the request fails, so failed requests still appear in the
        // percentiles.
        params.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r.Ok || Field(r.Body, "STATUS") != "0") {
            std::fprintf(stderr, "parameters failed: %s\n",
                         r.Ok ? r.Body.substr(0, 80).c_str() : r.Error.c_str());
            ++out.Failures;
        }
    }
    const auto phaseEnd = Clock::now();
    // Logout is neither timed nor checked, and it falls outside the parameters phase span.
    PostForm(base + "/scripts/logout?data1=" + terminal, body + "&logoutlogid=" + loginId);
    std::lock_guard lock(out.Mutex);
    out.ParamsStart = std::min(out.ParamsStart, phaseStart);
    out.ParamsEnd = std::max(out.ParamsEnd, phaseEnd);
    out.LogonMs.push_back(logonMs);
    out.ParamsMs.insert(out.ParamsMs.end(), params.begin(), params.end());
}

void BM_TwentyTerminalsLogonAndParameters(benchmark::State& state) {
    // Global libcurl setup must happen before any thread calls curl_easy_init.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const auto dir =
        std::filesystem::temp_directory_path() / ("kalvo-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        TServerConfig config;
        config.DatabasePath = (dir / "bench.db").string();
        // More server threads than the 20 clients, so no client waits for a free thread.
        config.Threads = 24;
        // Twenty terminals behind one address log on at once.
        config.LoginBurst = 1000;
        config.LogRequests = std::getenv("KALVO_BENCH_LOG") != nullptr;
        TKalvoServer server(config);
        {
            // The lease is released at the end of this block, before the server starts handling
            // requests.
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
                clients.emplace_back(RunClient, server.BaseUrl(), i, start + TimeLimit, std::ref(latencies));
            for (auto& t : clients)
                t.join();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        // Each successful logon also sent one logout, hence two requests per LogonMs entry;
        // clients whose logon failed add nothing.
        const double requests = static_cast<double>(latencies.LogonMs.size() * 2 + latencies.ParamsMs.size());
        state.counters["clients"] = Clients;
        state.counters["requests"] = requests;
        state.counters["failures"] = latencies.Failures.load();
        // Whole-round throughput, measured over wall time including thread start-up and logons.
        state.counters["req_per_s"] = requests / seconds;
        if (!latencies.ParamsMs.empty())
            state.counters["params_req_per_s"] =
                static_cast<double>(latencies.ParamsMs.size()) /
                std::chrono::duration<double>(latencies.ParamsEnd - latencies.ParamsStart).count();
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

// UseRealTime because the work happens on client and server threads; CPU time of the benchmark
// thread alone would miss it. A single iteration, since each round already holds about 2000
// requests.
BENCHMARK(BM_TwentyTerminalsLogonAndParameters)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Write callback that keeps nothing; the body is read off the socket and dropped, only the timing
// matters.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// One GET of the version source per iteration, on a fresh connection, while state.range(0)
// connections are open: every other one has sent half a request, the rest nothing.
void BM_RequestBehindIdleAndHalfSentConnections(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kalvo-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        TServerConfig config;
        config.DatabasePath = (dir / "bench.db").string();
        TKalvoServer server(config);
        server.Start();
        std::vector<int> loiterers;
        // Each connection is a raw socket that never completes a request, so it holds a server
        // connection for the whole benchmark.
        for (int i = 0; i < state.range(0); ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(server.Port()));
            inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            if (i % 2 == 0) {
                // The header promises 200 body bytes but only 4 are sent, leaving the server
                // waiting for the rest of the request.
                const std::string half = "POST /scripts/login HTTP/1.1\r\nContent-Length: 200\r\n\r\nuser";
                (void)::send(fd, half.data(), half.size(), MSG_NOSIGNAL);
            }
            loiterers.push_back(fd);
        }
        const std::string url = server.BaseUrl() + "/web/version.txt";
        int failures = 0;
        for (auto _ : state) {
            // A new handle per iteration, so each timed GET opens a fresh connection alongside the
            // idle ones.
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
            failures += curl_easy_perform(curl) == CURLE_OK ? 0 : 1;
            curl_easy_cleanup(curl);
        }
        state.counters["open_connections"] = static_cast<double>(state.range(0));
        state.counters["failures"] = failures;
        // Closed inside the scope, before the server is destroyed.
        for (const int fd : loiterers)
            ::close(fd);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_RequestBehindIdleAndHalfSentConnections)
    ->Arg(0)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(50)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The terminal's parameters request, again and again on fresh connections, first alone and then while
// 64 clients post log-ins to the web area (real hashing cost, unknown user names, a budget per address
// high enough to stand for 64 addresses). A client posts again as soon as it is answered, after a
// refusal once state.range(0) ms have passed: with 0 the refusals themselves become a flood of cheap
// requests that competes for the cores like any other flood would. Prints both 99th percentiles and
// their ratio; the password checks must not let it grow past 2x.
constexpr int LoginPosters = 64;
// Requests per timed phase; with p = 0.99 the percentile is the 298th smallest of 300.
constexpr int TerminalRequests = 300;

// Sends TerminalRequests parameters requests one after another, each on a fresh connection, and
// returns every latency, failed ones included.
std::vector<double> TimeTerminal(const std::string& base, const std::string& terminal,
                                 const std::string& body) {
    std::vector<double> ms;
    for (int i = 0; i < TerminalRequests; ++i) {
        const auto t0 = Clock::now();
        const TPostResult r = PostForm(base + "/scripts/termparams?data1=" + terminal, body);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r.Ok || Field(r.Body, "STATUS") != "0")
            std::fprintf(stderr, "parameters failed: %s\n", r.Error.c_str());
    }
    return ms;
}

void BM_TerminalRequestWhileClientsPostLogins(benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const auto dir =
        std::filesystem::temp_directory_path() / ("kalvo-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        TServerConfig config;
        config.DatabasePath = (dir / "bench.db").string();
        // A burst this large keeps logon budget refusals away from the single terminal logon
        // below.
        config.LoginBurst = 1000000;
        TKalvoServer server(config);
        {
            TDatabasePool::TLease db = server.Pool().Acquire();
            TSeeder::Seed(*db);
        }
        server.Start();
        const std::string base = server.BaseUrl();
        const TPostResult logon = PostForm(
            base + "/scripts/login", "username=demo&password=demo1234&SessionID=000123456&CKey=000000001"
                                     "&SKey=000000002&AppVersion=4.11&ForceLogin=1");
        const std::string terminal = Field(logon.Body, "TerminalID");
        const std::string body = "loginid=" + Field(logon.Body, "LoginID") + "&sessionid=123456";

        httplib::Client page("127.0.0.1", server.Port());
        const auto form = page.Get("/web/account");
        // Cookie is Set-Cookie cut at the first ';', leaving only the name=value pair that is sent
        // back. An absent header leaves both empty.
        const std::string setCookie = form ? form->get_header_value("Set-Cookie") : std::string();
        const std::string cookie = setCookie.substr(0, setCookie.find(';'));
        const std::string marker = "name=\"form\" value=\"";
        const size_t at = form ? form->body.find(marker) : std::string::npos;
        // Takes the 64 characters after the marker as the form token; if the page or marker is
        // missing, the token is empty.
        const std::string token =
            at == std::string::npos ? std::string() : form->body.substr(at + marker.size(), 64);

        std::vector<double> alone, loaded;
        std::atomic<long> posted{0}, busy{0};
        for (auto _ : state) {
            // Measured before any poster starts, so it is the unloaded baseline.
            alone = TimeTerminal(base, terminal, body);
            std::atomic<bool> stop{false};
            std::vector<std::thread> posters;
            for (int i = 0; i < LoginPosters; ++i)
                posters.emplace_back([&, i] {
                    // Each poster keeps its own client, so successive posts from one thread can
                    // reuse its connection.
                    httplib::Client client("127.0.0.1", server.Port());
                    const std::string form =
                        "form=" + token + "&user=nobody" + std::to_string(i) + "&secret=guess";
                    while (!stop) {
                        const auto r = client.Post("/web/account/login", {{"Cookie", cookie}}, form,
                                                   "application/x-www-form-urlencoded");
                        ++posted;
                        // A missing response counts as posted but not as refused, and it never
                        // triggers the pause.
                        const bool refused = r && r->status == 429;
                        busy += refused;
                        if (refused && state.range(0) > 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
                    }
                });
            // Every poster has its first log-in on the way.
            while (posted < LoginPosters)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            loaded = TimeTerminal(base, terminal, body);
            stop = true;
            for (auto& t : posters)
                t.join();
        }
        const double p99Alone = Percentile(alone, 0.99);
        const double p99Loaded = Percentile(loaded, 0.99);
        state.counters["p99_alone_ms"] = p99Alone;
        state.counters["p99_under_logins_ms"] = p99Loaded;
        // A zero baseline gives a ratio of 0 rather than a division by zero.
        state.counters["ratio"] = p99Alone > 0 ? p99Loaded / p99Alone : 0;
        state.counters["login_posts"] = static_cast<double>(posted.load());
        state.counters["login_busy"] = static_cast<double>(busy.load());
        std::printf("terminal p99 alone %.2f ms, while %d clients post log-ins (pause %ld ms after a refusal)"
                    " %.2f ms: %.2fx\n",
                    p99Alone, LoginPosters, static_cast<long>(state.range(0)), p99Loaded,
                    p99Alone > 0 ? p99Loaded / p99Alone : 0.0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_TerminalRequestWhileClientsPostLogins)
    ->Arg(0)
    ->Arg(100)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// The parameters request from 20 clients on keep-alive connections, as fast as they are answered, against
// an anchor run right after it: the same connection gate and HTTP library answering the same bytes from
// memory. The ratio is the share of the stack's own rate that the session check and the parameters
// leave; the database and the session check are what separate the two.
constexpr int KeepAliveClients = 20;
// Length of each rate measurement; one run measures twice, about 6 s in total.
constexpr auto RateTime = std::chrono::seconds(3);

// Requests answered per second while KeepAliveClients threads post body to path on port.
double PostRate(int port, const std::string& path, const std::string& body, std::atomic<int>& failures) {
    // Shared by all threads; a request counts only when the reply is 200, and everything else,
    // including a missing response, goes to the caller's failures.
    std::atomic<long> answered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < KeepAliveClients; ++i)
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            // Disables Nagle's algorithm so small posts on a kept-alive connection are not held
            // back waiting for acknowledgements.
            client.set_tcp_nodelay(true);
            while (!stop) {
                const auto r = client.Post(path, body, "application/x-www-form-urlencoded");
                if (r && r->status == 200)
                    ++answered;
                else
                    ++failures;
            }
        });
    // The clock starts once all threads are spawned and stops after they are joined, so posts
    // answered during spawning or joining also count.
    const auto start = Clock::now();
    std::this_thread::sleep_for(RateTime);
    stop = true;
    for (auto& t : clients)
        t.join();
    return static_cast<double>(answered.load()) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Exposes httplib::Server's protected process_request, so a connection handled by the gate can be
// served by this server's routes.
class TFixedReplyServer : public httplib::Server {
public:
    bool Process(httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
        return process_request(stream, closeConnection, connectionClosed, nullptr);
    }
};

void BM_ParametersRateAgainstFixedReply(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kalvo-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        TServerConfig config;
        config.DatabasePath = (dir / "bench.db").string();
        TKalvoServer server(config);
        {
            TDatabasePool::TLease db = server.Pool().Acquire();
            TSeeder::Seed(*db);
        }
        server.Start();
        httplib::Client logonClient("127.0.0.1", server.Port());
        const auto logon = logonClient.Post("/scripts/login",
                                            "username=demo&password=demo1234&SessionID=000123456&CKey=000000001"
                                            "&SKey=000000002&AppVersion=4.11&ForceLogin=1",
                                            "application/x-www-form-urlencoded");
        const std::string logonBody = logon ? logon->body : std::string();
        const std::string path = "/scripts/termparams?data1=" + Field(logonBody, "TerminalID");
        const std::string body = "loginid=" + Field(logonBody, "LoginID") + "&sessionid=123456";
        // One real parameters reply, fetched once; the fixed server then returns exactly these
        // bytes, so both runs send bodies of the same size.
        const auto sample = logonClient.Post(path, body, "application/x-www-form-urlencoded");
        const std::string reply = sample ? sample->body : std::string();

        TFixedReplyServer fixed;
        // These headers are added to every fixed reply.
        fixed.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                   {"Referrer-Policy", "same-origin"},
                                   {"Content-Security-Policy", THtml::ContentSecurityPolicy()}});
        fixed.Post("/fixed", [&reply](const httplib::Request&, httplib::Response& res) {
            res.set_content(reply, "text/plain; charset=utf-8");
        });
        // Port 0 lets the system pick a free port, read back through gate.Port(). The gate hands
        // each connection's stream to the fixed server.
        TRequestGate gate("127.0.0.1", 0, TRequestGate::TLimits{},
                          [&fixed](httplib::Stream& stream, bool close, bool& closed) {
                              return fixed.Process(stream, close, closed);
                          });
        gate.Start();

        std::atomic<int> failures{0};
        double params = 0, anchor = 0;
        for (auto _ : state) {
            // The two rates are measured one after the other on the same machine, and the failure
            // count covers both runs.
            params = PostRate(server.Port(), path, body, failures);
            anchor = PostRate(gate.Port(), "/fixed", body, failures);
        }
        gate.Stop();
        state.counters["params_req_per_s"] = params;
        state.counters["fixed_req_per_s"] = anchor;
        state.counters["ratio"] = anchor > 0 ? params / anchor : 0;
        state.counters["reply_bytes"] = static_cast<double>(reply.size());
        state.counters["failures"] = failures.load();
        std::printf("parameters request, %d keep-alive clients: %.0f/s; the same %zu bytes from memory: %.0f/s;"
                    " ratio %.2f\n",
                    KeepAliveClients, params, reply.size(), anchor, anchor > 0 ? params / anchor : 0.0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_ParametersRateAgainstFixedReply)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

// Google Benchmark's entry point: it parses benchmark options and runs every benchmark registered
// above.
BENCHMARK_MAIN();
