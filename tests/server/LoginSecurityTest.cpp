// Log-ins against kalvo-server in-process: password checks that cannot crowd out the terminals, and
// every address's budget of log-in tries.
#include "ServerFixture.h"

#include "ClientBrowser.h"

#include "base/Clock.h"
#include "http/FormData.h"
#include "logon/LoginLockout.h"
#include "logon/PasswordChecks.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace kalvo_server;

namespace {

// Waits for a condition the test brings about itself; a broken server fails here instead of hanging.
template <typename TCondition> bool Eventually(TCondition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Holds the hashing threads for as long as it lives.
class THeldChecks {
public:
    explicit THeldChecks(TPasswordChecks& checks) : FChecks(checks) { FChecks.HoldForTest(true); }
    ~THeldChecks() { FChecks.HoldForTest(false); }
    THeldChecks(const THeldChecks&) = delete;
    THeldChecks& operator=(const THeldChecks&) = delete;

private:
    TPasswordChecks& FChecks;
};

} // namespace

class LoginSecurity : public TServerFixture {
protected:
    LoginSecurity() { SeedClientAccounts = true; }

    int TraderLoginStatus(const std::string& password, const std::string& user = "trader") {
        httplib::Client client("127.0.0.1", Server->Port());
        const auto form = client.Get("/web/admin/login");
        const auto r = client.Post(
            "/web/admin/login", {{"Cookie", SetCookieOf(*form, "kalvo_trader_form")}},
            TFormData::Encode(
                {{"form", HiddenField(form->body, "form")}, {"user", user}, {"password", password}}),
            "application/x-www-form-urlencoded");
        return r ? r->status : 0;
    }
};

// Sixteen log-in posts arrive while every password check is taken: the ones without a place are
// answered at once, and a logged-on terminal is served while the others still wait for their hash.
TEST_F(LoginSecurity, TerminalsAreServedWhileEveryPasswordCheckIsTaken) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    TClientBrowser browser(Server->Port());
    browser.OpenLoginPage();
    TPasswordChecks& checks = Server->Passwords();
    constexpr int Posts = 16;
    std::atomic<int> answered{0};
    std::atomic<int> busy{0};
    std::vector<std::thread> posts;
    {
        THeldChecks held(checks);
        for (int i = 0; i < Posts; ++i)
            posts.emplace_back([&, i] {
                const auto r = browser.PostLogin("nobody" + std::to_string(i), "guess");
                if (r && r->status == 429 && r->has_header("Retry-After"))
                    ++busy;
                ++answered;
            });
        ASSERT_TRUE(Eventually([&] { return answered == Posts - checks.Capacity(); }));
        EXPECT_EQ(busy, Posts - checks.Capacity());
        EXPECT_EQ(checks.InFlight(), checks.Capacity());

        const TServerReply params = SessionPost("termparams", demo);
        EXPECT_EQ(params.Status(), 0) << params.Body;
        const TServerReply logon = Logon("demo2", "demo1234", 222222);
        EXPECT_EQ(logon.ErrCode(), 1203) << logon.Body;
        EXPECT_FALSE(logon.Value("ERRMSG").empty());
        EXPECT_EQ(TraderLoginStatus("trader1234"), 429);

        // Still waiting: the terminal was not served after them.
        EXPECT_EQ(answered, Posts - checks.Capacity());
    }
    for (auto& t : posts)
        t.join();
    EXPECT_EQ(busy, Posts - checks.Capacity());
    EXPECT_EQ(checks.InFlight(), 0);
}

class LoginLane : public LoginSecurity {
protected:
    // A single request worker: whatever log-ins hold, it must stay free for the terminals.
    void Configure(TServerConfig& config) override { config.Threads = 1; }
};

// Log-ins fill every password check and more keep coming: those that find no place are refused at
// once, and a logged-on terminal is answered while the admitted ones still wait for their hash.
TEST_F(LoginLane, LogInsInFlightNeverHoldTheWorkerATerminalNeeds) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    TClientBrowser browser(Server->Port());
    browser.OpenLoginPage();
    TPasswordChecks& checks = Server->Passwords();
    constexpr int Posts = 16;
    std::atomic<int> refused{0};
    std::vector<std::thread> posts;
    // Every other post spells its address with an escaped letter, which the routes read as the same.
    const auto post = [&](int i) {
        posts.emplace_back([&, i] {
            const std::string form = TFormData::Encode(
                {{"form", browser.FormToken}, {"user", "nobody" + std::to_string(i)}, {"secret", "guess"}});
            const auto r = browser.Post(i % 2 ? "/web/account/login" : "/web/account/%6Cogin", form);
            refused += r && r->status == 429 && r->has_header("Retry-After");
        });
    };
    {
        THeldChecks held(checks);
        for (int i = 0; i < checks.Capacity(); ++i)
            post(i);
        ASSERT_TRUE(Eventually([&] { return checks.InFlight() == checks.Capacity(); }));
        for (int i = checks.Capacity(); i < Posts; ++i)
            post(i);
        ASSERT_TRUE(Eventually([&] { return refused == Posts - checks.Capacity(); }));
        EXPECT_EQ(SessionPost("termparams", demo).Status(), 0);
        EXPECT_EQ(Logon("demo2", "demo1234", 222222).ErrCode(), 1203);
    }
    for (auto& t : posts)
        t.join();
    EXPECT_EQ(refused, Posts - checks.Capacity());
}

