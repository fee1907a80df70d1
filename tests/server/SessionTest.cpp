/*
 * Each test drives the in-process server through the fixture: LogonOk logs a user on under a
 * chosen session number and returns the terminal id, login id and that number, and SessionPost
 * sends them with a request, whose status is 0 when the session is accepted and 103 when it is
 * refused. Tests about time fix the clock with TClock::TFixed and move it with Advance, so budgets
 * refill and sessions go idle without waiting. Configure is the fixture's hook for server
 * settings, which SessionGuessing uses for its budget. Count, Sql and OneText read or write the
 * database directly to check what the server recorded.
 */
#include "ServerFixture.h"

#include "base/Clock.h"
#include "seed/Seeder.h"

#include <chrono>
#include <thread>

using kalvo_server::TClock;

// Terminal sessions from logon to logout.
class Sessions : public TServerFixture {};

// Each case breaks one part of the terminal, login and session triple and must be refused with 103
// and without the TOTAX field of a real termparams answer; the final request shows that none of
// them ended the session.
TEST_F(Sessions, SessionRequestMustNameTerminalLoginAndSessionNumber) {
    const TLogonIds ids = LogonOk("demo", "demo1234", 4711);
    // Appending a digit gives another id, e.g. login 35 becomes 350.
    const std::string login = std::to_string(ids.LoginId);
    struct TCase {
        const char* What;
        std::string Query;
        TFormList Pairs;
    };
    // data1 carries the terminal, and 1 is the one the cases treat as demo's own, so 2 names
    // another. Twenty nines exceed the 19 digits of a signed 64-bit number, so that case must be
    // refused, not wrapped; the SQL case must not be read up to its first space.
    const std::vector<TCase> cases = {
        {"wrong sessionid", "?data1=1", {{"loginid", login}, {"sessionid", "4712"}}},
        {"wrong loginid", "?data1=1", {{"loginid", login + "0"}, {"sessionid", "4711"}}},
        {"other terminal", "?data1=2", {{"loginid", login}, {"sessionid", "4711"}}},
        {"no data1", "", {{"loginid", login}, {"sessionid", "4711"}}},
        {"no sessionid", "?data1=1", {{"loginid", login}}},
        {"no loginid", "?data1=1", {{"sessionid", "4711"}}},
        {"empty values", "?data1=", {{"loginid", ""}, {"sessionid", ""}}},
        {"not numbers", "?data1=one", {{"loginid", "x" + login}, {"sessionid", "4711abc"}}},
        {"huge numbers", "?data1=99999999999999999999", {{"loginid", login}, {"sessionid", "4711"}}},
        {"sql in sessionid", "?data1=1", {{"loginid", login}, {"sessionid", "4711 OR 1=1"}}},
    };
    for (const TCase& c : cases) {
        // Post instead of SessionPost, because SessionPost would fill in the right values.
        const TServerReply r = Post(Url("termparams") + c.Query, c.Pairs);
        EXPECT_EQ(r.Status(), 103) << c.What;
        EXPECT_FALSE(r.Has("TOTAX")) << c.What;
    }
    EXPECT_EQ(SessionPost("termparams", ids).Status(), 0);
}

TEST_F(Sessions, LogoutEndsTheSession) {
    const TLogonIds ids = LogonOk("demo", "demo1234", 31);
    const TServerReply out = SessionPost("logout", ids, {{"logoutlogid", std::to_string(ids.LoginId)}});
    EXPECT_EQ(out.Status(), 0);
    EXPECT_EQ(out.ErrCode(), 0);
    EXPECT_EQ(SessionPost("termparams", ids).Status(), 103);
    // A second logout of the ended session is stopped at the session check with 103, before any
    // logout error code.
    EXPECT_EQ(SessionPost("logout", ids, {{"logoutlogid", std::to_string(ids.LoginId)}}).Status(), 103);
    // Session number 32 is new; a login id above 0 shows the logon went through.
    EXPECT_GT(Logon("demo", "demo1234", 32).Int("LoginID"), 0) << "after a logout the user is free again";
}

// The session itself is accepted (status 0), but naming a neighbouring id, nothing, or a
// non-number gives an error code, and the session still answers afterwards.
TEST_F(Sessions, LogoutNamingAnotherSessionEndsNothing) {
    const TLogonIds ids = LogonOk("demo", "demo1234", 33);
    for (const std::string& named : std::vector<std::string>{std::to_string(ids.LoginId + 1), "", "abc"}) {
        const TServerReply r = SessionPost("logout", ids, {{"logoutlogid", named}});
        EXPECT_EQ(r.Status(), 0);
        EXPECT_NE(r.ErrCode(), 0) << named;
    }
    EXPECT_EQ(SessionPost("termparams", ids).Status(), 0);
}

