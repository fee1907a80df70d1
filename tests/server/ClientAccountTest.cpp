// Client accounts against kalvo-server in-process: opening an account, deposits, the client web area,
// payouts with request and receipt codes or forced, the counter's payout page and the shop report.
#include "logon/PageTokens.h"
#include "ServerFixture.h"

#include "ClientBrowser.h"

#include "seed/AccountSeeder.h"
#include "web/AccountWeb.h"
#include "accounts/ClientAccounts.h"
#include "base/Clock.h"
#include "storage/Database.h"
#include "http/FormData.h"
#include "logon/LoginLockout.h"

#include <httplib.h>

#include <QDate>
#include <QString>

#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

using namespace kalvo_server;

// Fixture for the client-account tests. The constructor asks for seeded client accounts, Configure
// lowers the hashing cost, and the helpers wrap the counter's session posts and the client's web
// log-in so each test reads as a sequence of server calls.
class ClientAccounts : public TServerFixture {
protected:
    // gtest constructs the fixture before calling SetUp, so the seeding flag is already set when
    // the base fixture's setup runs.
    ClientAccounts() { SeedClientAccounts = true; }
    // Both iteration counts drop to TestIterations so that hashing account secrets and receipt
    // codes stays fast in tests. The subclasses below call this first and then add their own
    // settings.
    void Configure(TServerConfig& config) override {
        config.AccountHashIterations = TestIterations;
        config.ReceiptCodeIterations = TestIterations;
    }

    // Returns integer cents, so 1250 means EUR 12.50. The username is spliced into the SQL as
    // written, so callers pass the seeded literal names.
    long long Balance(const std::string& user) {
        return One("SELECT balance_cents FROM client_accounts WHERE username = '" + user + "'");
    }
    // Every balance is the sum of the audit rows that name its account.
    void ExpectBalancesMatchAudit() { EXPECT_EQ(One(AccountsOffTheirAuditSql), 0); }
    // Takes the newest message by descending id. The address is stored in compact form: an account
    // opened with "46 701112233" is looked up as "46701112233".
    std::string LastMessageTo(const std::string& address) {
        return OneText("SELECT message FROM client_messages WHERE address = '" + address +
                       "' ORDER BY id DESC");
    }

    // Builds the form in a fixed order: BET_TYPE 40000 first, then the caller's identifying pairs
    // (DAC, DACPHONE or none at all), then AMOUNT and RND. The server recognises a retry by its
    // RND.
    TServerReply Deposit(const TLogonIds& ids, const TFormList& who, const std::string& amount,
                         const std::string& rnd) {
        TFormList pairs = {{"BET_TYPE", "40000"}};
        pairs.insert(pairs.end(), who.begin(), who.end());
        pairs.insert(pairs.end(), {{"AMOUNT", amount}, {"RND", rnd}});
        return SessionPost("placedeposit", ids, pairs);
    }
    // The phone, the chosen name and the e-mail go in data2, data3 and data4. Empty strings still
    // send the fields, just empty.
    TServerReply Open(const TLogonIds& ids, const std::string& phone, const std::string& name,
                      const std::string& email) {
        return SessionPost("openac", ids, {{"data2", phone}, {"data3", name}, {"data4", email}});
    }
    // The request code the client got on the web goes in rcode. Effect needs this lookup from the
    // same counter first.
    TServerReply Lookup(const TLogonIds& ids, const std::string& code) {
        return SessionPost("requestpayout", ids, {{"rcode", code}});
    }
    // Sends forc 0 with an empty comment, which is the ordinary path that needs the client's
    // receipt code. Forced payouts build their own post with forc 1 and a reason.
    TServerReply Effect(const TLogonIds& ids, const std::string& receipt, long long wid) {
        return SessionPost(
            "effectpayout", ids,
            {{"rcode", receipt}, {"comment", ""}, {"forc", "0"}, {"wid", std::to_string(wid)}});
    }

    // Returns nullopt on a refused log-in, so tests can write EXPECT_FALSE(WebLogin(...)). Every
    // successful log-in also checks the session cookie's HttpOnly and SameSite=Strict attributes.
    std::optional<TClientBrowser> WebLogin(const std::string& user, const std::string& secret) {
        TClientBrowser b(Server->Port());
        if (!b.LogIn(user, secret))
            return std::nullopt;
        EXPECT_NE(b.SetCookie.find("HttpOnly"), std::string::npos);
        EXPECT_NE(b.SetCookie.find("SameSite=Strict"), std::string::npos);
        return b;
    }
    // A browser with no session, used to reach the log-in form directly.
    TClientBrowser Anonymous() const { return TClientBrowser(Server->Port()); }
};

TEST_F(ClientAccounts, OpeningRefusesBadOrTakenDetailsAndWritesNothing) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    struct TCase {
        std::string Phone, Name, Email;
        int ErrCode;
    };
    // Each case pairs the details sent with the error code expected. -203 covers three different
    // refusals here: a bad name, a name with no phone or e-mail, and an e-mail given in different
    // case.
    const TCase cases[] = {
        {"", "", "", -3},
        {"4612", "", "", -501},
        {"46812345678", "", "", -501}, // a Stockholm landline
        {"", "", "no-at-sign.example.com", -7000},
        {"", "", "two@@example.com", -7000},
        {"46 701234567", "", "", -205}, // maria.k's phone, with the blank of the country list
        {"", "MARIA.K", "new@example.com", -7032},
        {"", "bad name!", "new@example.com", -203},
        {"", "lonely", "", -203}, // nowhere to send the first password
        {"", "", "EMIL@example.com", -203},
    };
    const long long before = Count("client_accounts");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Phone + "|" + c.Name + "|" + c.Email);
        const TServerReply r = Open(demo, c.Phone, c.Name, c.Email);
        // A refusal still comes back with status 0; the reason is carried only in ERRCODE and
        // ERRMSG.
        EXPECT_EQ(r.Status(), 0);
        EXPECT_EQ(r.ErrCode(), c.ErrCode);
        EXPECT_FALSE(r.Value("ERRMSG").empty());
    }
    // No refused case may leave an account or a queued message behind.
    EXPECT_EQ(Count("client_accounts"), before);
    EXPECT_EQ(Count("client_messages"), 0);
}

