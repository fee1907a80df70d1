#include "ServerFixture.h"

#include "storage/Database.h"
#include "http/FormData.h"
#include "seed/Seeder.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <strings.h>
#include <utility>

using namespace kalvo_server;

namespace {

// A failed request, with no connection or no response, gives an empty reply with HttpStatus 0 and
// no lines.
TServerReply Read(const httplib::Result& result) {
    TServerReply r;
    if (!result)
        return r;
    r.HttpStatus = result->status;
    r.Body = result->body;
    // Header names are stored lower-cased so Header can find them regardless of case, and repeated
    // headers all stay in the multimap.
    for (const auto& [name, value] : result->headers) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r.Headers.emplace(lower, value);
    }
    // Splits the body on CRLF, so a last line without CRLF still counts and lines without '=' are
    // dropped. Only the first '=' splits, so "A=b=c" gives key A and value "b=c".
    std::string_view text = r.Body;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos)
            r.Lines.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    return r;
}

// Lengths must match first, because strncasecmp alone compares only a.size() characters and would
// take "ERR" as equal to "ERRCODE".
bool SameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

} // namespace

// Lowers the asked name to match the stored keys. A multimap keeps equal keys in insertion order,
// so values join in the order Read stored them.
std::string TServerReply::Header(const std::string& name) const {
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string joined;
    const auto [from, to] = Headers.equal_range(lower);
    for (auto it = from; it != to; ++it)
        joined += (joined.empty() ? "" : ", ") + it->second;
    return joined;
}

bool TServerReply::Has(const std::string& key) const {
    for (const auto& [k, v] : Lines)
        if (SameKey(k, key))
            return true;
    return false;
}

// Returns the first matching line, so a repeated key keeps its earliest value. Absent and
// present-but-empty both give an empty string; Has tells them apart.
std::string TServerReply::Value(const std::string& key) const {
    for (const auto& [k, v] : Lines)
        if (SameKey(k, key))
            return v;
    return {};
}

// The sentinel must stay distinct from any code a test compares against, such as 0 for success.
long long TServerReply::Int(const std::string& key) const {
    const auto v = TFormData::ParseInt(Value(key));
    return v ? *v : -999999;
}

// Each test gets its own folder named by a random number, so separate runs keep separate
// databases.
void TServerFixture::SetUp() {
    std::random_device rd;
    Dir = std::filesystem::temp_directory_path() / ("kalvo-server-test-" + std::to_string(rd()));
    std::filesystem::create_directories(Dir);
    TServerConfig config;
    Db = std::make_unique<TTestDatabase>(Dir);
    config.DatabasePath = Db->Target();
    // PreparedSql in the query-plan test leases 16 connections so that it reaches every one these
    // four threads used.
    config.Threads = 4;
    // Tests log in far more often from one address than a shop does; the budget has tests of its own.
    config.LoginBurst = 1000;
    // Configure runs after the defaults and before the server exists, so an override can change
    // any field, the database path included.
    Configure(config);
    Server = std::make_unique<TKalvoServer>(config);
    {
        // The lease lives only in this block, handing the connection back to the pool before
        // Start.
        TDatabasePool::TLease db = Server->Pool().Acquire();
        TSeedOptions seed;
        seed.Date = "2026-12-13";
        seed.PasswordIterations = TestIterations;
        // These flags are read here, so a derived fixture must set them in its constructor, as
        // QueryPlans does, not in its test body.
        seed.SettledBets = SeedSettledBets;
        seed.ClientAccounts = SeedClientAccounts;
        TSeeder::Seed(*db, seed);
    }
    Server->Start();
}

// The server goes first because its pool holds connections to the database file. remove_all takes
// an error_code so a folder that cannot be removed does not throw from TearDown.
void TServerFixture::TearDown() {
    Server.reset();
    Db.reset();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
}

TServerReply TServerFixture::PostRaw(const std::string& pathAndQuery, const std::string& body, int port) {
    // Port 0 means the fixture's own server.
    httplib::Client client("127.0.0.1", port ? port : Server->Port());
    return Read(client.Post(pathAndQuery.c_str(), body, "application/x-www-form-urlencoded"));
}

TServerReply TServerFixture::Post(const std::string& pathAndQuery, const TFormList& pairs, int port) {
    return PostRaw(pathAndQuery, TFormData::Encode(pairs), port);
}

TServerReply TServerFixture::Get(const std::string& pathAndQuery) {
    httplib::Client client("127.0.0.1", Server->Port());
    return Read(client.Get(pathAndQuery.c_str()));
}

