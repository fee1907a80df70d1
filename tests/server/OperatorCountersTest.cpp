// Operators who work at several counters: the counter a LOGIN address names, and kalvo-admin's lists of
// counters.
#include "AdminFixture.h"
#include "TerminalEndToEnd.h"

#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"

#include <gtest/gtest.h>

namespace {

// Adds one helper for logging kim on with a query on the login address; every other request goes
// through the admin fixture unchanged.
class OperatorCounters : public TAdminFixture {
protected:
    // Appends the query, such as "?counter=3", directly to the login script's address. Each call
    // therefore reaches the same script with only the counter choice changed, and the caller
    // supplies a fresh session number every time.
    TServerReply LogonAt(const std::string& query, long long sessionNumber, const std::string& password) {
        return Post(Url("login") + query, LogonPairs("kim", password, sessionNumber));
    }
};

// Needs nothing beyond the terminal end-to-end fixture; the test drives the real terminal
// connection against the configured LOGIN address.
class CounterAddress : public TTerminalEndToEnd {};

} // namespace

// Kim holds counters 2, 3 and 9, with counter 2 first and so the home counter. Counter 9 is then
// retired, which leaves 2 and 3 usable.
TEST_F(OperatorCounters, TheAddressNamesTheCounterAndAnyOtherIsRefusedAsAWrongPassword) {
    // Counter 9 was kim's until it was retired; counter 1 is somebody else's.
    ASSERT_EQ(Admin({"counter", "add", "--shop", "1", "--name", "Till 9", "--number", "9"}), 0) << Err;
    ASSERT_EQ(
        Admin({"operator", "add", "kim", "--counter", "2", "--counter", "3", "--counter", "9"}, "kim-pass-1"),
        0)
        << Err;
    ASSERT_EQ(Admin({"counter", "retire", "9"}), 0) << Err;
    // This reply is the reference for every refusal below: a refused counter must give a
    // byte-for-byte identical body, so the reply cannot tell a wrong counter from a wrong
    // password.
    const TServerReply wrongPassword = LogonAt("", 100, "not-kims");
    ASSERT_EQ(wrongPassword.ErrCode(), 1201) << wrongPassword.Body;

    struct TCase {
        const char* Why;
        std::string Query;
        // Zero marks a refused logon; any other value is the terminal id the session must be bound
        // to.
        long long Terminal; // 0: refused
    };
    const TCase cases[] = {
        {"no counter: the home counter", "", 2},     {"a counter of kim's", "?counter=3", 3},
        {"the home counter named", "?counter=2", 2}, {"another operator's counter", "?counter=1", 0},
        {"no such counter", "?counter=77", 0},       {"a retired counter once kim's", "?counter=9", 0},
        {"not a counter number", "?counter=3x", 0},
    };
    // Each attempt takes the next number, 201 to 207, so no two logons share a session number.
    long long sessionNumber = 200;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const TServerReply r = LogonAt(c.Query, ++sessionNumber, "kim-pass-1");
        // Only the whole body is compared here, because a refusal carries nothing else to check.
        if (c.Terminal == 0) {
            EXPECT_EQ(r.Body, wrongPassword.Body);
            continue;
        }
        // The counter must appear in three places: the reply, the session row and the login log
        // row, each read by the id the reply returned.
        ASSERT_EQ(r.ErrCode(), 0) << r.Body;
        EXPECT_EQ(r.Int("TerminalID"), c.Terminal);
        EXPECT_EQ(One("SELECT terminal_id FROM sessions WHERE id = " + std::to_string(r.Int("LoginID"))),
                  c.Terminal);
        EXPECT_EQ(One("SELECT terminal_id FROM login_log WHERE id = " + std::to_string(r.Int("LOGINLOGID"))),
                  c.Terminal);
        const TLogonIds ids{r.Int("TerminalID"), r.Int("LoginID"), sessionNumber};
        // A termparams status of 0 shows the new session works at the chosen counter.
        EXPECT_EQ(SessionPost("termparams", ids).Status(), 0);
    }
    // Counter 3 belongs to the shop named here, so choosing a counter also selects the shop the
    // logon reports.
    EXPECT_EQ(LogonAt("?counter=3", 300, "kim-pass-1").Value("ShopName"), "Kalvo Wettbuero Mitte");
    // Refusals are logged in attempt order: 1, 77, 9, then "3x". The unparsable "3x" is recorded
    // as counter 0.
    EXPECT_EQ(Rows("SELECT outcome FROM login_log WHERE outcome LIKE 'not allowed%' ORDER BY id"),
              "not allowed at counter 1;not allowed at counter 77;not allowed at counter 9;"
              "not allowed at counter 0;");
}

