/*
 * Sends hostile or malformed requests to a running test server and checks that each gets a clear
 * error reply while sessions, operators and the lockout stay as they should. The logon test
 * freezes the clock, so the lockout left by its wrong passwords can be waited out with Advance.
 * The other tests cover unknown paths, a body over the size limit, a transaction whose second step
 * throws, and the name and sign rules of the form parser.
 */
#include "ServerFixture.h"

#include "base/Clock.h"
#include "storage/Database.h"
#include "http/FormData.h"
#include "logon/LoginLockout.h"

#include <chrono>

using namespace kalvo_server;

namespace {
// Each value is put in turn into every logon field the server reads: quoted SQL text, a line break
// followed by reply keys, a 6000-byte value and an empty value.
const std::vector<std::string> Hostile = {
    "' OR '1'='1",
    "demo'; DROP TABLE operators; --",
    "\" OR \"\"=\"",
    "1; DELETE FROM sessions",
    "%00\r\nSTATUS=0\r\nLoginID=1",
    std::string(6000, 'x'),
    "",
};
} // namespace

// Hostile and broken requests.
class BadInput : public TServerFixture {};

// Every logon field in turn carries SQL or line-break tricks: a clear refusal, no session, no damage.
TEST_F(BadInput, HostileTextInEveryLogonFieldIsRefusedCleanly) {
    // The clock stays frozen for the whole test, so the lock set by the hostile passwords lasts
    // until the Advance below and ends there.
    TClock::TFixed clock(TClock::Current());
    const TFormList good = LogonPairs("demo", "demo1234", 77);
    const long long operators = Count("operators");
    for (size_t field = 0; field < good.size(); ++field) {
        if (good[field].first == "CKey" || good[field].first == "SKey" || good[field].first == "ForceLogin")
            continue; // not read by the server
        for (const std::string& bad : Hostile) {
            TFormList pairs = good;
            pairs[field].second = bad;
            const TServerReply r = Post(Url("login"), pairs);
            // HTTP 200 with STATUS 0 and a nonzero ERRCODE is the protocol's own refusal, not a
            // transport failure.
            ASSERT_EQ(r.HttpStatus, 200) << good[field].first;
            EXPECT_EQ(r.Status(), 0) << good[field].first;
            EXPECT_NE(r.ErrCode(), 0) << good[field].first << " = " << bad.substr(0, 40);
            EXPECT_FALSE(r.Has("LoginID")) << good[field].first;
        }
    }
    EXPECT_EQ(Count("sessions"), 0);
    // The operator count taken before the loop must not change, so the DROP and DELETE texts did
    // nothing.
    EXPECT_EQ(Count("operators"), operators);
    // The hostile passwords were wrong ones: the user is locked until the lock ends.
    EXPECT_EQ(Logon("demo", "demo1234", 78).ErrCode(), 1205);
    // Advancing by exactly LockMinutes is enough for the lock to end.
    clock.Advance(std::chrono::minutes(TLoginLockout::LockMinutes));
    EXPECT_GT(Logon("demo", "demo1234", 79).Int("LoginID"), 0);
}

TEST_F(BadInput, RepliesNeverCarryALineBreakFromInput) {
    // The echoed SessionID is the only value taken from the request; it must stay one line.
    const TServerReply r = Post(Url("login"), {{"username", "demo"},
                                               {"password", "demo1234"},
                                               {"SessionID", "1\r\nLoginID=5"},
                                               {"AppVersion", "4.11"}});
    EXPECT_FALSE(r.Has("LoginID"));
    EXPECT_NE(r.ErrCode(), 0);
}

TEST_F(BadInput, UnknownAddressesAndOversizedBodiesAreRefused) {
    for (const std::string path : {"/scripts/nosuchscript", "/scripts/", "/scripts/login/../termparams",
                                   "/nothing", "/web/secret", "/scripts/%27;DROP"}) {
        const TServerReply r = Get(path);
        EXPECT_EQ(r.HttpStatus, 404) << path;
        EXPECT_EQ(r.ErrCode(), 1404) << path;
    }
    // 2 << 20 is 2,097,152 bytes of 'a' after "username="; the server answers 413 without reading
    // the body as a form.
    const TServerReply huge = PostRaw(Url("login"), "username=" + std::string(2 << 20, 'a'));
    EXPECT_EQ(huge.HttpStatus, 413);
    EXPECT_GT(Logon("demo", "demo1234").Int("LoginID"), 0) << "the server still answers";
}

TEST_F(BadInput, FailingWriteLeavesNothingBehind) {
    TDatabasePool::TLease db = Server->Pool().Acquire();
    const long long before = Count("login_log");
    // InTransaction passes the lambda's exception on after undoing the insert, so the row count
    // matches the one taken before.
    EXPECT_THROW(db->InTransaction([&] {
        db->Query("INSERT INTO login_log (outcome, remote_addr, at) VALUES ('x', 'y', 'z')").Run();
        throw std::runtime_error("second step fails");
    }),
                 std::runtime_error);
    EXPECT_EQ(Count("login_log"), before);
}

TEST(FormData, NamesCompareInFullAndNumbersTakeOneSign) {
    // Names keep their %00 bytes and are matched without regard to letter case, so a\0c finds the
    // A\0C entry and plain "a" matches nothing. rnd decodes to "+-5", which has two signs, so Int
    // gives nullopt, while "+7" gives 7.
    const TFormData form("", std::string("a%00b=1&A%00C=2&rnd=%2B-5&n=%2B7&m=-3"));
    EXPECT_EQ(form.Value(std::string("a\0c", 3)), "2");
    EXPECT_EQ(form.Value(std::string("A\0B", 3)), "1");
    EXPECT_FALSE(form.Has("a"));
    EXPECT_EQ(form.Int("rnd"), std::nullopt);
    EXPECT_EQ(form.Int("n"), 7);
    EXPECT_EQ(form.Int("m"), -3);
}