class LoginBudget : public LoginSecurity {
protected:
    void Configure(TServerConfig& config) override {
        config.LoginBurst = 3;
        config.LoginsPerMinute = 2;
    }
};

// Terminal, trader and client log-ins draw on one budget per address; another address has its own.
TEST_F(LoginBudget, AnAddressThatSpentItsTriesIsRefusedEverywhere) {
    TClock::TFixed clock(TClock::Current());
    TClientBrowser browser(Server->Port());
    browser.OpenLoginPage();
    EXPECT_EQ(Logon("demo", "wrong").ErrCode(), 1201);
    EXPECT_EQ(browser.PostLogin("maria.k", "wrong")->status, 401);
    EXPECT_EQ(TraderLoginStatus("wrong"), 401);

    const TServerReply terminal = Logon("demo", "demo1234");
    EXPECT_EQ(terminal.ErrCode(), 1204) << terminal.Body;
    EXPECT_FALSE(terminal.Has("LoginID"));
    const auto web = browser.PostLogin("maria.k", "wrong");
    EXPECT_EQ(web->status, 429);
    EXPECT_EQ(web->get_header_value("Retry-After"), "30");
    EXPECT_EQ(TraderLoginStatus("trader1234"), 429);
    EXPECT_EQ(LogonFrom("127.0.0.2", "demo", "demo1234", 123456).ErrCode(), 0);
    // Nothing was checked: a refused try does not count toward the account's lock-out.
    EXPECT_EQ(One("SELECT failed FROM login_lockouts WHERE name_key = 'MARIA.K'"), 1);

    clock.Advance(std::chrono::seconds(30));
    EXPECT_EQ(Logon("demo", "demo1234", 123457, true).ErrCode(), 0);
    EXPECT_EQ(Logon("demo", "demo1234", 123458, true).ErrCode(), 1204);
}

class LoginLockouts : public LoginSecurity {
protected:
    // Room for every try: only the lock-outs refuse one.
    void Configure(TServerConfig& config) override {
        config.LoginBurst = 1000;
        config.LoginsPerMinute = 1000;
    }
};

// A name that names nobody gets the answers a known name with wrong passwords gets, in the same order:
// wrong until the lock, then locked.
TEST_F(LoginLockouts, UnknownClientNamesLockLikeKnownOnes) {
    TClientBrowser browser(Server->Port());
    browser.OpenLoginPage();
    const auto answers = [&](const std::string& user) {
        std::vector<int> seen;
        for (int i = 0; i <= TLoginLockout::MaxFailed; ++i)
            seen.push_back(browser.PostLogin(user, "wrong-" + std::to_string(i))->status);
        return seen;
    };
    const std::vector<int> known = answers("maria.k");
    ASSERT_EQ(known.back(), 429);
    EXPECT_EQ(answers("nobody.here"), known);
}

// Traders and terminal operators lock like clients: five wrong passwords in a row refuse the right one
// until the lock ends, and an unknown name is answered in the same sequence.
TEST_F(LoginLockouts, TradersAndOperatorsLockAfterWrongPasswords) {
    struct TCase {
        std::string Name;
        std::string User;
        std::string Password;
        std::function<int(const std::string& user, const std::string& password)> Try;
        int Good, Wrong, Locked;
    };
    long long session = 200000;
    const TCase cases[] = {{"trader", "trader", "trader1234",
                            [&](const std::string& user, const std::string& password) {
                                return TraderLoginStatus(password, user);
                            },
                            303, 401, 429},
                           {"terminal", "demo", "demo1234",
                            [&](const std::string& user, const std::string& password) {
                                return Logon(user, password, ++session, true).ErrCode();
                            },
                            0, 1201, 1205}};
    TClock::TFixed clock(TClock::Current());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto wrongThenRight = [&](const std::string& user) {
            std::vector<int> seen;
            for (int i = 0; i < TLoginLockout::MaxFailed; ++i)
                seen.push_back(c.Try(user, "wrong-" + std::to_string(i)));
            seen.push_back(c.Try(user, c.Password));
            return seen;
        };
        std::vector<int> expected(TLoginLockout::MaxFailed, c.Wrong);
        expected.push_back(c.Locked);
        EXPECT_EQ(wrongThenRight(c.User), expected);
        EXPECT_EQ(wrongThenRight("nobody-" + c.User), expected);
        clock.Advance(std::chrono::minutes(TLoginLockout::LockMinutes));
        EXPECT_EQ(c.Try(c.User, c.Password), c.Good);
    }
}
