// Sessions kept in the server's memory: what ends a session here ends it at once; what another server
// process on the same database ends stops working here within the recheck interval.
#include "ServerFixture.h"

#include "base/Clock.h"
#include "http/SessionCache.h"

#include <functional>
#include <string>

using namespace kalvo_server;

class SessionCache : public TServerFixture {};

TEST_F(SessionCache, EndingACachedSessionHereRefusesItsNextRequest) {
    struct TCase {
        std::string Name;
        std::function<void(const TLogonIds&)> End;
    };
    long long number = 7000;
    const TCase cases[] = {
        {"logout",
         [&](const TLogonIds& ids) {
             SessionPost("logout", ids, {{"logoutlogid", std::to_string(ids.LoginId)}});
         }},
        {"taken over from another address",
         [&](const TLogonIds&) { LogonFrom("127.0.0.2", "demo", "demo1234", ++number, true); }},
        {"logged on again from the same address", [&](const TLogonIds&) { Logon("demo", "demo1234", ++number); }},
    };
    TClock::TFixed clock(TClock::Current());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TServerReply logon = Logon("demo", "demo1234", ++number, true);
        const TLogonIds ids{logon.Int("TerminalID"), logon.Int("LoginID"), number};
        ASSERT_EQ(SessionPost("termparams", ids).Status(), 0);
        c.End(ids);
        EXPECT_EQ(SessionPost("termparams", ids).Status(), 103);
    }
}

// As another server process ends it: straight in the database, unseen by this one.
TEST_F(SessionCache, ASessionEndedElsewhereIsRefusedOnceTheRecheckIntervalHasPassed) {
    TClock::TFixed clock(TClock::Current());
    const TLogonIds ids = LogonOk("demo", "demo1234", 7100);
    ASSERT_EQ(SessionPost("termparams", ids).Status(), 0);
    Sql("UPDATE sessions SET ended_at = '2000-01-01 00:00:00', end_reason = 'logout' WHERE id = " +
        std::to_string(ids.LoginId));
    EXPECT_EQ(SessionPost("termparams", ids).Status(), 0) << "answered from memory, no database read";
    clock.Advance(TSessionCache::RecheckInterval);
    EXPECT_EQ(SessionPost("termparams", ids).Status(), 103);
}
