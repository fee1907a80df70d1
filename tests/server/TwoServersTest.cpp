/*
 * Runs a second server process against the same PostgreSQL database as the fixture's server and
 * sends requests to both. It checks that logons, bet placing, payouts and trader form tokens
 * behave as they would on one server. SetUp skips unless the tests run on PostgreSQL, starts the
 * server program whose path the build supplies, and reads its port from its output. TearDown stops
 * that process before the fixture's own teardown. AtOnce fires several requests together,
 * alternating between the two servers, so any race between them shows up as duplicates or
 * mismatched answers.
 */
#include "ServerFixture.h"

#include "seed/Seeder.h"

#include <httplib.h>

#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <set>
#include <thread>

// Two server processes on one PostgreSQL database: this test's own and the kalvo-server program.
// A terminal's requests may reach either, so each must answer as if there were only one.
class TwoServers : public TServerFixture {
protected:
    TwoServers() { SeedSettledBets = true; }

    void SetUp() override {
        if (!TTestDatabase::OnPostgres())
            GTEST_SKIP() << "needs KALVO_TEST_DB (scripts/with-postgres)";
        TServerFixture::SetUp();
        Other.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the program choose a free port. Output is gathered until its listening line
        // appears, with up to 20 seconds per wait. If the output ends or stalls first, OtherPort
        // stays 0 and the assert shows what the program printed.
        Other.start(KALVO_SERVER_PATH,
                    {"--db", QString::fromStdString(Db->Target()), "--listen", "127.0.0.1:0"});
        const QRegularExpression listening("listening on http://127\\.0\\.0\\.1:(\\d+)");
        QString output;
        while (OtherPort == 0 && Other.waitForReadyRead(20000)) {
            output += QString::fromUtf8(Other.readAll());
            if (const auto match = listening.match(output); match.hasMatch())
                OtherPort = match.captured(1).toInt();
        }
        ASSERT_GT(OtherPort, 0) << output.toStdString();
    }

    void TearDown() override {
        // The process is terminated only if it is still running, and it gets up to 10 seconds to
        // exit.
        if (Other.state() != QProcess::NotRunning) {
            Other.terminate();
            Other.waitForFinished(10000);
        }
        TServerFixture::TearDown();
    }

    // Sends one request from each of `clients` threads at once, every other one to the second server.
    template <typename TRequest> std::vector<TServerReply> AtOnce(int clients, TRequest request) {
        std::vector<TServerReply> replies(static_cast<size_t>(clients));
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back([&, i] {
                // Each thread counts itself in and spins until all have started, so the requests
                // leave as nearly together as the threads allow.
                ++ready;
                while (ready < clients)
                    std::this_thread::yield();
                // Odd threads go to the second server and even ones pass 0 for the fixture's own;
                // each thread writes only its own slot of replies.
                replies[static_cast<size_t>(i)] = request(i % 2 ? OtherPort : 0);
            });
        for (std::thread& t : threads)
            t.join();
        return replies;
    }

    QProcess Other;
    int OtherPort = 0;
};

TEST_F(TwoServers, ALogonAtOneIsValidAtTheOther) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    EXPECT_EQ(SessionPost("termparams", demo, {}, OtherPort).Status(), 0);
    const TServerReply out =
        SessionPost("logout", demo, {{"logoutlogid", std::to_string(demo.LoginId)}}, OtherPort);
    EXPECT_EQ(out.ErrCode(), 0) << out.Body;
    // A logon made here is accepted by the other server, and its logout there makes this server
    // answer 103 for the same session.
    EXPECT_EQ(SessionPost("termparams", demo).Status(), 103) << "the logout at the other ended it here too";
}

TEST_F(TwoServers, TheSamePlacingSentToBothStoresOneBet) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const long long before = Count("bets");
    const TFormList place = PlacePairs({{101, 1, "1.85", 4}, {102, 2, "4.00", 2}}, "10.00", "7.40", "424242");
    // Eight identical placings, half to each server, must all report the same bet id and add only
    // one row.
    const auto replies = AtOnce(8, [&](int port) { return SessionPost("place", demo, place, port); });
    for (const TServerReply& r : replies) {
        EXPECT_EQ(r.ErrCode(), 0) << r.Body;
        EXPECT_EQ(r.Value("BETID"), replies.front().Value("BETID"));
    }
    EXPECT_EQ(Count("bets"), before + 1);
}

TEST_F(TwoServers, TwoSessionsOfOneCounterPlacingAtOnceGetTheirOwnReceipts) {
    {
        kalvo_server::TDatabasePool::TLease db = Server->Pool().Acquire();
        kalvo_server::TSeeder::AddOperator(*db, "second", "second1234", 1, TestIterations);
    }
    const TLogonIds sessions[] = {LogonOk("demo", "demo1234"), LogonOk("second", "second1234", 777)};
    std::atomic<int> next{0};
    // n runs from 1 to 8 across the threads. Its parity picks the session and 5000 + n makes each
    // placing distinct, so eight distinct receipt numbers on terminal 1 mean no number was handed
    // out twice.
    const auto replies = AtOnce(8, [&](int port) {
        const int n = ++next;
        return SessionPost("place", sessions[n % 2],
                           PlacePairs({{101, 1, "1.85", 4}}, "10.00", "1.85", std::to_string(5000 + n)),
                           port);
    });
    for (const TServerReply& r : replies)
        EXPECT_EQ(r.ErrCode(), 0) << r.Body;
    EXPECT_EQ(Rows("SELECT COUNT(DISTINCT receipt_number) FROM bets WHERE terminal_id = 1"), "8;");
}

TEST_F(TwoServers, AWinningBetPaidThroughBothIsPaidOnce) {
    const TLogonIds sessions[] = {LogonOk("demo", "demo1234"), LogonOk("anna", "anna1234")};
    int calls = 0;
    const auto replies = AtOnce(8, [&](int port) {
        // Threads alternate between demo's and anna's sessions, all paying receipt 9004.
        return SessionPost("inspay", sessions[++calls % 2], {{"Type", "2"}, {"RECEIPT", "9004"}}, port);
    });
    // The paying counter's attempts all read the one payout; the other counter's are refused.
    std::set<long long> payIds;
    for (const TServerReply& r : replies) {
        if (r.Int("PAYID") > 0)
            payIds.insert(r.Int("PAYID"));
        EXPECT_TRUE(r.Int("PAYID") > 0 || r.ErrCode() == 5) << r.Body;
    }
    EXPECT_EQ(payIds.size(), 1u);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM bet_payouts p JOIN bets b ON b.id = p.bet_id WHERE b.receipt_number "
                   "= 9004"),
              "1;");
}

TEST_F(TwoServers, ATradersFormFromOneIsTakenByTheOther) {
    const std::string cookie = TraderCookie("trader", "trader1234");
    const std::string token = TraderTokenFor(cookie);
    ASSERT_FALSE(token.empty());
    httplib::Client other("127.0.0.1", OtherPort);
    // The token from the fixture's server must pass at the other server, and the same token with a
    // 0 in front must get 403. id 0 names no row, so the only thing checked is whether the answer
    // is 403.
    for (const auto& [sent, refused] : {std::pair{token, false}, std::pair{"0" + token, true}}) {
        const auto r = other.Post("/web/admin/authorisations/decide", {{"Cookie", cookie}},
                                  "id=0&action=take&token=" + sent, "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status == 403, refused) << r->status;
    }
}
