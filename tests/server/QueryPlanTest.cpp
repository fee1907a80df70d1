#include "ServerFixture.h"

#include "logon/PageTokens.h"
#include "seed/AccountSeeder.h"
#include "storage/Database.h"
#include "storage/DatabasePool.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

using namespace kalvo_server;

namespace {

// Tables that gain rows with every bet, logon, payout or message, and the events of every week's
// fixtures: a query that walks one of them costs more with each day of trading.
const std::set<std::string> GrowingTables = {
    "events",
    "bets",
    "bet_selections",
    "bet_payouts",
    "sessions",
    "login_log",
    "sms_outbox",
    "money_audit",
    "prebet_codes",
    "prebet_selections",
    "prebet_loads",
    "generated_coupons",
    "generated_selections",
    "deposits",
    "payout_requests",
    "payout_code_misses",
    "authorisations",
    "client_messages",
    "admin_notifications",
    "client_web_sessions",
};

// The table each name after FROM or JOIN stands for, aliases included.
std::map<std::string, std::string> TablesByName(const std::string& sql) {
    static const std::regex from(R"((?:FROM|JOIN)\s+(\w+)(?:\s+(?:AS\s+)?(\w+))?)", std::regex::icase);
    std::map<std::string, std::string> tables;
    for (std::sregex_iterator it(sql.begin(), sql.end(), from), end; it != end; ++it) {
        tables[(*it)[1]] = (*it)[1];
        if ((*it)[2].matched)
            tables[(*it)[2]] = (*it)[1];
    }
    return tables;
}

std::vector<std::string> Plan(TDatabase& db, const std::string& sql) {
    TStatement& q = db.Query("EXPLAIN QUERY PLAN " + sql);
    std::vector<std::string> lines;
    while (q.Step())
        lines.push_back(q.Text(3));
    q.Reset();
    return lines;
}

bool IsPartialIndex(TDatabase& db, const std::string& name) {
    TStatement& q = db.Query("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
    q.Bind(1, name);
    const bool partial = q.Step() && q.Text(0).find(" WHERE ") != std::string::npos;
    q.Reset();
    return partial;
}

// Why the plan of sql would grow with the history, or empty when it does not.
std::string GrowthIn(TDatabase& db, const std::string& sql) {
    const std::vector<std::string> plan = Plan(db, sql);
    const std::map<std::string, std::string> tables = TablesByName(sql);
    // The newest rows first, read backwards along the row id: the limit ends the walk.
    const bool newestFirst = std::regex_search(sql, std::regex(R"(ORDER BY (\w+\.)?id DESC LIMIT)"));
    static const std::regex scan(R"(^SCAN (\w+)(?: USING (?:COVERING )?INDEX (\w+))?)");
    for (const std::string& line : plan) {
        std::smatch m;
        if (!std::regex_search(line, m, scan))
            continue;
        const auto table = tables.find(m[1]);
        if (table == tables.end() || GrowingTables.count(table->second) == 0)
            continue;
        // A partial index holds only the live rows (open sessions, unplaced coupons).
        if ((m[2].matched && IsPartialIndex(db, m[2])) || newestFirst)
            continue;
        return line;
    }
    // The largest or smallest value of a group is one step down an index that holds the group's
    // values in order; without it every row of the group is read.
    if (sql.find("MAX(") != std::string::npos || sql.find("MIN(") != std::string::npos) {
        const bool covered = std::any_of(plan.begin(), plan.end(), [](const std::string& line) {
            return line.find("COVERING INDEX") != std::string::npos;
        });
        if (!covered)
            return "an aggregate that reads the rows of its group";
    }
    return {};
}

// What the server's connections have prepared, that is what the requests so far asked: SQLite lists
// a connection's statements. More leases than the server has threads reach every connection it used.
std::set<std::string> PreparedSql(TDatabasePool& pool) {
    std::vector<TDatabasePool::TLease> leases;
    std::set<std::string> texts;
    for (int i = 0; i < 16; ++i) {
        leases.push_back(pool.Acquire());
        TStatement& q = leases.back()->Query("SELECT sql FROM sqlite_stmt");
        while (q.Step())
            texts.insert(q.Text(0));
        q.Reset();
    }
    return texts;
}

} // namespace

class QueryPlans : public TServerFixture {
protected:
    QueryPlans() {
        SeedSettledBets = true;
        SeedClientAccounts = true;
    }