TEST_F(ClientAccounts, AnAccountOpenedAtTheCounterLogsInWithTheSecretFromTheOutbox) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    // With no name given, the server picks the username itself.
    const TServerReply opened = Open(demo, "46 701112233", "", "");
    ASSERT_EQ(opened.ErrCode(), 0) << opened.Body;
    const std::string name = opened.Value("USERNAME");
    // The generated name is "K" followed by seven digits.
    EXPECT_TRUE(std::regex_match(name, std::regex("K[0-9]{7}"))) << name;

    const std::string sms = LastMessageTo("46701112233");
    // Takes the eight characters after the marker. The size check on the next line catches a
    // message that lacks the marker.
    const std::string secret = TextAfter(sms, "First password: ", 8);
    ASSERT_EQ(secret.size(), 8u) << sms;
    // The first password reaches the client only through the outbox, never in the counter's reply.
    EXPECT_EQ(opened.Body.find(secret), std::string::npos);
    EXPECT_FALSE(WebLogin(name, "wrong-secret"));
    const auto browser = WebLogin(name, secret);
    ASSERT_TRUE(browser);
    // A freshly opened account shows a zero balance on its web page.
    EXPECT_NE(browser->Page()->body.find("class=\"balance\">EUR 0.00<"), std::string::npos);

    // Without a phone the first password goes to the e-mail address, and the chosen name stands.
    const TServerReply byMail = Open(demo, "", "john.smith", "john.smith@example.com");
    ASSERT_EQ(byMail.ErrCode(), 0) << byMail.Body;
    EXPECT_EQ(byMail.Value("USERNAME"), "john.smith");
    const std::string mail = LastMessageTo("john.smith@example.com");
    // Log-in names match without regard to case: the upper-case form logs in.
    EXPECT_TRUE(WebLogin("JOHN.SMITH", TextAfter(mail, "First password: ", 8)));
    // The same name in different case counts as taken.
    EXPECT_EQ(Open(demo, "", "John.Smith", "other@example.com").ErrCode(), -7032);
}

TEST_F(ClientAccounts, ADepositSentAgainIsCreditedOnce) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const long long before = Balance("maria.k");
    // "12,5" uses a decimal comma and means EUR 12.50, which is 1250 cents.
    const TServerReply first = Deposit(demo, {{"DAC", "MARIA.K"}}, "12,5", "777");
    ASSERT_EQ(first.ErrCode(), 0) << first.Body;
    EXPECT_GT(first.Int("RECEIPT"), 0);
    // The reply's TRANSNUM and RECEIPT carry the same number.
    EXPECT_EQ(first.Value("TRANSNUM"), first.Value("RECEIPT"));
    for (const char* key : {"DATEDAY", "DATEMONTH", "DATEYEAR", "DATEHOUR", "DATEMIN", "DATESEC"})
        EXPECT_GE(first.Int(key), 0) << key;

    const long long after = before + 1250;
    char balance[32];
    // Formats cents as euros with two decimals. For example, a balance of 5000 becomes 6250 after
    // the deposit, printed as "62.50".
    std::snprintf(balance, sizeof balance, "%lld.%02lld", after / 100, after % 100);
    EXPECT_EQ(first.Value("BALANCE"), balance);

    // Same RND, same amount and same account: the server answers with the first deposit's receipt
    // and credits nothing.
    const TServerReply again = Deposit(demo, {{"DAC", "MARIA.K"}}, "12,5", "777");
    EXPECT_EQ(again.ErrCode(), 0);
    EXPECT_EQ(again.Value("RECEIPT"), first.Value("RECEIPT"));
    EXPECT_EQ(again.Value("BALANCE"), balance) << "a retry tells what the first answer told";
    // The same RND with a different amount is not a retry and is refused outright with -4006.
    EXPECT_EQ(Deposit(demo, {{"DAC", "MARIA.K"}}, "13.00", "777").ErrCode(), -4006);
    EXPECT_EQ(Balance("maria.k"), before + 1250);

    // By mobile number: the country code may come with a leading blank or "+".
    for (const char* phone : {" 46701234567", "+46701234567", "46.701234567"})
        EXPECT_EQ(
            Deposit(demo, {{"DACPHONE", phone}}, "1", std::string("8") + std::to_string(Count("deposits")))
                .ErrCode(),
            0)
            << phone;
    // Each loop deposit used RND "8" followed by the deposit count at that moment, giving "81",
    // "82" and "83", so all three are new. That makes 1250 + 3 × 100 = 1550 cents, and the dotted
    // form "46.701234567" was accepted too.
    EXPECT_EQ(Balance("maria.k"), before + 1550);
    // Four audit rows: the first deposit and the three by phone. Neither the retry nor the refused
    // one wrote a row.
    EXPECT_EQ(One("SELECT COUNT(*) FROM money_audit WHERE kind = 'deposit' AND terminal_id = 1"), 4);
    ExpectBalancesMatchAudit();
}