// Counter 2 is given twice. The list below shows "2,3", so the duplicate is dropped and the first
// counter named stays first.
TEST_F(OperatorCounters, AdminGivesAnOperatorSeveralCountersTheFirstAtHome) {
    ASSERT_EQ(Admin({"operator", "add", "kim", "--counter", "2", "--counter", "3", "--counter", "2"}), 0)
        << Err;
    ASSERT_EQ(Admin({"operator", "list"}), 0) << Err;
    EXPECT_NE(Out.find("\nkim\t2,3\t1\t\t\n"), std::string::npos) << Out;
    const TLogonIds atTwo = LogonOk("kim", "secret-pass");
    EXPECT_EQ(atTwo.TerminalId, 2);

    // Counter 2 is withdrawn: its session ends, and the home counter is now 3.
    ASSERT_EQ(Admin({"operator", "change", "kim", "--counters", "3,1"}), 0) << Err;
    // Status 103 is the reply for a request without a valid session, as in the params test, so
    // withdrawing the counter ended kim's open session there.
    EXPECT_EQ(SessionPost("termparams", atTwo).Status(), 103);
    ASSERT_EQ(Admin({"operator", "list"}), 0) << Err;
    EXPECT_NE(Out.find("\nkim\t3,1\t2\t"), std::string::npos) << Out;
    // With 3 now first in the list, a plain logon without a query lands on counter 3.
    EXPECT_EQ(Logon("kim", "secret-pass", 654321).Int("TerminalID"), 3);
    // Repeated --counter options replace the whole list rather than add to it: 3 is dropped, and
    // the rows become 1 and 4.
    ASSERT_EQ(Admin({"operator", "change", "kim", "--counter", "4", "--counter", "1"}), 0) << Err;
    EXPECT_EQ(Rows("SELECT terminal_id FROM operator_counters WHERE operator_id = (SELECT id FROM operators"
                   " WHERE username = 'kim') ORDER BY terminal_id"),
              "1;4;");

    // Each successful command adds one audit row. The counters appear in the order given and
    // without the duplicate, and a password entry appears only for the add.
    const std::string audit = Rows("SELECT command || ' ' || detail FROM admin_audit ORDER BY id");
    EXPECT_EQ(audit, "operator add counters=2,3, password set;operator change counters=3,1;"
                     "operator change counters=4,1;");
}

// The exit code differs by the kind of fault: 2 for a missing or conflicting option, 3 for a list
// that does not parse, and 4 for a counter that does not exist.
TEST_F(OperatorCounters, CounterListsThatNameNoUsableCounterAreRefused) {
    struct TCase {
        const char* Why;
        std::vector<std::string> Words;
        int Exit;
    };
    const TCase cases[] = {
        {"a new operator without a counter", {"operator", "add", "lee"}, 2},
        {"both ways of naming counters",
         {"operator", "change", "demo", "--counter", "1", "--counters", "2"},
         2},
        {"a list with a word in it", {"operator", "change", "demo", "--counters", "1,x"}, 3},
        {"an empty list", {"operator", "change", "demo", "--counters", ""}, 3},
        {"no such counter in the list", {"operator", "change", "demo", "--counters", "1,77"}, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(Admin(c.Words), c.Exit) << Err;
    }
    // No audit row and an unchanged counter list show that every refused command left the database
    // as it was.
    EXPECT_EQ(Count("admin_audit"), 0);
    EXPECT_EQ(Rows("SELECT terminal_id FROM operator_counters WHERE operator_id = (SELECT id FROM operators"
                   " WHERE username = 'demo')"),
              "1;");
}

// The terminal sends its logon to the LOGIN address as configured, the query that names the counter too.
TEST_F(CounterAddress, TheTerminalLogsOnAtTheCounterItsLoginAddressNames) {
    // The demo operator first logs on through the unchanged LOGIN address, at the home counter 1.
    ASSERT_NO_FATAL_FAILURE(StartLoggedOn("KalvoCounterE2E", {}));
    EXPECT_EQ(Session().TerminalID, 1);
    {
        // The lease is scoped to this block, so the connection goes back to the pool before the
        // terminal logs on again.
        auto db = Server->Pool().Acquire();
        db->Query("INSERT INTO operator_counters (operator_id, terminal_id) SELECT id, 2 FROM operators"
                  " WHERE username = 'demo'")
            .Run();
    }
    // Rewrites the terminal's settings so the LOGIN address itself carries the counter query.
    Home->WriteTerminal({"[Terminal]", "APPNAME=KalvoCounterE2E", "APPID=388", "LOGIN=login?counter=2"});
    // Reloads the URL list so the next lookup of "LOGIN" returns the new address with its query.
    UrlList().Load();

    ASSERT_TRUE(Connection().Logon(UrlList().URL("LOGIN"), "demo", "demo1234", false));
    EXPECT_EQ(Session().TerminalID, 2);
    EXPECT_GT(Session().LoginID, 0);
    // Exactly one open session remains, at counter 2, so the earlier session at counter 1 has
    // ended.
    EXPECT_EQ(Rows("SELECT terminal_id FROM sessions WHERE ended_at IS NULL"), "2;");
}
