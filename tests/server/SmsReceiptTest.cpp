/*
 * Tests SMS receipts at the server: the country list the terminal offers, the smsreceipt request
 * that turns a bet of the session into a queued outbox row, its refusals, the conversion of typed
 * numbers to E.164 form, handing messages to a configured gateway program, and the trader page
 * that lists the outbox. The SmsReceipts fixture writes bets straight into the database through a
 * leased pool connection and reads outbox columns back in insertion order. SmsGatewayCommand
 * reuses that fixture and sets a gateway script in the server configuration.
 */
#include "ServerFixture.h"

#include "storage/Database.h"
#include "sms/SmsReceipts.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

using namespace kalvo_server;

namespace {

// Reads the whole file into one string, so the script's output can be compared exactly.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class SmsReceipts : public TServerFixture {
protected:
    // A bet of 10.00 on two selections placed in a session; its title may be anything a fixture has.
    long long Bet(const TLogonIds& ids, const std::string& title = "Rovers - United") {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        db->Query("INSERT INTO bets (terminal_id, session_id, operator_id, rnd, receipt_number, placed_at,"
                  " stake_cents, total_odds, potential_win_cents, selection_count)"
                  " VALUES (?1, ?2, 1, 1, 42, '2030-01-01 12:00:00', 1000, 3.7, 3700, 2)")
            .Bind(1, static_cast<std::int64_t>(ids.TerminalId))
            .Bind(2, static_cast<std::int64_t>(ids.LoginId))
            .Run();
        // Taken on the same lease right after the bet insert, so both selection rows point at this
        // bet.
        const long long id = db->LastInsertId();
        // Position 1 takes the given title with "1 @ 1.85", and position 2 takes City - Athletic
        // with "X @ 2.00". Then 1.85 × 2.0 gives the stored total odds of 3.7, and 1000 × 3.7
        // gives the 3700 cents of possible win.
        for (int position : {1, 2})
            db->Query("INSERT INTO bet_selections (bet_id, position, event_code, title, selection, odds)"
                      " VALUES (?1, ?2, 'E', ?3, ?4, ?5)")
                .Bind(1, static_cast<std::int64_t>(id))
                .Bind(2, position)
                .Bind(3, position == 1 ? title : std::string("City - Athletic"))
                .Bind(4, position == 1 ? "1" : "X")
                .Bind(5, position == 1 ? 1.85 : 2.0)
                .Run();
        return id;
    }
    std::vector<std::string> Outbox(const std::string& column) {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        // The column is spliced into the SQL text, so callers pass a column name; ordering by id
        // returns rows in the order they were queued.
        TStatement& q = db->Query("SELECT " + column + " FROM sms_outbox ORDER BY id");
        std::vector<std::string> values;
        while (q.Step())
            values.push_back(q.Text(0));
        return values;
    }
};

TEST_F(SmsReceipts, CountryListHasEveryCountryAndTheShopsOwnCode) {
    // Countries are numbered from 1, and TERMTELCODE is the calling code of the logged-on shop, 49
    // for berlin.
    const TServerReply r = SessionPost("inttelcodes", LogonOk("berlin", "berlin1234"));
    ASSERT_EQ(r.Status(), 0);
    EXPECT_EQ(r.Value("TERMTELCODE"), "49");
    std::map<std::string, std::string> byRegion;
    int eu = 0;
    int i = 1;
    // The loop stops at the first missing COUNTRY_i, so i ends one past the last country; each CID
    // must equal its position.
    for (; r.Has("COUNTRY_" + std::to_string(i)); ++i) {
        const std::string n = std::to_string(i);
        byRegion[r.Value("CCODE_" + n)] = r.Value("COUNTRY_" + n) + ", " + r.Value("TELCODE_" + n);
        // The EU_i values are summed over all countries and must total 27.
        eu += static_cast<int>(r.Int("EU_" + n));
        EXPECT_EQ(r.Int("CID_" + n), i);
    }
    EXPECT_GT(i, 200);
    EXPECT_EQ(eu, 27);
    EXPECT_EQ(byRegion["SE"], "Sweden, 46");
    EXPECT_EQ(byRegion["FI"], "Finland, 358");
    EXPECT_EQ(byRegion["GI"], "Gibraltar, 350");
    // The gib logon gets 350, so the shop's code follows the logon rather than being fixed.
    EXPECT_EQ(SessionPost("inttelcodes", LogonOk("gib", "gib12345", 9)).Value("TERMTELCODE"), "350");
}