// RNDs come from fewer than 2^32 values: kept for ever, a counter's new deposit would one day be taken
// for an old one. A retry comes within the window; after it the same RND is a new deposit.
TEST_F(ClientAccounts, AnRndOlderThanTheRetryWindowIsANewDeposit) {
    // Freezes the server's clock at the current instant; Advance then moves it forward by exactly
    // the given amount.
    TClock::TFixed clock(TClock::Current());
    TLogonIds demo = LogonOk("demo", "demo1234");
    const long long before = Balance("maria.k");
    const TFormList maria = {{"DAC", "MARIA.K"}};
    const TServerReply first = Deposit(demo, maria, "10", "4242");
    ASSERT_EQ(first.ErrCode(), 0) << first.Body;

    // A day later the counter's session has ended idle; the retry comes from its next one.
    clock.Advance(TAccountLimits::DepositRetryWindow - std::chrono::minutes(1));
    // The clock now sits one minute inside the retry window. A fresh logon is needed because the
    // old session has expired, and the retry still finds the first deposit.
    demo = LogonOk("demo", "demo1234");
    EXPECT_EQ(Deposit(demo, maria, "10", "4242").Value("RECEIPT"), first.Value("RECEIPT"));
    EXPECT_EQ(Deposit(demo, maria, "11", "4242").ErrCode(), -4006);
    EXPECT_EQ(Balance("maria.k"), before + 1000);

    // The clock is now window − 1 min + 2 min, one minute past the window, so the same RND counts
    // as a new deposit.
    clock.Advance(std::chrono::minutes(2));
    const TServerReply later = Deposit(demo, maria, "10", "4242");
    ASSERT_EQ(later.ErrCode(), 0) << later.Body;
    EXPECT_NE(later.Value("RECEIPT"), first.Value("RECEIPT"));
    EXPECT_EQ(Deposit(demo, maria, "10", "4242").Value("RECEIPT"), later.Value("RECEIPT"))
        << "the new deposit's own retry";
    EXPECT_EQ(Balance("maria.k"), before + 2000);
    // Two deposit rows in total: the retries inside each window added none.
    EXPECT_EQ(Count("deposits"), 2);
    ExpectBalancesMatchAudit();
}

TEST_F(ClientAccounts, BadDepositsAreRefusedAndWriteNothing) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    struct TCase {
        TFormList Who;
        std::string Amount, Rnd;
        int ErrCode;
    };
    const TFormList maria = {{"DAC", "MARIA.K"}};
    // Each case uses its own RND so that no case is taken for a retry of another. The amount cases
    // get -4003, except 10000.01, which gets -4004. The RND cases get -4005, a missing account
    // -4001, an unknown name -4002 and a short phone -4007.
    const TCase cases[] = {
        {maria, "0", "1", -4003},
        {maria, "-5", "2", -4003},
        {maria, "1.234", "3", -4003},
        {maria, "abc", "4", -4003},
        {maria, "1,2,3", "5", -4003},
        {maria, "10000.01", "6", -4004},
        {maria, "1e3", "7", -4003},
        {maria, "5", "", -4005},
        {maria, "5", "x", -4005},
        {{}, "5", "8", -4001},
        {{{"DAC", "NOBODY"}}, "5", "9", -4002},
        {{{"DACPHONE", "4612"}}, "5", "10", -4007},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Amount + "|" + c.Rnd);
        EXPECT_EQ(Deposit(demo, c.Who, c.Amount, c.Rnd).ErrCode(), c.ErrCode);
    }
    // Any BET_TYPE other than 40000 is refused with 1400 before the deposit rules apply.
    EXPECT_EQ(SessionPost("placedeposit", demo,
                          {{"BET_TYPE", "35000"}, {"DAC", "MARIA.K"}, {"AMOUNT", "5"}, {"RND", "11"}})
                  .ErrCode(),
              1400);
    EXPECT_EQ(Count("deposits"), 0);
    // The balance still equals the seeded amount minus the seeded request, since none of the
    // refused deposits moved it.
    EXPECT_EQ(Balance("maria.k"), TAccountSeeder::PhoneAccountCents - TAccountSeeder::RequestCents);
}

TEST_F(ClientAccounts, APayoutAskedOnTheWebIsPaidOnceWithBothCodes) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const auto browser = WebLogin("maria.k", TAccountSeeder::PhoneAccountSecret);
    ASSERT_TRUE(browser);
    const long long before = Balance("maria.k");
    // AskPayout returns an empty code when the request is refused, and the balance stays
    // unchanged.
    EXPECT_EQ(browser->AskPayout("999999"), "");
    // A post with a forged token is rejected with 403 before any amount is held.
    EXPECT_EQ(browser->Post("/web/account/payout", "amount=5&token=forged")->status, 403);
    EXPECT_EQ(Balance("maria.k"), before);

    const std::string code = browser->AskPayout("20.00");
    ASSERT_EQ(code.size(), 8u);
    // The request holds the amount at once: the balance drops by 2000 before any counter pays.
    EXPECT_EQ(Balance("maria.k"), before - 2000);
    // The six-character receipt code goes to the account's phone, not to the web page.
    const std::string receipt =
        TextAfter(LastMessageTo(TAccountSeeder::PhoneAccountNumber), "receipt code is ", 6);

    const TServerReply found = Lookup(demo, code);
    // Status 12 is what a fresh request on an account with a phone reads. The charge of 0.20 on
    // 20.00 leaves 19.80 to hand over.
    EXPECT_EQ(found.Int("REQSTATUS"), 12);
    EXPECT_EQ(found.Value("APP_AMOUNT"), "20.00");
    EXPECT_EQ(found.Value("CHARGE"), "0.20");
    EXPECT_EQ(found.Value("NETAMOUNT"), "19.80");
    // A counter of another shop gets -4101, the same code as for a request that does not exist.
    EXPECT_EQ(Lookup(LogonOk("berlin", "berlin1234"), code).ErrCode(), -4101); // another shop's counter

    const long long wid = found.Int("WID");
    // The request number alone, without the code typed at this counter, pays nothing.
    EXPECT_EQ(Effect(LogonOk("anna", "anna1234"), receipt, wid).ErrCode(), -4101);
    // Picks a wrong six-digit receipt that is sure to differ from the real one.
    EXPECT_EQ(Effect(demo, receipt == "000000" ? "000001" : "000000", wid).ErrCode(), -4103);
    const TServerReply paid = Effect(demo, receipt, wid);
    EXPECT_EQ(paid.ErrCode(), 0);
    // The same counter sending it again (its reply was lost) gets the first answer; a forced payout of
    // it, or another counter, is refused.
    const TServerReply again = Effect(demo, receipt, wid);
    EXPECT_EQ(again.ErrCode(), 0) << again.Body;
    EXPECT_EQ(again.Value("PAYID"), paid.Value("PAYID"));
    EXPECT_EQ(again.Value("NETAMOUNT"), "19.80");
    // Forcing a request that is already paid is refused with -4105.
    EXPECT_EQ(SessionPost("effectpayout", demo,
                          {{"rcode", "0000"},
                           {"forc", "1"},
                           {"comment", "Client lost the phone"},
                           {"wid", std::to_string(wid)}})
                  .ErrCode(),
              -4105);
    const TLogonIds anna = LogonOk("anna", "anna1234");
    // Once paid, the request reads status 20 from any counter of the shop. A later effect from
    // that counter gets -4105 as well.
    ASSERT_EQ(Lookup(anna, code).Int("REQSTATUS"), 20);
    EXPECT_EQ(Effect(anna, receipt, wid).ErrCode(), -4105);
    EXPECT_EQ(Lookup(demo, code).Int("REQSTATUS"), 20);
    // One audit row, even though the payout was asked for five times.
    EXPECT_EQ(One("SELECT COUNT(*) FROM money_audit WHERE kind = 'account payout'"), 1);
    EXPECT_EQ(Balance("maria.k"), before - 2000);
    ExpectBalancesMatchAudit();
}

