/*
 * Tests terminal-operator logons against the server fixture: what a good logon reply carries,
 * which errors refuse a bad one, and what happens to a user who already holds a session. Each test
 * logs on through the fixture's Logon, LogonOk and LogonFrom helpers, then checks whether a
 * session is live by posting termparams. Status 0 there means the session works; 103 is the answer
 * expected for a session that was replaced or never became usable.
 */
#include "ServerFixture.h"

#include "params/TextTable.h"

// Logons of the terminal's operators.
class Logons : public TServerFixture {};

// The logon reply carries every key the terminal's session record reads.
TEST_F(Logons, GoodLogonAnswersTheWholeSessionRecord) {
    const TServerReply r = Logon("demo", "demo1234", 42);
    ASSERT_EQ(r.Status(), 0) << r.Body;
    EXPECT_EQ(r.ErrCode(), 0);
    // The session number 42 passed to Logon comes back zero-padded to nine digits.
    EXPECT_EQ(r.Value("SessionID"), "000000042");
    EXPECT_EQ(r.Int("TerminalID"), 1);
    EXPECT_GT(r.Int("LoginID"), 0);
    EXPECT_GT(r.Int("LOGINLOGID"), 0);
    EXPECT_EQ(r.Value("ShopName"), "Kalvo Corner Bets");
    EXPECT_EQ(r.Value("Currency"), "EUR");
    EXPECT_FALSE(r.Value("ReceiptHeader").empty());
    EXPECT_EQ(r.Value("LastLogin"), "never");
    // The reply's string version must equal what strdata reports for type 1 in the operator's
    // region, which is region 1 for demo.
    EXPECT_EQ(r.Int("StringVersion"), Get(Url("strdata") + "?type=1&regionid=1").Int("VERSION"));
    EXPECT_EQ(r.Int("REGIONID"), 1);
    EXPECT_EQ(r.Int("EUMEMBER"), 1);
    EXPECT_EQ(r.Value("Activate"), "true");
    // The password must never be echoed anywhere in the reply body.
    EXPECT_EQ(r.Body.find("demo1234"), std::string::npos);
}

// Berlin's terminal 3 lies in region 2, so its string version is region 2's and differs from
// demo's, and gib's terminal reports EUMEMBER 0.
TEST_F(Logons, ShopDetailsFollowTheOperatorsTerminal) {
    const TServerReply berlin = Logon("berlin", "berlin1234");
    EXPECT_EQ(berlin.Int("TerminalID"), 3);
    EXPECT_EQ(berlin.Int("REGIONID"), 2);
    EXPECT_EQ(berlin.Int("StringVersion"), Get(Url("strdata") + "?type=1&regionid=2").Int("VERSION"));
    EXPECT_NE(berlin.Int("StringVersion"), Logon("demo", "demo1234", 654321).Int("StringVersion"));
    EXPECT_EQ(Logon("gib", "gib12345").Int("EUMEMBER"), 0);
}

TEST_F(Logons, WrongPairIsRefusedWith1201) {
    // Wrong password, empty password, unknown name, both empty, and a known user given another
    // user's password must all get the same refusal.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"demo", "wrong"}, {"demo", ""}, {"nobody", "demo1234"}, {"", ""}, {"anna", "demo1234"}};
    for (const auto& [user, password] : cases) {
        const TServerReply r = Logon(user, password);
        EXPECT_EQ(r.Status(), 0) << user;
        EXPECT_EQ(r.ErrCode(), 1201) << user;
        EXPECT_FALSE(r.Has("LoginID")) << user;
        EXPECT_FALSE(r.Value("ERRMSG").empty());
    }
    // No refused attempt may leave a row in sessions.
    EXPECT_EQ(Count("sessions"), 0);
}

