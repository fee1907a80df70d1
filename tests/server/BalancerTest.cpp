// Three kalvo-server programs on one PostgreSQL database behind nginx, configured from the example
// that ships in packaging/nginx (TNginxBalancer). Counters place bets through the balancer while one program
// is killed: every placing a counter was answered for is stored once, and the counters carry on through the
// programs that are left, sending a placing that got no answer again with the same RND.
#include "ServerFixture.h"

#include "NginxBalancer.h"

#include "http/FormData.h"
#include "seed/Seeder.h"
#include "storage/Database.h"

#include <QProcess>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

using namespace kalvo_server;
using namespace std::chrono_literals;

namespace {

// Six counters at 30 placings each make 180 bets. These are spread over three programs, one of
// which is killed.
constexpr int Programs = 3;
constexpr int Counters = 6;
constexpr int PlacingsPerCounter = 30;
// The kill comes once this many placings have been answered, about a fifth of the run.
constexpr int KillAfter = 40;
// Counter terminals get ids 2000 to 2005, and the final COUNT picks out this run's bets by that
// range.
constexpr int FirstCounter = 2000;

// Gets the value of one key from a reply of "key=value" lines separated by CRLF; empty if the key
// is absent. Prepending CRLF lets the first line match like the others. For
// "STATUS=0\r\nLoginID=5" and key LoginID, the match is at 10 and the value starts at 10 + 7 + 3 =
// 20. No '\r' follows it, so substr takes the rest: "5".
std::string ValueOf(const std::string& reply, const std::string& key) {
    const std::string text = "\r\n" + reply;
    const auto at = text.find("\r\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size() + 3;
    return text.substr(start, text.find('\r', start) - start);
}

// One placing a counter got an answer for. It is checked at the end against exactly one stored bet
// with that BETID.
struct TAnswered {
    long long Terminal;
    int Rnd;
    std::string BetId;
};

} // namespace

class Balancer : public TServerFixture {
protected:
    // Skips unless PostgreSQL and nginx are both available. The programs are started only after
    // the counters are committed, and the balancer only after every program has reported its port.
    void SetUp() override {
        if (!TTestDatabase::OnPostgres())
            GTEST_SKIP() << "needs KALVO_TEST_DB (scripts/with-postgres)";
        if (TNginxBalancer::Program().isEmpty())
            GTEST_SKIP() << "needs nginx (scripts/setup installs it)";
        TServerFixture::SetUp();
        AddCounters();
        for (int i = 0; i < Programs; ++i)
            Ports.push_back(StartProgram(Servers.emplace_back()));
        for (const int port : Ports)
            ASSERT_GT(port, 0) << "a kalvo-server program did not start";
        Nginx = std::make_unique<TNginxBalancer>(Dir, Ports);
        ASSERT_EQ(Nginx->Error(), "");
    }

    // Takes things down in the reverse order of SetUp: the balancer first, then the programs, then
    // the fixture.
    void TearDown() override {
        Nginx.reset();
        for (QProcess& p : Servers)
            Stop(p);
        TServerFixture::TearDown();
    }

    // Asks the program to end and gives it ten seconds before killing it. The program killed
    // during the test is normally already NotRunning here.
    static void Stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(10000))
            p.kill();
    }

    // One transaction adds every counter's terminal in shop 1 together with its operator,
    // "counterN" with password "counter-pw".
    void AddCounters() {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        db->InTransaction([&] {
            for (int i = 0; i < Counters; ++i) {
                db->Query("INSERT INTO terminals (id, shop_id, name) VALUES (?1, 1, ?2)")
                    .Bind(1, FirstCounter + i)
                    .Bind(2, "Counter " + std::to_string(i))
                    .Run();
                TSeeder::AddOperator(*db, "counter" + std::to_string(i), "counter-pw", FirstCounter + i,
                                     TestIterations);
            }
            db->AfterExplicitIds();
        });
    }

    // A kalvo-server program on the fixture's database that believes the balancer on loopback.
    int StartProgram(QProcess& program) {
        program.setProcessChannelMode(QProcess::MergedChannels);
        // Listening on port 0 lets the system pick a free port, which the program prints and the
        // loop below reads back.
        program.start(KALVO_SERVER_PATH, {"--db", QString::fromStdString(Db->Target()), "--listen",
                                          "127.0.0.1:0", "--trusted-proxy", "127.0.0.1"});
        const QRegularExpression listening("listening on http://127\\.0\\.0\\.1:(\\d+)");
        QString output;
        // Output can arrive in pieces, so it is collected until the "listening on" line appears.
        // The result is 0 if no output comes for 20 seconds or the program exits first.
        while (program.waitForReadyRead(20000)) {
            output += QString::fromUtf8(program.readAll());
            if (const auto match = listening.match(output); match.hasMatch())
                return match.captured(1).toInt();
        }
        return 0;
    }

    // A client of the balancer from counter i's own loopback address, a fresh connection per request.
    httplib::Client CounterClient(int i) const {
        httplib::Client client("127.0.0.1", Nginx->Port());
        const std::string from = "127.0.1." + std::to_string(i + 1);
        client.set_socket_options([from](socket_t sock) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            inet_pton(AF_INET, from.c_str(), &address.sin_addr);
            ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        });
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(30, 0);
        return client;
    }

    // A request sent again until it is answered, as an operator would after a connection failure; the
    // reply body, empty when none came in time.
    static std::string UntilAnswered(httplib::Client& client, const std::string& path,
                                     const std::string& body) {
        // Any reply other than HTTP 200 with STATUS 0 and an ERRCODE other than 1203 is retried
        // every 50 ms for up to 20 seconds. That includes failed connections and error pages from
        // the balancer.
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < giveUp) {
            const auto r = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
            if (r && r->status == 200 && ValueOf(r->body, "STATUS") == "0" &&
                ValueOf(r->body, "ERRCODE") != "1203")
                return r->body;
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    std::list<QProcess> Servers;
    std::vector<int> Ports;
    std::unique_ptr<TNginxBalancer> Nginx;
};