TEST_F(ClientAccounts, RequestStatesFollowTheAccountAndTheAmount) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const auto emil = WebLogin("emil.m", TAccountSeeder::MailAccountSecret);
    ASSERT_TRUE(emil);
    const std::string noPhone = emil->AskPayout("10");
    // A request on an account without a phone reads status 11, and the counter pays it with an
    // empty receipt code.
    EXPECT_EQ(Lookup(demo, noPhone).Int("REQSTATUS"), 11);
    EXPECT_EQ(Effect(demo, "", Lookup(demo, noPhone).Int("WID")).ErrCode(), 0);

    // The deposit of 1000 makes room for the 600 request.
    EXPECT_EQ(Deposit(demo, {{"DAC", "MARIA.K"}}, "1000", "1").ErrCode(), 0);
    const auto maria = WebLogin("maria.k", TAccountSeeder::PhoneAccountSecret);
    const std::string large = maria->AskPayout("600");
    // The 600 request reads status 18, and forcing it is refused with -4106.
    EXPECT_EQ(Lookup(demo, large).Int("REQSTATUS"), 18);
    const long long wid = Lookup(demo, large).Int("WID");
    EXPECT_EQ(SessionPost("effectpayout", demo,
                          {{"rcode", "0000"},
                           {"forc", "1"},
                           {"comment", "Client lost the phone"},
                           {"wid", std::to_string(wid)}})
                  .ErrCode(),
              -4106);
    // Three wrong receipts in a row, their replies ignored. This moves the request to status 17.
    for (int i = 0; i < 3; ++i)
        Effect(demo, "99999" + std::to_string(i), wid);
    EXPECT_EQ(Lookup(demo, large).Int("REQSTATUS"), 17);
    // Once locked, even a receipt that is well-formed is refused with -4104.
    EXPECT_EQ(Effect(demo, "123456", wid).ErrCode(), -4104);
    // The LIKE also matches forced payout kinds. Only emil's payout wrote a row; the locked
    // request wrote none.
    EXPECT_EQ(One("SELECT COUNT(*) FROM money_audit WHERE kind LIKE 'account payout%'"), 1);
}

TEST_F(ClientAccounts, AForcedPayoutKeepsItsReasonAndTellsTheAdministration) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    // "demopaya" is a seeded request; its net of 29.70 is also what the report test counts.
    const TServerReply found = Lookup(demo, "demopaya");
    ASSERT_EQ(found.Int("REQSTATUS"), 12) << found.Body;
    EXPECT_EQ(found.Value("NETAMOUNT"), "29.70");
    const std::string wid = found.Value("WID");
    // A reason as short as "short" is refused with -4107, and nothing is paid.
    EXPECT_EQ(SessionPost("effectpayout", demo,
                          {{"rcode", "0000"}, {"forc", "1"}, {"comment", "short"}, {"wid", wid}})
                  .ErrCode(),
              -4107);
    // The terminal sends the forced payout in the query, its reason percent-encoded with its line break.
    const std::string reason = "Phone stolen;\r\nID card & licence seen";
    // Sends the payout fields in the query string and the session ids in the body. The reason's CR
    // LF, ";" and "&" go percent-encoded.
    const auto force = [&] {
        return Post(
            Url("effectpayout") + "?data1=" + std::to_string(demo.TerminalId) +
                "&rcode=0000&forc=1&comment=" + TFormData::PercentEncode(reason) + "&wid=" + wid,
            {{"loginid", std::to_string(demo.LoginId)}, {"sessionid", std::to_string(demo.SessionNumber)}});
    };
    const TServerReply forced = force();
    EXPECT_EQ(forced.ErrCode(), 0) << forced.Body;
    const TServerReply again = force();
    // The repeated forced post returns the same PAYID, and there is still only one notification to
    // the administration.
    EXPECT_EQ(again.ErrCode(), 0) << "its reply was lost: the first answer again";
    EXPECT_EQ(again.Value("PAYID"), forced.Value("PAYID"));
    EXPECT_EQ(One("SELECT COUNT(*) FROM admin_notifications WHERE payout_request_id = " + wid), 1);
    // A forced payout reads status 21 until the client's receipt completes it.
    EXPECT_EQ(Lookup(demo, "DEMOPAYA").Int("REQSTATUS"), 21);
    // The reason is stored byte for byte, line break included.
    EXPECT_EQ(OneText("SELECT forced_reason FROM payout_requests WHERE id = " + wid), reason);
    EXPECT_NE(
        OneText("SELECT message FROM admin_notifications WHERE payout_request_id = " + wid).find(reason),
        std::string::npos);

    // The client's receipt code typed later completes the forced payout and pays nothing more.
    EXPECT_EQ(Effect(demo, "000000", std::stoll(wid)).ErrCode(), -4103);
    const TServerReply confirmed = Effect(demo, TAccountSeeder::ReceiptCode, std::stoll(wid));
    EXPECT_EQ(confirmed.ErrCode(), 0) << confirmed.Body;
    // The cash was already handed over when forced, so completing it pays 0.00. The request moves
    // to 20 and the notification is marked done.
    EXPECT_EQ(confirmed.Value("NETAMOUNT"), "0.00");
    EXPECT_EQ(Lookup(demo, "DEMOPAYA").Int("REQSTATUS"), 20);
    EXPECT_EQ(One("SELECT COUNT(*) FROM admin_notifications WHERE done_at IS NULL"), 0);
    // Still one audit row: completing the forced payout adds none.
    EXPECT_EQ(One("SELECT COUNT(*) FROM money_audit WHERE kind LIKE 'account payout%'"), 1);

    httplib::Client trader("127.0.0.1", Server->Port());
    const auto page = trader.Get("/web/admin/accounts", TraderHeaders("trader", "trader1234"));
    EXPECT_EQ(page->status, 200);
    // The admin page shows the reason with "&" escaped as "&amp;".
    EXPECT_NE(page->body.find("ID card &amp; licence seen"), std::string::npos);
}

