#include "ServerFixture.h"

#include "Clock.h"

#include "Database.h"

#include <httplib.h>

using namespace kalvo_server;

namespace {

constexpr const char* ListPath = "/web/admin/authorisations";
constexpr const char* DecidePath = "/web/admin/authorisations/decide";
constexpr const char* FormType = "application/x-www-form-urlencoded";

} // namespace

class TraderPages : public TServerFixture {
protected:
    // A stake of 600.00 against an allowed 500.00, waiting for a trader.
    long long WaitingRequest() {
        const TLogonIds demo = LogonOk("demo", "demo1234");
        TDatabasePool::TLease db = Server->Pool().Acquire();
        db->Query("INSERT INTO authorisations (terminal_id, session_id, operator_id, fingerprint, order_body,"
                  " refusal_code, requested_cents, allowed_cents, created_at)"
                  " VALUES (?1, ?2, 1, 'f', '', -3516, 60000, 50000, ?3)")
            .Bind(1, static_cast<std::int64_t>(demo.TerminalId))
            .Bind(3, kalvo_server::TClock::Now())
            .Bind(2, static_cast<std::int64_t>(demo.LoginId))
            .Run();
        return db->LastInsertId();
    }
    int StatusOf(long long id) {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        TStatement& q = db->Query("SELECT status FROM authorisations WHERE id = ?1");
        q.Bind(1, static_cast<std::int64_t>(id));
        const int status = q.Step() ? static_cast<int>(q.Int(0)) : -1;
        q.Reset();
        return status;
    }
    httplib::Result Send(const std::string& method, const std::string& path, const std::string& body = {},
                         const std::string& authorization = "Basic dHJhZGVyOnRyYWRlcjEyMzQ=") {
        httplib::Client client("127.0.0.1", Server->Port());
        const httplib::Headers headers = {{"Authorization", authorization}};
        if (method == "GET")
            return client.Get((path + (body.empty() ? "" : "?" + body)).c_str(), headers);
        return client.Post(path.c_str(), headers, body, FormType);
    }
};

TEST_F(TraderPages, OpeningTheListChangesNothing) {
    const long long id = WaitingRequest();
    const auto page = Send("GET", ListPath);
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("600.00"), std::string::npos);
    EXPECT_EQ(StatusOf(id), 2);
}

// A page of another site can make the trader's browser send any request with the stored basic
// credentials; only the token, which that page cannot read, tells the trader's own form apart.
TEST_F(TraderPages, DecisionsNeedAPostWithTheTradersToken) {
    const long long id = WaitingRequest();
    const std::string token = TraderToken("trader", "trader1234");
    ASSERT_FALSE(token.empty());
    const std::string accept = "id=" + std::to_string(id) + "&action=accept";
    struct TAttempt {
        std::string Method;
        std::string Body;
    };
    for (const TAttempt& a : {TAttempt{"POST", accept}, TAttempt{"POST", accept + "&token=0" + token},
                              TAttempt{"GET", accept + "&token=" + token}}) {
        const auto r = Send(a.Method, DecidePath, a.Body);
        EXPECT_NE(r->status, 200) << a.Method << " " << a.Body;
        EXPECT_EQ(StatusOf(id), 2) << a.Method << " " << a.Body;
    }
    EXPECT_EQ(Send("POST", DecidePath, "id=" + std::to_string(id) + "&action=take&token=" + token)->status,
              200);
    EXPECT_EQ(StatusOf(id), 3);
    EXPECT_EQ(Send("POST", DecidePath, accept + "&token=" + token)->status, 200);
    EXPECT_EQ(StatusOf(id), 12);
}

TEST_F(TraderPages, MalformedCredentialsAreAskedAgain) {
    for (const char* authorization : {"Basic ====", "Basic =", "Basic ", "Basic a===", "Basic !!!!",
                                      "Bearer x", "Basic dHJhZGVyOndyb25n"}) {
        const auto r = Send("GET", ListPath, {}, authorization);
        ASSERT_TRUE(r) << authorization;
        EXPECT_EQ(r->status, 401) << authorization;
    }
}