TFormList TServerFixture::LogonPairs(const std::string& user, const std::string& password,
                                     long long sessionNumber, bool force, const std::string& version) {
    char number[16];
    // Zero-pads to nine digits, so 123456 becomes "000123456"; longer numbers are written in full,
    // and the 16-byte buffer holds any 15 characters.
    std::snprintf(number, sizeof number, "%09lld", sessionNumber);
    return {{"username", user},
            {"password", password},
            {"SessionID", number},
            {"CKey", "000000001"},
            {"SKey", "000000002"},
            {"AppVersion", version},
            {"ForceLogin", force ? "1" : "0"}};
}

TServerReply TServerFixture::Logon(const std::string& user, const std::string& password,
                                   long long sessionNumber, bool force, const std::string& version) {
    return Post(Url("login"), LogonPairs(user, password, sessionNumber, force, version));
}

TServerReply TServerFixture::GetFrom(const std::string& sourceAddress, const std::string& pathAndQuery) {
    httplib::Client client("127.0.0.1", Server->Port());
    // The zeroed sin_port lets the kernel pick the local port, while the source address is the one
    // given.
    client.set_socket_options([sourceAddress](socket_t sock) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress.c_str(), &from.sin_addr);
        ::bind(sock, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    });
    return Read(client.Get(pathAndQuery.c_str()));
}

// rfind(prefix, 0) == 0 tests that the address starts with the base URL. The rest is returned so
// Get can fetch it on the fixture's port; a foreign address fails the test and gives an empty
// path.
std::string TServerFixture::HandedPage(const TLogonIds& ids, int param) {
    const std::string address = SessionPost("termparams", ids).Value("PARAM_" + std::to_string(param));
    EXPECT_EQ(address.rfind(BaseUrl(), 0), 0u) << address;
    return address.rfind(BaseUrl(), 0) == 0 ? address.substr(BaseUrl().size()) : std::string();
}

TServerReply TServerFixture::PostFrom(const std::string& sourceAddress, const std::string& pathAndQuery,
                                      const TFormList& pairs, const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", Server->Port());
    // Every 127.x.y.z address reaches loopback, so binding the client to another one looks like a
    // second machine to the server.
    client.set_socket_options([sourceAddress](socket_t sock) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress.c_str(), &from.sin_addr);
        ::bind(sock, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    });
    return Read(client.Post(pathAndQuery.c_str(), headers, TFormData::Encode(pairs),
                            "application/x-www-form-urlencoded"));
}

TServerReply TServerFixture::LogonFrom(const std::string& sourceAddress, const std::string& user,
                                       const std::string& password, long long sessionNumber, bool force) {
    return PostFrom(sourceAddress, Url("login"), LogonPairs(user, password, sessionNumber, force));
}

// The ids are returned even after a failed expectation, so later requests then carry whatever Int
// gave, such as -999999.
TLogonIds TServerFixture::LogonOk(const std::string& user, const std::string& password,
                                  long long sessionNumber) {
    const TServerReply r = Logon(user, password, sessionNumber);
    EXPECT_EQ(r.Status(), 0) << r.Body;
    EXPECT_EQ(r.ErrCode(), 0) << r.Body;
    EXPECT_GT(r.Int("LoginID"), 0) << r.Body;
    return {r.Int("TerminalID"), r.Int("LoginID"), sessionNumber};
}

// loginid and sessionid go before the extra pairs, and the terminal id rides in the query as
// data1.
TServerReply TServerFixture::SessionPost(const std::string& script, const TLogonIds& ids,
                                         const TFormList& extra, int port) {
    TFormList pairs = {{"loginid", std::to_string(ids.LoginId)},
                       {"sessionid", std::to_string(ids.SessionNumber)}};
    pairs.insert(pairs.end(), extra.begin(), extra.end());
    return Post(Url(script) + "?data1=" + std::to_string(ids.TerminalId), pairs, port);
}

TServerReply TServerFixture::SessionPostFrom(const std::string& sourceAddress, const std::string& script,
                                             const TLogonIds& ids) {
    return PostFrom(
        sourceAddress, Url(script) + "?data1=" + std::to_string(ids.TerminalId),
        {{"loginid", std::to_string(ids.LoginId)}, {"sessionid", std::to_string(ids.SessionNumber)}});
}

// Goes through One, so it counts on a leased connection of the running server.
long long TServerFixture::Count(const std::string& table) {
    // The table name comes from the test itself, never from a request.
    return One("SELECT COUNT(*) FROM " + table);
}