// The outbox waits for a gateway with the client's first password or receipt code in it; the traders'
// page shows who gets a message, never the secret in it.
TEST_F(ClientAccounts, TheTradersPageNeverShowsASecretWaitingInTheOutbox) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    // Only the counter's open call puts the first password in the outbox; no gateway is configured
    // here.
    ASSERT_EQ(Open(demo, "46701112233", "", "").ErrCode(), 0);
    const std::string secret = TextAfter(LastMessageTo("46701112233"), "First password: ", 8);
    ASSERT_EQ(secret.size(), 8u);

    httplib::Client trader("127.0.0.1", Server->Port());
    trader.set_default_headers(TraderHeaders("trader", "trader1234"));
    const auto page = trader.Get("/web/admin/accounts");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("46701112233"), std::string::npos) << "the message is listed";
    // Neither the secret nor the wording around it appears on the traders' page, only the address.
    EXPECT_EQ(page->body.find(secret), std::string::npos);
    EXPECT_EQ(page->body.find("First password"), std::string::npos);
}

// Requests that end forced or locked hold the client's money until a trader decides on the accounts
// page: every decision is a POST with the page's token and leaves a row of who, when and what.
TEST_F(ClientAccounts, TradersConfirmUnlockOrCancelTheRequestsWaitingForThem) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    // The deposit of 100 gives room for the two new requests of 20.00 and 30.00 besides the seeded
    // one.
    ASSERT_EQ(Deposit(demo, {{"DAC", "MARIA.K"}}, "100", "1").ErrCode(), 0);
    const auto maria = WebLogin("maria.k", TAccountSeeder::PhoneAccountSecret);
    ASSERT_TRUE(maria);
    // Looks the code up at the counter, then forces the payout with a valid reason, and returns
    // the request id.
    const auto force = [&](const std::string& code) {
        const long long wid = Lookup(demo, code).Int("WID");
        EXPECT_EQ(SessionPost("effectpayout", demo,
                              {{"rcode", "0000"},
                               {"forc", "1"},
                               {"comment", "Phone left at home"},
                               {"wid", std::to_string(wid)}})
                      .ErrCode(),
                  0);
        return wid;
    };
    // One request ends up forced and one locked: the new 20.00 request and the seeded request are
    // both forced, and the 30.00 request is locked by three wrong receipts.
    const long long confirmed = force(maria->AskPayout("20.00"));
    const long long cancelled = force(TAccountSeeder::RequestCode);
    const std::string lockedCode = maria->AskPayout("30.00");
    const long long locked = Lookup(demo, lockedCode).Int("WID");
    for (const char* wrong : {"000001", "000002", "000003"})
        Effect(demo, wrong, locked);
    ASSERT_EQ(Lookup(demo, lockedCode).Int("REQSTATUS"), 17);
    // Snapshots the balance and the till rows (those with no account) after the counter's work and
    // before any trader decision.
    const long long balance = Balance("maria.k");
    const long long tillRows = One("SELECT COUNT(*) FROM money_audit WHERE account_id IS NULL");

    const std::string cookie = TraderCookie("trader", "trader1234");
    // The token belongs to this cookie and this page; a forged one fails with 403.
    const std::string token = TraderTokenFor(cookie, "/web/admin/accounts");
    ASSERT_FALSE(token.empty());
    httplib::Client trader("127.0.0.1", Server->Port());
    trader.set_default_headers({{"Cookie", cookie}});
    // Returns only the HTTP status: 303 on a decision taken, 409 when the request is in the wrong
    // state, 403 on a bad token.
    const auto decide = [&](long long id, const std::string& action, const std::string& withToken) {
        return trader
            .Post("/web/admin/accounts/payout",
                  "id=" + std::to_string(id) + "&action=" + action + "&token=" + withToken,
                  "application/x-www-form-urlencoded")
            ->status;
    };
    EXPECT_EQ(decide(confirmed, "pay", "forged"), 403);
    EXPECT_EQ(decide(locked, "pay", token), 409) << "only a forced request is confirmed";
    EXPECT_EQ(decide(confirmed, "unlock", token), 409) << "only a locked request is unlocked";
    // A refused decision leaves no action row.
    EXPECT_EQ(Count("payout_request_actions"), 0);

    EXPECT_EQ(decide(confirmed, "pay", token), 303);
    EXPECT_EQ(decide(locked, "unlock", token), 303);
    EXPECT_EQ(decide(cancelled, "cancel", token), 303);
    EXPECT_EQ(decide(cancelled, "cancel", token), 409) << "cancelled once";
    // The expected string shows one "trader action state_before" entry per row, each followed by
    // ";", in order of id.
    EXPECT_EQ(Rows("SELECT trader || ' ' || action || ' ' || state_before FROM payout_request_actions"
                   " ORDER BY id"),
              "trader pay forced;trader unlock locked;trader cancel forced;");
    // A request the trader confirms records the trader as completed_by.
    EXPECT_EQ(OneText("SELECT state || ' ' || completed_by FROM payout_requests WHERE id = " +
                      std::to_string(confirmed)),
              "paid trader");

    // Unlocked, the counter pays with the receipt code; cancelled, the amount is back and the code is
    // refused. The cash the counter handed over for the cancelled forced payout stays in its till's rows.
    const std::string receipt =
        TextAfter(LastMessageTo(TAccountSeeder::PhoneAccountNumber), "receipt code is ", 6);
    // Unlocking moves the request from 17 back to 12, so the counter's receipt works again.
    ASSERT_EQ(Lookup(demo, lockedCode).Int("REQSTATUS"), 12);
    EXPECT_EQ(Effect(demo, receipt, locked).ErrCode(), 0);
    // A cancelled request refuses both lookup and effect with -4108.
    EXPECT_EQ(Lookup(demo, TAccountSeeder::RequestCode).ErrCode(), -4108);
    EXPECT_EQ(Effect(demo, TAccountSeeder::ReceiptCode, cancelled).ErrCode(), -4108);
    // Cancelling returns the seeded request's amount to the balance.
    EXPECT_EQ(Balance("maria.k"), balance + TAccountSeeder::RequestCents);
    // The till has exactly one more row than at the snapshot.
    EXPECT_EQ(One("SELECT COUNT(*) FROM money_audit WHERE account_id IS NULL"), tillRows + 1);
    ExpectBalancesMatchAudit();

    // The client sees each request and what became of it.
    const std::string page = maria->Page()->body;
    // The client's page lists each request with the words for its outcome.
    for (const char* state : {"<td>cancelled; the amount is back on your balance</td>", "<td>paid out</td>"})
        EXPECT_NE(page.find(state), std::string::npos) << state;
}

