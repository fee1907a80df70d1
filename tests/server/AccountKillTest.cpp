// The real kalvo-server program killed with SIGKILL while counters take deposits, pay out client
// accounts and place bets: after a restart on the same database every acknowledged change is there,
// nothing is half written, and every balance is the sum of its audit rows.
#include "ServerFixture.h"

#include "betting/BetOrder.h"
#include "http/FormData.h"
#include "seed/AccountSeeder.h"
#include "storage/Database.h"

#include <httplib.h>

#include <QProcess>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

using namespace kalvo_server;

namespace {

// Every Post below sends its body form-encoded.
constexpr const char* FormType = "application/x-www-form-urlencoded";

// The value of a reply line "KEY=VALUE"; empty when the reply has none.
std::string ValueOf(const std::string& reply, const std::string& key) {
    // The leading CRLF lets a key on the first line match like any other, and searching for CRLF,
    // key and = stops a key from matching the tail of a longer one. For "STATUS=0\r\nWID=17\r\n"
    // and WID, at is 10 and start is 10 + 3 + 3 = 16, giving "17" up to the next CR. With no CR
    // after it, the rest of the reply is taken.
    const std::string line = "\r\n" + reply;
    const auto at = line.find("\r\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size() + 3;
    return line.substr(start, line.find('\r', start) - start);
}

long long IntOf(const std::string& reply, const std::string& key) {
    // Gives 0 whenever ParseInt yields no value.
    return TFormData::ParseInt(ValueOf(reply, key)).value_or(0);
}

// A deposit the program answered with ERRCODE 0. It is kept so its row can be found afterwards by
// terminal and RND and its amount compared.
struct TAcknowledged {
    long long Terminal;
    long long Rnd;
    long long Cents;
};

} // namespace

class AccountKill : public TServerFixture {
protected:
    // Set in the constructor, so it is in place before the fixture's SetUp runs.
    AccountKill() { SeedClientAccounts = true; }

    // Starts the program on the fixture's database; the port it bound, or 0.
    int StartProgram(QProcess& program) {
        // Listening on port 0 lets the system choose; the real port is read from the program's
        // output.
        program.start(KALVO_SERVER_PATH,
                      {"--db", QString::fromStdString(Db->Target()), "--listen", "127.0.0.1:0"});
        std::string out;
        // Each wait allows 30 seconds for more output. The line counts only once its newline has
        // arrived, so a port number cut in two is never parsed.
        while (program.waitForReadyRead(30000)) {
            out += program.readAllStandardOutput().toStdString();
            const auto at = out.find("listening on http://127.0.0.1:");
            const auto end = at == std::string::npos ? at : out.find('\n', at);
            if (end != std::string::npos)
                return std::stoi(out.substr(at + 30, end - at - 30));
        }
        // Returns 0 when output stops before the line appears; callers assert the port.
        return 0;
    }

    static std::string Body(const TFormList& pairs) { return TFormData::Encode(pairs); }

    static TLogonIds ProgramLogon(httplib::Client& client, const std::string& user,
                                  const std::string& password) {
        const auto res =
            client.Post("/scripts/login", Body(LogonPairs(user, password, 4711, true)), FormType);
        TLogonIds ids;
        // With no reply, ids stays default-constructed, and the tests then assert LoginId.
        if (!res)
            return ids;
        ids.TerminalId = IntOf(res->body, "TerminalID");
        ids.LoginId = IntOf(res->body, "LoginID");
        ids.SessionNumber = 4711;
        return ids;
    }

    static std::optional<std::string> SessionCall(httplib::Client& client, const std::string& script,
                                                  const TLogonIds& ids, const TFormList& extra) {
        // The session ids lead the body and the call's own fields follow; the terminal id goes in
        // the data1 query.
        TFormList pairs = {{"loginid", std::to_string(ids.LoginId)},
                           {"sessionid", std::to_string(ids.SessionNumber)}};
        pairs.insert(pairs.end(), extra.begin(), extra.end());
        const auto res =
            client.Post(("/scripts/" + script + "?data1=" + std::to_string(ids.TerminalId)).c_str(),
                        Body(pairs), FormType);
        // No answer or a non-200 status gives nullopt, which the worker threads take as the
        // program gone and return.
        if (!res || res->status != 200)
            return std::nullopt;
        return res->body;
    }