// Leases a connection for this call only and resets the statement before the lease ends. No row
// gives -1, which cannot be told apart from a real -1.
long long TServerFixture::One(const std::string& sql) {
    TDatabasePool::TLease db = Server->Pool().Acquire();
    TStatement& q = db->Query(sql);
    const long long value = q.Step() ? q.Int(0) : -1;
    q.Reset();
    return value;
}

// Runs on one of the server's own pooled connections, so it writes to the database the server
// serves.
void TServerFixture::Sql(const std::string& sql) {
    TDatabasePool::TLease db = Server->Pool().Acquire();
    db->Execute(sql);
}

// No row gives an empty string.
std::string TServerFixture::OneText(const std::string& sql) {
    TDatabasePool::TLease db = Server->Pool().Acquire();
    TStatement& q = db->Query(sql);
    const std::string value = q.Step() ? q.Text(0) : std::string();
    q.Reset();
    return value;
}

// The :: prefix is needed because this member hides the free TraderCookie of the same name.
std::string TServerFixture::TraderCookie(const std::string& user, const std::string& password) {
    return ::TraderCookie(Server->Port(), user, password);
}

httplib::Headers TServerFixture::TraderHeaders(const std::string& user, const std::string& password) {
    return {{"Cookie", TraderCookie(user, password)}};
}

// A failed page fetch gives an empty token; otherwise the hidden field named token is read from
// the page body.
std::string TServerFixture::TraderTokenFor(const std::string& cookie, const std::string& pagePath) {
    httplib::Client client("127.0.0.1", Server->Port());
    const auto page = client.Get(pagePath, {{"Cookie", cookie}});
    return page ? HiddenField(page->body, "token") : std::string();
}

std::string TServerFixture::TraderToken(const std::string& user, const std::string& password,
                                        const std::string& pagePath) {
    return TraderTokenFor(TraderCookie(user, password), pagePath);
}

// For example, event 101 and outcome 1 give object "1011". PriceCents rounds price × 100, so
// "1.85" gives 185 and not the 184 a plain cast of 184.999… would. An unparseable price gives 0
// cents.
TSelection::TSelection(int event, int outcome, std::string price, int code)
    : BetType(1), EventId(std::to_string(event)), ObjectId(std::to_string(event * 10 + outcome)),
      Price(std::move(price)), OutcomeCode(std::to_string(code)),
      PriceCents(static_cast<int>(std::lround(std::strtod(Price.c_str(), nullptr) * 100))) {}

// Takes every field as given, including a bet type other than 1 and cents that need not match
// Price.
TSelection::TSelection(int betType, std::string eventId, std::string objectId, std::string price,
                       std::string outcomeCode, int priceCents)
    : BetType(betType), EventId(std::move(eventId)), ObjectId(std::move(objectId)), Price(std::move(price)),
      OutcomeCode(std::move(outcomeCode)), PriceCents(priceCents) {}

// An empty totalOdds sends the product of the prices; a given one is sent unchanged, which lets a
// test send odds that disagree with the picks.
TFormList PlacePairs(const std::vector<TSelection>& selections, const std::string& stake,
                     const std::string& totalOdds, const std::string& rnd, const std::string& check) {
    TFormList pairs = {{"BET_TYPE", "35000"}};
    std::string objects, events, odds, data;
    double total = 1.0;
    for (size_t i = 0; i < selections.size(); ++i) {
        const TSelection& p = selections[i];
        pairs.emplace_back("BET_TYPE_" + std::to_string(i + 1), std::to_string(p.BetType));
        const char* sep = i == 0 ? "" : ",";
        objects += sep + p.ObjectId;
        events += sep + p.EventId;
        odds += sep + p.Price;
        // Each entry is object, price, outcome code and check, and entries are separated by ';'.
        // For example, one pick on object 1011 at 1.85 with code 4 gives "1011,1.85,4,0042".
        data += (i == 0 ? "" : ";") + p.ObjectId + "," + p.Price + "," + p.OutcomeCode + "," + check;
        total *= p.PriceCents / 100.0;
    }
    char totalText[32];
    std::snprintf(totalText, sizeof totalText, "%.2f", total);
    pairs.insert(pairs.end(), {{"LC", "35000"},
                               {"COUPON_TYPE", "35000"},
                               {"MCOUNT", std::to_string(selections.size())},
                               {"STAKE", stake},
                               {"OBJECTS_ARR", objects},
                               {"EVENT_ARR", events},
                               {"ODDS_ARR", odds},
                               {"TOT_ODDS", totalOdds.empty() ? std::string(totalText) : totalOdds},
                               {"RND", rnd},
                               {"OBJ_DATA_ARR", data}});
    return pairs;
}