TEST_F(ClientAccounts, TwentyClientsPayingOneRequestAtOncePayItOnce) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const long long wid = Lookup(demo, TAccountSeeder::RequestCode).Int("WID");
    // Pre-sized so that each thread writes only its own slot and the vector never reallocates.
    std::vector<TServerReply> replies(20);
    std::vector<std::thread> clients;
    for (int i = 0; i < 20; ++i)
        clients.emplace_back([&, i] { replies[i] = Effect(demo, TAccountSeeder::ReceiptCode, wid); });
    for (std::thread& t : clients)
        t.join();
    // One payout; every attempt of this counter reads it.
    for (const TServerReply& r : replies)
        EXPECT_EQ(r.Int("PAYID"), wid) << r.Body;
    EXPECT_EQ(One("SELECT COUNT(*) FROM money_audit WHERE kind = 'account payout'"), 1);
}

TEST_F(ClientAccounts, GuessingCodesIsStopped) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Lookup(demo, "ZZZZZZZ" + std::string(1, static_cast<char>('A' + i))).ErrCode(), -4101);
    // After those guesses, even a real code gets -4102.
    EXPECT_EQ(Lookup(demo, TAccountSeeder::RequestCode).ErrCode(), -4102);
    // A code of the wrong length is refused with 1400.
    EXPECT_EQ(Lookup(demo, "ABC").ErrCode(), 1400);

    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(WebLogin("maria.k", "guess" + std::to_string(i)));
    TClientBrowser browser = Anonymous();
    browser.OpenLoginPage();
    // The locked account refuses even the right password, with 429.
    EXPECT_EQ(browser.PostLogin("maria.k", TAccountSeeder::PhoneAccountSecret)->status, 429);
}

TEST_F(ClientAccounts, ThePayoutPageShowsTheLiveSessionsShopOnly) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const TLogonIds berlin = LogonOk("berlin", "berlin1234");
    // Each session receives its own payout page URL; the page lambda picks the one handed to that
    // terminal.
    const std::string demoPage = HandedPage(demo, TPageTokens::PayoutPageParam);
    const std::string berlinPage = HandedPage(berlin, TPageTokens::PayoutPageParam);
    const auto page = [&](long long terminal, long long login) {
        return Get((terminal == berlin.TerminalId ? berlinPage : demoPage) +
                   "?data1=" + std::to_string(terminal) + "&data2=" + std::to_string(login));
    };
    const TServerReply own = page(demo.TerminalId, demo.LoginId);
    EXPECT_EQ(own.HttpStatus, 200);
    // The counter's own shop sees the seeded request masked down to its last two characters, never
    // the full code.
    EXPECT_NE(own.Body.find("******YA"), std::string::npos);
    EXPECT_EQ(own.Body.find(TAccountSeeder::RequestCode), std::string::npos);
    EXPECT_EQ(page(berlin.TerminalId, berlin.LoginId).Body.find("******YA"), std::string::npos);
    // A login id that belongs to another terminal, or a login id of 0, gets 403.
    EXPECT_EQ(page(demo.TerminalId, berlin.LoginId).HttpStatus, 403);
    EXPECT_EQ(page(demo.TerminalId, 0).HttpStatus, 403);
}