// Logons write; many at once must queue behind each other, never fail as "locked".
TEST_F(Sessions, ConcurrentLogonsAllGetTheirSession) {
    constexpr int Terminals = 12;
    {
        // The lease ends with this block, so this connection is held only while the operators are
        // seeded.
        kalvo_server::TDatabasePool::TLease db = Server->Pool().Acquire();
        db->InTransaction([&] {
            // The fourth argument cycles 1, 2, 3, 4 over the operators, e.g. i = 5 gives 2.
            for (int i = 0; i < Terminals; ++i)
                kalvo_server::TSeeder::AddOperator(*db, "load" + std::to_string(i), "pw", 1 + i % 4,
                                                   TestIterations);
        });
    }
    // Each thread writes only its own index, and the vectors are read only after every join.
    std::vector<TServerReply> logons(Terminals);
    std::vector<TServerReply> params(Terminals);
    std::vector<std::thread> threads;
    for (int i = 0; i < Terminals; ++i)
        threads.emplace_back([&, i] {
            // Busy password checks answer at once; the operator presses Login again.
            for (logons[i] = Logon("load" + std::to_string(i), "pw", 500 + i); logons[i].ErrCode() == 1203;
                 logons[i] = Logon("load" + std::to_string(i), "pw", 500 + i))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Session number 500 + i matches the one this thread logged on with.
            params[i] =
                SessionPost("termparams", {logons[i].Int("TerminalID"), logons[i].Int("LoginID"), 500 + i});
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < Terminals; ++i) {
        EXPECT_GT(logons[i].Int("LoginID"), 0) << logons[i].Body;
        EXPECT_EQ(params[i].Status(), 0) << params[i].Body;
    }
    // Exactly one row per terminal, so retries after the busy answer 1203 left no extra session.
    EXPECT_EQ(Count("sessions"), Terminals);
}

// A session is the machine's that logged it on (the same-address takeover at logon rests on that).
TEST_F(Sessions, SessionAnswersOnlyTheAddressItLoggedOnFrom) {
    const TLogonIds ids = LogonOk("demo", "demo1234", 4711);
    EXPECT_EQ(SessionPostFrom("127.0.0.2", "termparams", ids).Status(), 103);
    EXPECT_EQ(SessionPost("termparams", ids).Status(), 0) << "the session itself lives on";
}

// Session numbers never travel in an address, where proxies and logs keep them.
TEST_F(Sessions, SessionScriptsAnswerPostOnly) {
    const TLogonIds ids = LogonOk("demo", "demo1234", 4711);
    // The session values go into the query on purpose, which the server must refuse.
    const std::string session = "loginid=" + std::to_string(ids.LoginId) + "&sessionid=4711";
    const TServerReply get =
        Get(Url("termparams") + "?data1=" + std::to_string(ids.TerminalId) + "&" + session);
    // GET is turned away at the HTTP level with 405, before any session check.
    EXPECT_EQ(get.HttpStatus, 405);
    EXPECT_FALSE(get.Has("TOTAX"));
    const TServerReply queried =
        PostRaw(Url("termparams") + "?data1=" + std::to_string(ids.TerminalId) + "&" + session, "x=1");
    EXPECT_EQ(queried.Status(), 103) << "a session number in the query is refused";
    EXPECT_EQ(Get(Url("strdata") + "?type=1").Status(), 0) << "plain scripts still answer GET";
}

class SessionGuessing : public TServerFixture {
protected:
    // Five wrong guesses an hour, so one guess comes back every 12 minutes.
    void Configure(kalvo_server::TServerConfig& config) override { config.SessionGuessesPerHour = 5; }
};

// Wrong session numbers spend the address's budget; once it is spent the address is refused without a
// look, so even the right number is answered like a wrong one until the budget fills again.
TEST_F(SessionGuessing, WrongSessionNumbersSpendTheAddressesBudget) {
    // The clock is fixed so the budget refills only when the test advances it.
    TClock::TFixed clock(TClock::Current());
    const TLogonIds ids = LogonOk("demo", "demo1234", 4711);
    // A second user logs on from another address, to show the budget is kept per address.
    const TServerReply elsewhere = LogonFrom("127.0.0.2", "gib", "gib12345", 99);
    const TLogonIds neighbour{elsewhere.Int("TerminalID"), elsewhere.Int("LoginID"), 99};
    // If these ten empty requests counted, the budget of five would be spent and the next check
    // would fail.
    for (int i = 0; i < 10; ++i)
        Post(Url("termparams"), {}); // naming no session at all is no guess
    EXPECT_EQ(SessionPost("termparams", ids).Status(), 0);

    // Numbers 1 to 5 are all wrong for session 4711 and spend the whole budget of five.
    for (long long guess = 1; guess <= 5; ++guess)
        EXPECT_EQ(SessionPost("termparams", {ids.TerminalId, ids.LoginId, guess}).Status(), 103);
    EXPECT_EQ(SessionPost("termparams", ids).Status(), 103) << "the right number after the budget is spent";
    EXPECT_EQ(SessionPostFrom("127.0.0.2", "termparams", neighbour).Status(), 0) << "another address";

    // 60 minutes over a budget of 5 is 12 minutes a try.
    clock.Advance(std::chrono::minutes(12)); // a fifth of the hour gives one try back
    EXPECT_EQ(SessionPost("termparams", ids).Status(), 0);
}

// An idle session ends: a lost terminal's session, or one whose number leaked, stops working in time.
TEST_F(Sessions, SessionIdleLongerThanTheIdleTimeEnds) {
    TClock::TFixed clock(TClock::Current());
    const TLogonIds busy = LogonOk("demo", "demo1234", 4711);
    const TLogonIds idle = LogonOk("gib", "gib12345", 4712);
    // Three steps of 11 hours make 33 hours; busy is used after each step, so it never idles 11
    // hours, while idle waits all 33, so the idle time lies above 11 and at most 33 hours.
    for (int hours : {11, 11, 11}) {
        clock.Advance(std::chrono::hours(hours));
        EXPECT_EQ(SessionPost("termparams", busy).Status(), 0) << "every request starts the idle time anew";
    }
    EXPECT_EQ(SessionPost("termparams", idle).Status(), 103);
    // The session row records why it ended.
    EXPECT_EQ(OneText("SELECT end_reason FROM sessions WHERE id = " + std::to_string(idle.LoginId)), "idle");
}