    long long One(TDatabase& db, const std::string& sql) {
        TStatement& q = db.Query(sql);
        // -1 when the query returns no row, which differs from every count and amount checked
        // below.
        const long long value = q.Step() ? q.Int(0) : -1;
        q.Reset();
        return value;
    }
};

TEST_F(AccountKill, EveryAcknowledgedChangeSurvivesAndNothingIsHalfWritten) {
    Server.reset(); // the fixture seeded the database; the program serves it from here on
    QProcess program;
    const int port = StartProgram(program);
    ASSERT_GT(port, 0);

    std::mutex mutex;
    // These are filled under mutex and only after an ERRCODE 0 reply; the counters decide how long
    // to wait before the kill.
    std::vector<TAcknowledged> deposits;
    std::vector<long long> payouts;
    std::vector<std::pair<long long, long long>> bets; // RND, bet id
    std::atomic<bool> stop{false};
    std::atomic<int> depositsDone{0}, payoutsDone{0}, betsDone{0};
    // One session per counter; the payouts go through the first counter's session too.
    httplib::Client logon("127.0.0.1", port);
    const TLogonIds demo = ProgramLogon(logon, "demo", "demo1234");
    const TLogonIds anna = ProgramLogon(logon, "anna", "anna1234");
    ASSERT_GT(demo.LoginId, 0);
    ASSERT_GT(anna.LoginId, 0);
    auto depositor = [&](const TLogonIds& ids, const std::string& account) {
        httplib::Client client("127.0.0.1", port);
        for (long long rnd = 1; !stop; ++rnd) {
            // Amounts run from 1.00 to 1.06: rnd 9 gives 100 + 9 % 7 = 102 cents.
            const long long cents = 100 + rnd % 7;
            const auto reply = SessionCall(client, "placedeposit", ids,
                                           {{"BET_TYPE", "40000"},
                                            {"DAC", account},
                                            {"AMOUNT", FormatCents(cents)},
                                            {"RND", std::to_string(rnd)}});
            if (!reply)
                return;
            // A refused deposit is not recorded, and the next RND is tried.
            if (ValueOf(*reply, "ERRCODE") != "0")
                continue;
            const std::lock_guard<std::mutex> lock(mutex);
            deposits.push_back({ids.TerminalId, rnd, cents});
            ++depositsDone;
        }
    };
    // emil.m has no phone: his payouts are paid with the request code alone.
    auto payer = [&] {
        httplib::Client client("127.0.0.1", port);
        const TLogonIds& ids = demo;
        // The web form's cookie and its hidden form field must both come back with the login post.
        const auto form = client.Get("/web/account");
        if (!form)
            return;
        const std::string formCookie = SetCookieOf(*form, "kalvo_client_form");
        const auto login = client.Post("/web/account/login", {{"Cookie", formCookie}},
                                       Body({{"form", HiddenField(form->body, "form")},
                                             {"user", "emil.m"},
                                             {"secret", TAccountSeeder::MailAccountSecret}}),
                                       FormType);
        if (!login)
            return;
        const httplib::Headers headers = {{"Cookie", SetCookieOf(*login, "kalvo_client")}};
        const auto page = client.Get("/web/account", headers);
        if (!page || page->body.find("name=\"token\" value=\"") == std::string::npos)
            return;
        const auto at = page->body.find("name=\"token\" value=\"");
        // The token is the 64 characters after the 20-character prefix name="token" value=".
        const std::string token = page->body.substr(at + 20, 64);
        while (!stop) {
            // Each request asks for 0.50 from the account the first depositor keeps topping up.
            const auto asked = client.Post("/web/account/payout", headers,
                                           Body({{"token", token}, {"amount", "0.50"}}), FormType);
            if (!asked)
                return;
            if (asked->status != 303)
                continue; // the balance ran out while the deposits go on
            // A 303 means the request was taken; the page it leads to shows an 8-character request
            // code after the marker.
            const auto shown = client.Get(asked->get_header_value("Location"), headers);
            if (!shown)
                return;
            const std::string marker = "id=\"request-code\" class=\"big\">";
            const auto codeAt = shown->body.find(marker);
            if (codeAt == std::string::npos)
                continue;
            // The counter looks the code up to get the request's WID, then pays it; only a payment
            // answered with ERRCODE 0 is recorded.
            const auto found = SessionCall(client, "requestpayout", ids,
                                           {{"rcode", shown->body.substr(codeAt + marker.size(), 8)}});
            if (!found)
                return;
            const std::string wid = ValueOf(*found, "WID");
            if (wid.empty())
                continue;
            const auto paid = SessionCall(client, "effectpayout", ids,
                                          {{"rcode", ""}, {"comment", ""}, {"forc", "0"}, {"wid", wid}});
            if (!paid)
                return;
            if (ValueOf(*paid, "ERRCODE") != "0")
                continue;
            const std::lock_guard<std::mutex> lock(mutex);
            payouts.push_back(IntOf(*found, "WID"));
            ++payoutsDone;
        }
    };
    auto placer = [&](const TLogonIds& ids) {
        httplib::Client client("127.0.0.1", port);
        for (long long rnd = 1; !stop; ++rnd) {
            // One selection at 1.85 with a stake of 10.00, and a new RND for every bet.
            const auto reply =
                SessionCall(client, "place", ids,
                            PlacePairs({{101, 1, "1.85", 4}}, "10.00", "1.85", std::to_string(rnd)));
            if (!reply)
                return;
            if (ValueOf(*reply, "ERRCODE") != "0")
                continue;
            const std::lock_guard<std::mutex> lock(mutex);
            // RND and the reply's BETID are paired for the row checks after the restart.
            bets.emplace_back(rnd, IntOf(*reply, "BETID"));
            ++betsDone;
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(depositor, demo, "EMIL.M");
    threads.emplace_back(depositor, anna, "MARIA.K");
    threads.emplace_back(payer);
    threads.emplace_back(placer, anna);
    threads.emplace_back(placer, demo);
    // Killed once every kind of change has been acknowledged a few times, while more are on the way.
    for (int waited = 0; (depositsDone < 20 || payoutsDone < 5 || betsDone < 40) && waited < 1200; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished(10000);
    // stop is set only after the kill, so the threads are mid-request when the program dies; their
    // next call fails and they return.
    stop = true;
    for (std::thread& t : threads)
        t.join();
    ASSERT_FALSE(deposits.empty());
    ASSERT_FALSE(payouts.empty());
    ASSERT_FALSE(bets.empty());

    // The restarted program answers a deposit sent again as the first time and credits nothing.
    QProcess again;
    const int port2 = StartProgram(again);
    ASSERT_GT(port2, 0);
    std::string resent;
    TAcknowledged repeated{};
    {
        httplib::Client client("127.0.0.1", port2);
        const TLogonIds ids = ProgramLogon(client, "demo", "demo1234");
        // Picks the last of demo's acknowledged deposits in the order they were recorded.
        for (const TAcknowledged& d : deposits)
            if (d.Terminal == ids.TerminalId)
                repeated = d;
        ASSERT_GT(repeated.Rnd, 0);
        // Same account, amount and RND as that deposit.
        resent = SessionCall(client, "placedeposit", ids,
                             {{"BET_TYPE", "40000"},
                              {"DAC", "EMIL.M"},
                              {"AMOUNT", FormatCents(repeated.Cents)},
                              {"RND", std::to_string(repeated.Rnd)}})
                     .value_or("");
    }
    // A normal stop this time, before the test opens the database itself.
    again.terminate();
    again.waitForFinished(10000);

    const std::unique_ptr<TDatabase> opened = TDatabase::Open(Db->Target());
    TDatabase& db = *opened;
    // The reply to the resend must carry RECEIPT= with the id of the row stored before the kill.
    EXPECT_NE(resent.find("RECEIPT=" +
                          std::to_string(One(db, "SELECT id FROM deposits WHERE terminal_id = " +
                                                     std::to_string(repeated.Terminal) +
                                                     " AND rnd = " + std::to_string(repeated.Rnd))) +
                          "\r\n"),
              std::string::npos)
        << resent;
    for (const TAcknowledged& d : deposits)
        EXPECT_EQ(One(db, "SELECT amount_cents FROM deposits WHERE terminal_id = " +
                              std::to_string(d.Terminal) + " AND rnd = " + std::to_string(d.Rnd)),
                  d.Cents);
    // Each acknowledged bet has a stored reply and exactly as many selection rows as its
    // selection_count.
    for (const auto& [rnd, betId] : bets)
        EXPECT_EQ(One(db, "SELECT COUNT(*) FROM bets b WHERE b.reply <> '' AND b.id = " +
                              std::to_string(betId) + " AND b.rnd = " + std::to_string(rnd) +
                              " AND b.selection_count = (SELECT COUNT(*) FROM bet_selections s"
                              " WHERE s.bet_id = b.id)"),
                  1)
            << "bet " << betId;
    // Each recorded payout is in state paid.
    for (const long long wid : payouts)
        EXPECT_EQ(One(db, "SELECT COUNT(*) FROM payout_requests WHERE state = 'paid' AND id = " +
                              std::to_string(wid)),
                  1);
    // No deposit lacks a reply, and each has exactly one deposit audit row for its own account.
    EXPECT_EQ(
        One(db,
            "SELECT COUNT(*) FROM deposits d WHERE d.reply = '' OR 1 <> (SELECT COUNT(*) FROM money_audit m"
            " WHERE m.kind = 'deposit' AND m.reference_id = d.id AND m.account_id = d.account_id)"),
        0);
    // Each payout request has one payout-request audit row. A paid one has exactly one
    // account-payout row, and any other state has a count other than one.
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM payout_requests p WHERE 1 <> (SELECT COUNT(*) FROM money_audit m"
                      " WHERE m.kind = 'payout request' AND m.reference_id = p.id)"
                      " OR (p.state = 'paid') <> (1 = (SELECT COUNT(*) FROM money_audit m"
                      " WHERE m.kind = 'account payout' AND m.reference_id = p.id))"),
              0);
    // The fixture's query for accounts whose balance differs from their audit rows must count
    // none.
    EXPECT_EQ(One(db, AccountsOffTheirAuditSql), 0);
}