TEST_F(ClientAccounts, TheReportAddsUpWhatTheShopDid) {
    // One instant for the shop's day and everything done in it, so a run that passes midnight agrees.
    TClock::TFixed clock(TClock::Current());
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const TLogonIds anna = LogonOk("anna", "anna1234");
    const TServerReply bet =
        SessionPost("place", demo, PlacePairs({{101, 1, "1.85", 4}}, "10.00", "1.85", "4242"));
    ASSERT_EQ(bet.ErrCode(), 0) << bet.Body;
    // Anna deposits 25.05 to emil.m; the shop report below, asked from her session, counts it.
    ASSERT_EQ(Deposit(anna, {{"DAC", "EMIL.M"}}, "25.05", "1").ErrCode(), 0);
    const long long wid = Lookup(demo, TAccountSeeder::RequestCode).Int("WID");
    // Pays the seeded request, whose net is 29.70.
    ASSERT_EQ(Effect(demo, TAccountSeeder::ReceiptCode, wid).ErrCode(), 0);

    // Takes the first ten characters of the London-local timestamp, the yyyy-MM-dd date, as the
    // shop's day.
    const QDate today = QDate::fromString(
        QString::fromStdString(TClock::FormatIn(TClock::Current(), "Europe/London").substr(0, 10)),
        "yyyy-MM-dd");
    const auto report = [&](const TLogonIds& ids, const QDate& from, const QDate& to) {
        return SessionPost("getreport", ids,
                           {{"STARTDATE", from.toString("yyyy-MM-dd").toStdString()},
                            {"ENDDATE", to.toString("yyyy-MM-dd").toStdString()}});
    };
    // The end date is excluded: a range from yesterday to today finds nothing, and today to today
    // is refused with 1400.
    const TServerReply r = report(anna, today, today.addDays(1));
    ASSERT_EQ(r.ErrCode(), 0) << r.Body;
    // The balance is stakes plus deposits minus account payouts: 10.00 + 25.05 − 29.70 = 5.35.
    const std::pair<const char*, const char*> expected[] = {
        {"BCOUNT", "1"},      {"STAKES", "10.00"}, {"TAX", "0.00"},          {"CCOUNT", "0"},
        {"CAMOUNT", "0.00"},  {"WINSCOUNT", "0"},  {"WINSAMOUNT", "0.00"},   {"DCOUNT", "1"},
        {"DAMOUNT", "25.05"}, {"ACPAYCOUNT", "1"}, {"ACPAYAMOUNT", "29.70"}, {"BALANCE", "5.35"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(r.Value(key), value) << key;
    EXPECT_EQ(report(demo, today.addDays(-1), today).Value("BCOUNT"), "0");
    // The berlin shop's report does not count the demo shop's deposit.
    EXPECT_EQ(report(LogonOk("berlin", "berlin1234"), today, today.addDays(1)).Value("DCOUNT"), "0");
    EXPECT_EQ(report(demo, today, today).ErrCode(), 1400);
    // An empty QDate is refused just as a zero-length range is.
    EXPECT_EQ(report(demo, today, QDate()).ErrCode(), 1400);

    // A cancelled bet still counts among the bets and again among the cancelled ones.
    Sql("UPDATE bets SET status = 'cancelled'");
    const TServerReply cancelled = report(anna, today, today.addDays(1));
    // After the bet is cancelled it still counts in BCOUNT, and also once in CCOUNT with its
    // 10.00.
    EXPECT_EQ(cancelled.Value("BCOUNT"), "1");
    EXPECT_EQ(cancelled.Value("CCOUNT"), "1");
    EXPECT_EQ(cancelled.Value("CAMOUNT"), "10.00");
}

TEST_F(ClientAccounts, ReportRefusesDaysOutsideItsRangeAndBackwardOrLongRanges) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    // In these cases, 2000-01-01 is the first day accepted and 2100-12-31 the last day a range may
    // end on. A range may span at most 400 days: 2000-01-01 to 2001-02-04 is 366 + 34 = 400 days,
    // while 2024-01-01 to 2025-02-05 is 366 + 35 = 401 days.
    const struct {
        const char* From;
        const char* To;
        int ErrCode;
    } cases[] = {
        {"3026-01-01", "3026-01-02", 1400}, // far past what the server's clock can count
        {"2262-06-01", "2262-06-02", 1400}, {"1999-12-31", "2000-01-02", 1400},
        {"2100-12-31", "2101-01-01", 1400}, {"2024-05-02", "2024-05-01", 1400},
        {"2024-01-01", "2025-02-05", 1400},                                  // 401 days
        {"2100-12-01", "2100-12-31", 0},    {"2000-01-01", "2001-02-04", 0}, // 400 days
    };
    for (const auto& c : cases) {
        const TServerReply r = SessionPost("getreport", demo, {{"STARTDATE", c.From}, {"ENDDATE", c.To}});
        EXPECT_EQ(r.ErrCode(), c.ErrCode) << c.From << " .. " << c.To << "\n" << r.Body;
    }
}

// A gateway program that takes messages for one number only.
class ClientAccountsGateway : public ClientAccounts {
protected:
    // Writes a shell script as the gateway and points SmsCommand at it. The script exits 0 only
    // for "+46701112233" and exits 1 for anything else.
    void Configure(TServerConfig& config) override {
        ClientAccounts::Configure(config);
        const std::filesystem::path script = Dir / "gateway.sh";
        std::ofstream(script) << "#!/bin/sh\ncase \"$1\" in +46701112233) exit 0;; *) exit 1;; esac\n";
        // owner_all gives the owner execute permission, so the server can run the script.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        config.SmsCommand = script.string();
    }
};

TEST_F(ClientAccountsGateway, AHandedSecretLeavesTheOutboxAndAnUndeliveredOneOpensNothing) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    ASSERT_EQ(Open(demo, "46701112233", "", "").ErrCode(), 0);
    // A message handed to the gateway keeps the state "handed", but its text is blanked, so the
    // first password no longer sits in the database.
    EXPECT_EQ(OneText("SELECT state || '|' || message FROM client_messages WHERE address = '46701112233'"),
              "handed|");

    const long long before = Count("client_accounts");
    // A message the gateway refuses makes the open fail with -220. No account is created and no
    // message row is left.
    EXPECT_EQ(Open(demo, "46701112244", "", "").ErrCode(), -220);
    EXPECT_EQ(Count("client_accounts"), before);
    EXPECT_EQ(One("SELECT COUNT(*) FROM client_messages WHERE address = '46701112244'"), 0);
}

TEST_F(ClientAccounts, AClientChangesThePasswordAndLogsOut) {
    const std::string first = TAccountSeeder::MailAccountSecret;
    const auto browser = WebLogin("emil.m", first);
    ASSERT_TRUE(browser);
    struct TCase {
        std::string Current, Fresh;
        int Status;
    };
    const TCase cases[] = {
        {"wrong-one", "new-secret-1", 400}, {first, "short", 400}, {first, "new-secret-1", 303}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Current + "|" + c.Fresh);
        const auto res = browser->Post(
            "/web/account/secret",
            TFormData::Encode({{"token", browser->Token}, {"current", c.Current}, {"new", c.Fresh}}));
        EXPECT_EQ(res->status, c.Status);
        // Every answer of the change form, refused or not, carries no-store.
        EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
    }
    EXPECT_FALSE(WebLogin("emil.m", first));
    EXPECT_TRUE(WebLogin("emil.m", "new-secret-1"));
    // After a change, first_secret reads 0. The lock-out test further down shows it still 1 when
    // no change succeeded.
    EXPECT_EQ(One("SELECT first_secret FROM client_accounts WHERE username = 'emil.m'"), 0);

    EXPECT_EQ(browser->Post("/web/account/logout", "token=" + browser->Token)->status, 303);
    // After log-out the page no longer shows the balance, and the old token cannot post a payout.
    EXPECT_EQ(browser->Page()->body.find("Balance"), std::string::npos);
    EXPECT_EQ(browser->Post("/web/account/payout", "amount=1&token=" + browser->Token)->status, 403);
}