TEST_F(Balancer, AProgramKilledMidRunLosesNoAnsweredPlacingAndTheCountersCarryOn) {
    std::mutex mutex;
    std::vector<TAnswered> answered;
    std::vector<std::string> refusals;
    std::atomic<int> answeredCount{0};
    std::atomic<bool> killed{false};
    std::atomic<int> finished{0};
    std::vector<int> afterKill(Counters, 0);
    // Each counter logs on with session number 100000 + i and then places 30 slips numbered RND 1
    // to 30. A slip whose reply was lost is sent again by UntilAnswered with the same RND, so the
    // server can answer with the bet it already stored.
    auto place = [&](int i) {
        httplib::Client client = CounterClient(i);
        const std::string number = std::to_string(100000 + i);
        const std::string logon = UntilAnswered(
            client, "/scripts/login",
            TFormData::Encode(LogonPairs("counter" + std::to_string(i), "counter-pw", 100000 + i)));
        const std::string terminal = ValueOf(logon, "TerminalID");
        const TFormList session = {{"loginid", ValueOf(logon, "LoginID")}, {"sessionid", number}};
        for (int rnd = 1; rnd <= PlacingsPerCounter; ++rnd) {
            TFormList pairs = session;
            for (const auto& pair :
                 PlacePairs({{101, 1, "1.85", 4}, {102, 2, "4.00", 2}}, "5.00", "7.40", std::to_string(rnd)))
                pairs.push_back(pair);
            const std::string reply =
                UntilAnswered(client, "/scripts/place?data1=" + terminal, TFormData::Encode(pairs));
            const std::lock_guard<std::mutex> lock(mutex);
            // A refusal, or an empty body after 20 seconds of retries, ends this counter's run and
            // is recorded for the check after the join.
            if (ValueOf(reply, "ERRCODE") != "0") {
                refusals.push_back("counter " + std::to_string(i) + " RND " + std::to_string(rnd) + ": " +
                                   reply);
                return;
            }
            answered.push_back({std::stoll(terminal), rnd, ValueOf(reply, "BETID")});
            ++answeredCount;
            // Counts the placings answered after the kill flag was set, to show the counter went
            // on through the programs that were left.
            afterKill[static_cast<size_t>(i)] += killed ? 1 : 0;
        }
    };
    std::vector<std::thread> counters;
    for (int i = 0; i < Counters; ++i)
        counters.emplace_back([&, i] {
            place(i);
            ++finished;
        });
    // Waits for 40 answered placings, or for every counter to finish should they all stop first.
    while (answeredCount < KillAfter && finished < Counters)
        std::this_thread::sleep_for(5ms);
    ::kill(static_cast<pid_t>(Servers.front().processId()), SIGKILL);
    killed = true;
    for (std::thread& t : counters)
        t.join();

    EXPECT_TRUE(refusals.empty()) << refusals.front();
    ASSERT_EQ(answered.size(), static_cast<size_t>(Counters * PlacingsPerCounter));
    for (int i = 0; i < Counters; ++i)
        EXPECT_GT(afterKill[static_cast<size_t>(i)], 0) << "counter " << i << " did not carry on";
    for (const TAnswered& a : answered)
        ASSERT_EQ(Rows("SELECT id FROM bets WHERE terminal_id = " + std::to_string(a.Terminal) +
                       " AND rnd = " + std::to_string(a.Rnd)),
                  a.BetId + ";")
            << "terminal " << a.Terminal << " RND " << a.Rnd;
    // With one row per answered placing and 180 rows in total, no resent slip stored a second bet.
    EXPECT_EQ(One("SELECT COUNT(*) FROM bets WHERE terminal_id >= " + std::to_string(FirstCounter)),
              Counters * PlacingsPerCounter);
    // The killed program had its share of the run before it died.
    EXPECT_NE(Nginx->AccessLog().find("127.0.0.1:" + std::to_string(Ports.front()) + " 200"),
              std::string::npos)
        << Nginx->AccessLog().substr(0, 2000);
}