    // The requests of a trading day: logon, placing (also again with the same RND), computer
    // generated bets, a pre-bet code, an SMS receipt, a deposit and an account payout, the win
    // payout, the report, the ledger and the logout.
    void TradeADay() {
        const TLogonIds demo = LogonOk("demo", "demo1234");
        const TFormList bet = PlacePairs({{101, 1, "1.85", 4}}, "10.00", "1.85", "4242");
        const TServerReply placed = SessionPost("place", demo, bet);
        ASSERT_EQ(placed.ErrCode(), 0) << placed.Body;
        EXPECT_EQ(SessionPost("place", demo, bet).Value("BETID"), placed.Value("BETID"));
        SessionPost("smsreceipt", demo, {{"bid", placed.Value("BETID")}, {"mob", "46701234567"}});

        const TServerReply coupon =
            SessionPost("gencgb", demo, {{"stake", "10.00"}, {"win", "200.00"}, {"cid", "1"}});
        SessionPost(
            "placecgb", demo,
            {{"CT", "30000"}, {"MCOUNT", "3"}, {"CGBID", coupon.Value("CGBID")}, {"COUPON_TYPE", "30000"}});

        const TServerReply event = SessionPost("eventlist", demo, {{"evcode", "2001"}});
        const TServerReply made =
            Post("/web/prebet", {{"m" + event.Value("EventID"), event.Value("ObjectID_1")}});
        const TServerReply page = Get(made.Header("Location"));
        const std::size_t at = page.Body.find("<b>", page.Body.find("id=\"prebet-code\""));
        if (at != std::string::npos)
            SessionPost("prebetevents", demo,
                        {{"code", page.Body.substr(at + 3, page.Body.find("</b>", at) - at - 3)}});

        SessionPost("placedeposit", demo,
                    {{"BET_TYPE", "40000"}, {"DAC", "MARIA.K"}, {"AMOUNT", "5.00"}, {"RND", "77"}});
        const TServerReply request =
            SessionPost("requestpayout", demo, {{"rcode", TAccountSeeder::RequestCode}});
        SessionPost("effectpayout", demo,
                    {{"rcode", TAccountSeeder::ReceiptCode},
                     {"comment", ""},
                     {"forc", "0"},
                     {"wid", request.Value("WID")}});

        EXPECT_EQ(SessionPost("getwin", demo, {{"Type", "1"}, {"RECEIPT", "5.9001"}}).ErrCode(), 0);
        EXPECT_EQ(SessionPost("inspay", demo, {{"Type", "2"}, {"RECEIPT", "9001"}}).ErrCode(), 0);
        EXPECT_EQ(SessionPost("getreport", demo, {{"STARTDATE", "2020-01-01"}, {"ENDDATE", "2020-01-02"}})
                      .ErrCode(),
                  0);
        EXPECT_EQ(Get(HandedPage(demo, TPageTokens::LedgerParam)).HttpStatus, 200);
        SessionPost("logout", demo, {{"logoutlogid", std::to_string(demo.LoginId)}});
    }
};

TEST_F(QueryPlans, EveryQueryOfATradingDayReachesItsRowsThroughAnIndex) {
    if (TTestDatabase::OnPostgres())
        GTEST_SKIP() << "the plans read here are SQLite's";
    TradeADay();
    const std::set<std::string> asked = PreparedSql(Server->Pool());
    const auto db = TDatabase::Open(Db->Target());
    for (const char* key : {"MAX(receipt_number)", "b.receipt_number = ?1", "bet_payouts p", "prebet_loads",
                            "fs.kind = 1 AND e.offer_code"}) {
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                                [&](const std::string& sql) { return sql.find(key) != std::string::npos; }))
            << "the day did not ask for " << key;
    }
    for (const std::string& sql : asked)
        EXPECT_EQ(GrowthIn(*db, sql), "") << sql;
}