class ClientAccountsInParallel : public ClientAccounts {
protected:
    void Configure(TServerConfig& config) override {
        ClientAccounts::Configure(config);
        // Room for every guess at once: only the lock-out may refuse one.
        config.Threads = 48;
        config.PasswordThreads = 2;
        config.PasswordQueue = 24;
    }
};

// Twenty guesses sent side by side: five are checked and the account locks, as five sent one after the
// other would; the right password is then locked out too.
TEST_F(ClientAccountsInParallel, ParallelGuessesCountLikeSerialOnes) {
    TClientBrowser browser = Anonymous();
    browser.OpenLoginPage();
    constexpr int Guesses = 20;
    std::atomic<int> wrong{0};
    std::atomic<int> locked{0};
    std::vector<std::thread> guesses;
    for (int i = 0; i < Guesses; ++i)
        guesses.emplace_back([&, i] {
            const auto r = browser.PostLogin("maria.k", "guess" + std::to_string(i));
            // Counts the 401 and 429 answers separately; a missing reply counts in neither.
            wrong += r && r->status == 401;
            locked += r && r->status == 429;
        });
    for (auto& t : guesses)
        t.join();
    // Exactly MaxFailed guesses are checked; every other guess meets the lock.
    EXPECT_EQ(wrong, TLoginLockout::MaxFailed);
    EXPECT_EQ(locked, Guesses - TLoginLockout::MaxFailed);
    EXPECT_EQ(browser.PostLogin("maria.k", TAccountSeeder::PhoneAccountSecret)->status, 429);
}

TEST_F(ClientAccounts, ANewPasswordEndsTheOtherSessions) {
    const std::string first = TAccountSeeder::MailAccountSecret;
    const auto here = WebLogin("emil.m", first);
    const auto elsewhere = WebLogin("emil.m", first);
    ASSERT_TRUE(here && elsewhere);
    const auto changed =
        here->Post("/web/account/secret",
                   TFormData::Encode({{"token", here->Token}, {"current", first}, {"new", "new-secret-1"}}));
    EXPECT_EQ(changed->status, 303);
    // The session that changed the password stays logged in; the other session of the same account
    // is ended.
    EXPECT_NE(here->Page()->body.find("Balance"), std::string::npos);
    EXPECT_EQ(elsewhere->Page()->body.find("Balance"), std::string::npos);
    EXPECT_EQ(elsewhere->Post("/web/account/payout", "amount=1&token=" + elsewhere->Token)->status, 403);
}

// Wrong current passwords on the change form lock the account like wrong log-ins.
TEST_F(ClientAccounts, WrongCurrentPasswordsCountTowardTheLockOut) {
    const std::string first = TAccountSeeder::MailAccountSecret;
    const auto browser = WebLogin("emil.m", first);
    ASSERT_TRUE(browser);
    const auto change = [&](const std::string& current) {
        return browser
            ->Post(
                "/web/account/secret",
                TFormData::Encode({{"token", browser->Token}, {"current", current}, {"new", "new-secret-1"}}))
            ->status;
    };
    // Each wrong current password on the change form counts as a failed log-in.
    for (int i = 0; i < TLoginLockout::MaxFailed; ++i)
        EXPECT_EQ(change("wrong-" + std::to_string(i)), 400) << i;
    // Once locked, even the right current password gets 429, and first_secret stays 1.
    EXPECT_EQ(change(first), 429);
    EXPECT_FALSE(WebLogin("emil.m", first));
    EXPECT_EQ(One("SELECT first_secret FROM client_accounts WHERE username = 'emil.m'"), 1);
}

// A foreign page can post the log-in form, but it cannot read the token that goes with the browser's
// own pre-session cookie.
TEST_F(ClientAccounts, TheLogInFormNeedsTheTokenOfItsOwnCookie) {
    TClientBrowser mine = Anonymous();
    mine.OpenLoginPage();
    TClientBrowser other = Anonymous();
    other.OpenLoginPage();
    ASSERT_FALSE(mine.FormCookie.empty());
    // Two separate visits to the log-in page get different tokens.
    ASSERT_NE(mine.FormToken, other.FormToken);
    struct TCase {
        std::string Name, Cookie, Token;
        int Status;
    };
    const TCase cases[] = {
        {"neither", "", "", 403},
        {"token without its cookie", "", mine.FormToken, 403},
        {"cookie without a token", mine.FormCookie, "", 403},
        {"another cookie's token", mine.FormCookie, other.FormToken, 403},
        {"a forged cookie", "kalvo_client_form=" + std::string(64, 'a'), mine.FormToken, 403},
        {"its own pair", mine.FormCookie, mine.FormToken, 303}};
    for (const TCase& c : cases) {
        TClientBrowser b = Anonymous();
        b.FormCookie = c.Cookie;
        b.FormToken = c.Token;
        // Each case starts from a new browser whose form cookie and token are set by hand.
        EXPECT_EQ(b.PostLogin("emil.m", TAccountSeeder::MailAccountSecret)->status, c.Status) << c.Name;
    }
    // None of the refused posts counted toward a lock-out: the token is checked before the
    // password.
    EXPECT_EQ(One("SELECT COUNT(*) FROM login_lockouts"), 0);
    httplib::Client client("127.0.0.1", Server->Port());
    // Opening the account page without a session sets the form cookie with HttpOnly,
    // SameSite=Strict and a path limited to /web/account.
    const std::string set = client.Get("/web/account")->get_header_value("Set-Cookie");
    for (const char* attribute : {"kalvo_client_form=", "HttpOnly", "SameSite=Strict", "Path=/web/account"})
        EXPECT_NE(set.find(attribute), std::string::npos) << attribute;
}