TEST_F(SmsReceipts, ReceiptGoesIntoTheOutboxWithNumberSelectionsAndStake) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const long long bet = Bet(demo);
    const TServerReply r =
        SessionPost("smsreceipt", demo, {{"bid", std::to_string(bet)}, {"mob", " 46701234567"}});
    EXPECT_EQ(r.ErrCode(), 0);
    EXPECT_EQ(r.Int("SMSSTATUS"), 1);
    // The reply spells the number in groups, while the outbox keeps it in E.164 form without
    // spaces.
    EXPECT_EQ(r.Value("SMSMSG"), "The receipt was sent to +46 70 123 45 67.");
    EXPECT_EQ(Outbox("mobile"), std::vector<std::string>{"+46701234567"});
    EXPECT_EQ(Outbox("state"), std::vector<std::string>{"queued"});
    // "receipt 1.42" comes from rnd 1 and receipt number 42; 1000 and 3700 cents show as 10.00 and
    // 37.00 EUR.
    EXPECT_EQ(
        Outbox("message"),
        std::vector<std::string>{"Kalvo Corner Bets receipt 1.42: Rovers - United 1 @ 1.85; City - Athletic "
                                 "X @ 2.00; Stake 10.00 EUR, possible win 37.00 EUR."});
}

TEST_F(SmsReceipts, BadRequestsAreRefusedAndWriteNothing) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    const long long own = Bet(demo);
    const long long otherTerminal = Bet(LogonOk("anna", "anna1234", 5));
    const std::string ok = " 46701234567";
    // Bet ids that are empty, not all digits, or negative get 1400. A well-formed id with no bet,
    // or a bet of another terminal, gets NoSuchBet. Numbers that are empty, hold other characters,
    // are too short, are a landline, carry trailing text or run to 40 digits get BadMobile.
    const struct {
        std::string bid;
        std::string mob;
        int code;
    } cases[] = {
        {"", ok, 1400},
        {"abc", ok, 1400},
        {"12x", ok, 1400},
        {"-1", ok, 1400},
        {"99999", ok, SmsCode::NoSuchBet},
        {std::to_string(otherTerminal), ok, SmsCode::NoSuchBet},
        {std::to_string(own), "", SmsCode::BadMobile},
        {std::to_string(own), "46 70x1234567", SmsCode::BadMobile},
        {std::to_string(own), "12345", SmsCode::BadMobile},
        {std::to_string(own), " 4686123456", SmsCode::BadMobile}, // a Stockholm landline
        {std::to_string(own), " 46701234567; rm -rf /", SmsCode::BadMobile},
        {std::to_string(own), std::string(40, '7'), SmsCode::BadMobile},
    };
    for (const auto& c : cases) {
        const TServerReply r = SessionPost("smsreceipt", demo, {{"bid", c.bid}, {"mob", c.mob}});
        EXPECT_EQ(r.Status(), 0) << c.bid << " " << c.mob;
        EXPECT_EQ(r.ErrCode(), c.code) << c.bid << " " << c.mob;
        EXPECT_EQ(r.Int("SMSSTATUS"), 0) << c.bid << " " << c.mob;
        EXPECT_FALSE(r.Value("SMSMSG").empty());
        // Every refusal keeps the reply status 0, sets SMSSTATUS 0 and repeats its error text in
        // SMSMSG.
        EXPECT_EQ(r.Value("SMSMSG"), r.Value("ERRMSG"));
    }
    // No refused case may leave an outbox row behind.
    EXPECT_EQ(Count("sms_outbox"), 0);
    // Changing the third logon value makes the session itself refused with status 103, rather than
    // with an SMS error code.
    EXPECT_EQ(SessionPost("smsreceipt", {demo.TerminalId, demo.LoginId, 1}, {{"bid", "1"}}).Status(), 103);
}

