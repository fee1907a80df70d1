#pragma once

#include "KalvoServer.h"
#include "TestDatabase.h"
#include "TraderLogIn.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using TFormList = std::vector<std::pair<std::string, std::string>>;

// A reply as the terminal reads it: KEY=VALUE lines, keys without regard to case, first line wins.
struct TServerReply {
    int HttpStatus = 0;
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Lines;
    std::multimap<std::string, std::string> Headers; // names in lower case

    // Every value of a header, joined by ", "; empty when absent.
    std::string Header(const std::string& name) const;

    bool Has(const std::string& key) const;
    std::string Value(const std::string& key) const;
    long long Int(const std::string& key) const; // -999999 when absent or not a whole number
    int Status() const { return static_cast<int>(Int("STATUS")); }
    int ErrCode() const { return static_cast<int>(Int("ERRCODE")); }
};

// One selection as the terminal sends it to PLACE.
struct TSelection {
    // A match-result pick of the seeded events: outcome 1 home, 2 draw, 3 away, whose object number is
    // event * 10 + outcome; code is the outcome code the terminal sends with it.
    TSelection(int event, int outcome, std::string price, int code);
    TSelection(int betType, std::string eventId, std::string objectId, std::string price,
               std::string outcomeCode, int priceCents);

    int BetType;
    std::string EventId;
    std::string ObjectId;
    std::string Price;
    std::string OutcomeCode;
    int PriceCents;
};
using TPick = TSelection;

// The PLACE pairs for selections as the terminal sends them; the total odds are the product of the
// prices unless totalOdds is given.
TFormList PlacePairs(const std::vector<TSelection>& selections, const std::string& stake,
                     const std::string& totalOdds = {}, const std::string& rnd = "0",
                     const std::string& check = "0042");

struct TLogonIds {
    long long TerminalId = 0;
    long long LoginId = 0;
    long long SessionNumber = 0;
};


// kalvo-server in-process on 127.0.0.1, a free port and a seeded database in a temp folder.
class TServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lets a test change the configuration before the server is created.
    virtual void Configure(kalvo_server::TServerConfig&) {}

    // Port 0 is the fixture's own server; another names a second server on the same database.
    TServerReply Post(const std::string& pathAndQuery, const TFormList& pairs, int port = 0);
    TServerReply Get(const std::string& pathAndQuery);
    // The request from another machine: the connection comes from this loopback address.
    TServerReply PostFrom(const std::string& sourceAddress, const std::string& pathAndQuery,
                          const TFormList& pairs, const httplib::Headers& headers = {});
    TServerReply PostRaw(const std::string& pathAndQuery, const std::string& body, int port = 0);

    static TFormList LogonPairs(const std::string& user, const std::string& password,
                                long long sessionNumber = 123456, bool force = false,
                                const std::string& version = "4.11");
    TServerReply Logon(const std::string& user, const std::string& password, long long sessionNumber = 123456,
                       bool force = false, const std::string& version = "4.11");
    // The same logon from another machine: the connection comes from this loopback address.
    TServerReply LogonFrom(const std::string& sourceAddress, const std::string& user,
                           const std::string& password, long long sessionNumber, bool force = false);
    // A good logon; fails the test otherwise.
    TLogonIds LogonOk(const std::string& user, const std::string& password, long long sessionNumber = 123456);
    // A session request as the terminal sends it: data1 in the query, loginid/sessionid first.
    TServerReply SessionPost(const std::string& script, const TLogonIds& ids, const TFormList& extra = {},
                             int port = 0);

    TServerReply GetFrom(const std::string& sourceAddress, const std::string& pathAndQuery);
    // The path of a page address the server hands the session with its parameters (PARAM_<param>).
    std::string HandedPage(const TLogonIds& ids, int param);
    TServerReply SessionPostFrom(const std::string& sourceAddress, const std::string& script,
                                 const TLogonIds& ids);

    // Logs a trader in through the log-in form; the session cookie ("kalvo_trader=..."), empty when
    // refused.
    std::string TraderCookie(const std::string& user, const std::string& password);
    // The headers of a trader's browser after a fresh log-in.
    httplib::Headers TraderHeaders(const std::string& user, const std::string& password);
    // The anti-forgery token of the trader pages, as the trader's own list page carries it.
    std::string TraderToken(const std::string& user, const std::string& password,
                            const std::string& page = "/web/admin/authorisations");
    // The same for a trader already logged in with cookie.
    std::string TraderTokenFor(const std::string& cookie,
                               const std::string& page = "/web/admin/authorisations");

    long long Count(const std::string& table);
    std::string Rows(const std::string& sql) { return JoinedRows(Server->Pool(), sql); }
    // The first column of the first row of sql: a whole number (-1 without a row) or its text.
    long long One(const std::string& sql);
    std::string OneText(const std::string& sql);
    // Runs fixed SQL of the test's own on the server's database.
    void Sql(const std::string& sql);
    std::string BaseUrl() const { return Server->BaseUrl(); }

    static std::string Url(const std::string& script) { return "/scripts/" + script; }
    static constexpr int TestIterations = 1000;

    // Most tests count the bets they place from none.
    bool SeedSettledBets = false;
    bool SeedClientAccounts = false;
    std::filesystem::path Dir;
    std::unique_ptr<TTestDatabase> Db;
    std::unique_ptr<kalvo_server::TKalvoServer> Server;
};