TEST_F(Logons, VersionBelowTheMinimumIsRefusedWith1202) {
    // Values below 4.00, empty, non-numeric, comma-separated and negative are all refused, while
    // 4.00 itself is accepted below, so the minimum is inclusive.
    for (const std::string version : {"3.99", "0.00", "", "abc", "4,11", "-4.5"}) {
        const TServerReply r = Logon("demo", "demo1234", 1, false, version);
        EXPECT_EQ(r.ErrCode(), 1202) << version;
        EXPECT_FALSE(r.Value("ERRMSG").empty()) << version;
        EXPECT_FALSE(r.Has("LoginID")) << version;
    }
    EXPECT_EQ(Logon("demo", "demo1234", 1, false, "4.00").ErrCode(), 0);
}

TEST_F(Logons, OccupiedUserIsAnsweredWithoutLoginIdUntilForced) {
    const TLogonIds first = LogonOk("demo", "demo1234", 111);

    // A plain logon from a second address while the first session lives gets ErrCode 0 and its
    // echoed SessionID but no LoginID, and the first session keeps working.
    const TServerReply occupied = LogonFrom("127.0.0.2", "demo", "demo1234", 222);
    EXPECT_EQ(occupied.Status(), 0);
    EXPECT_EQ(occupied.ErrCode(), 0);
    EXPECT_FALSE(occupied.Has("LoginID"));
    EXPECT_EQ(occupied.Value("SessionID"), "000000222");
    EXPECT_EQ(SessionPost("termparams", first).Status(), 0)
        << "the first session must survive a plain attempt";

    // The fifth argument forces the logon: the first session is then dropped with 103 and the new
    // one works from its own address.
    const TServerReply forced = LogonFrom("127.0.0.2", "demo", "demo1234", 222, true);
    ASSERT_GT(forced.Int("LoginID"), 0) << forced.Body;
    const TLogonIds second{forced.Int("TerminalID"), forced.Int("LoginID"), 222};
    EXPECT_EQ(SessionPost("termparams", first).Status(), 103);
    EXPECT_EQ(SessionPostFrom("127.0.0.2", "termparams", second).Status(), 0);
}

// A terminal whose logout never arrived (the server was down) logs on again from the same machine:
// its old session is its own, so it is replaced without asking anyone.
TEST_F(Logons, SameMachineTakesOverItsLostSessionWithoutAsking) {
    const TLogonIds lost = LogonOk("demo", "demo1234", 111);
    // Same default address and no force flag, yet a new LoginID is issued and the old session
    // ends.
    const TServerReply again = Logon("demo", "demo1234", 222);
    EXPECT_EQ(again.ErrCode(), 0) << again.Body;
    ASSERT_GT(again.Int("LoginID"), 0) << again.Body;
    EXPECT_EQ(SessionPost("termparams", lost).Status(), 103);
    EXPECT_EQ(SessionPost("termparams", {again.Int("TerminalID"), again.Int("LoginID"), 222}).Status(), 0);
}

TEST_F(Logons, TerminalThatIsNotActivatedGetsNoWorkingSession) {
    const TServerReply r = Logon("spare", "spare1234", 5);
    ASSERT_GT(r.Int("LoginID"), 0) << r.Body;
    EXPECT_EQ(r.Value("Activate"), "false");
    EXPECT_EQ(SessionPost("termparams", {r.Int("TerminalID"), r.Int("LoginID"), 5}).Status(), 103);
    // A second logon with a new session number still gets a LoginID, so the refused session did
    // not hold the user.
    EXPECT_GT(Logon("spare", "spare1234", 6).Int("LoginID"), 0)
        << "a refused session does not occupy the user";
}

TEST_F(Logons, LastLoginShowsThePreviousLogon) {
    const TLogonIds ids = LogonOk("anna", "anna1234", 7);
    // Logging out with the login's id is what records the logon that LastLogin reports next time.
    SessionPost("logout", ids, {{"logoutlogid", std::to_string(ids.LoginId)}});
    const TServerReply again = Logon("anna", "anna1234", 8);
    EXPECT_NE(again.Value("LastLogin"), "never");
    EXPECT_NE(again.Value("LastLogin").find("UTC"), std::string::npos);
}