TEST(SmsNumbers, TypedNumbersBecomeE164MobileNumbers) {
    const struct {
        const char* typed;
        const char* region;
        const char* e164; // empty: refused
    } cases[] = {
        {" 46701234567", "IE", "+46701234567"},
        {"+46 70 123 45 67", "", "+46701234567"},
        {"0046701234567", "", "+46701234567"},
        {"0850123456", "IE", "+353850123456"},
        {"085.0123456", "IE", "+353850123456"},
        {" 3530850123456", "IE", "+353850123456"},
        {"0850123456", "", ""},
        {" 4686123456", "SE", ""},
        {"+", "", ""},
        {"46+701234567", "", ""},
        {"", "IE", ""},
    };
    // The region is the fallback country for numbers typed without one. With IE, 0850123456 drops
    // the trunk 0 and gains 353, giving +353850123456; with no region it is refused. A leading 00,
    // space or plus marks an international number, a 0 after 353 is dropped, and a plus anywhere
    // but first is refused.
    for (const auto& c : cases)
        EXPECT_EQ(TSmsReceipts::MobileE164(c.typed, c.region).value_or(""), c.e164) << c.typed;
}

class SmsGatewayCommand : public SmsReceipts {
protected:
    void Configure(TServerConfig& config) override {
        // The script writes its first two arguments, one per line, to sent.txt. Its exit status is
        // that of its final test, so it succeeds only for +46701234567.
        const std::filesystem::path script = Dir / "gateway.sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" \"$2\" > \"" << (Dir / "sent.txt").string()
                              << "\"\n[ \"$1\" = +46701234567 ]\n";
        // owner_all makes the script executable so the server can run it.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        config.SmsCommand = script.string();
    }
};

// The message holds fixture titles; they reach the program as one argument, never as shell text.
TEST_F(SmsGatewayCommand, EachMessageIsHandedOverAsArguments) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    // The title holds quotes, a semicolon and $(id); if it were read as shell text, the pwned file
    // would appear.
    const std::string title = "A'; touch " + (Dir / "pwned").string() + "; ' $(id) - B";
    const long long bet = Bet(demo, title);
    const TServerReply r =
        SessionPost("smsreceipt", demo, {{"bid", std::to_string(bet)}, {"mob", "0046701234567"}});
    EXPECT_EQ(r.Int("SMSSTATUS"), 1);
    // sent.txt must hold exactly the number and the whole message as two lines, each having
    // arrived as one argument.
    EXPECT_EQ(ReadFile(Dir / "sent.txt"), "+46701234567\n" + Outbox("message").at(0) + "\n");
    EXPECT_NE(Outbox("message").at(0).find(title), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Dir / "pwned"));
    // A successful handover moves the row's state from queued to handed.
    EXPECT_EQ(Outbox("state"), std::vector<std::string>{"handed"});

    // The program refuses every other number: the operator is told and the row says so.
    const TServerReply failed =
        SessionPost("smsreceipt", demo, {{"bid", std::to_string(bet)}, {"mob", "0850123456"}});
    // This number passes the number check but fails the script's test, so the reply carries
    // GatewayFailed and a second row is kept in state failed.
    EXPECT_EQ(failed.Int("SMSSTATUS"), 0);
    EXPECT_EQ(failed.ErrCode(), SmsCode::GatewayFailed);
    EXPECT_EQ(Outbox("state"), (std::vector<std::string>{"handed", "failed"}));
}

TEST_F(SmsReceipts, OutboxPageNeedsATraderAndListsTheMessages) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    // The title carries HTML tags so the page's escaping can be checked.
    SessionPost("smsreceipt", demo,
                {{"bid", std::to_string(Bet(demo, "<b>Rovers</b>"))}, {"mob", " 46701234567"}});
    httplib::Client client("127.0.0.1", Server->Port());
    const auto anonymous = client.Get("/web/admin/sms");
    ASSERT_TRUE(anonymous);
    // Without trader headers the page answers 401.
    EXPECT_EQ(anonymous->status, 401);
    const auto page = client.Get("/web/admin/sms", TraderHeaders("trader", "trader1234"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("+46701234567"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;b&gt;Rovers&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
}
