/*
 * Tests the trader web pages for authorisation requests: the list, the decide form, log-in,
 * log-out and session expiry. Each request goes through httplib with the cookie given, so a test
 * can send a live trader cookie, a damaged one or none. Decisions and log-out are posts carrying
 * the token tied to the trader's session, and log-in posts must carry the token and cookie the
 * log-in form handed out. WaitingRequest inserts one authorisation row directly and StatusOf reads
 * its status back, so the tests can see whether a request changed it.
 */
#include "ServerFixture.h"

#include "base/Clock.h"

#include "storage/Database.h"
#include "http/FormData.h"

#include <httplib.h>

using namespace kalvo_server;

namespace {

constexpr const char* ListPath = "/web/admin/authorisations";
constexpr const char* DecidePath = "/web/admin/authorisations/decide";
constexpr const char* LoginPath = "/web/admin/login";
constexpr const char* FormType = "application/x-www-form-urlencoded";

} // namespace

class TraderPages : public TServerFixture {
protected:
    // A stake of 600.00 against an allowed 500.00, waiting for a trader.
    long long WaitingRequest() {
        // Logging demo on gives a real terminal and session for the row to belong to.
        const TLogonIds demo = LogonOk("demo", "demo1234");
        TDatabasePool::TLease db = Server->Pool().Acquire();
        // The insert sets no status, so the row takes the one the table gives it, which the tests
        // read as 2.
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
        // -1 means there is no row with that id.
        const int status = q.Step() ? static_cast<int>(q.Int(0)) : -1;
        q.Reset();
        return status;
    }
    httplib::Result Send(const std::string& method, const std::string& path, const std::string& body,
                         const std::string& cookie) {
        httplib::Client client("127.0.0.1", Server->Port());
        const httplib::Headers headers = {{"Cookie", cookie}};
        if (method == "GET")
            return client.Get((path + (body.empty() ? "" : "?" + body)).c_str(), headers);
        return client.Post(path.c_str(), headers, body, FormType);
    }
    // The log-in form's answer: fields as given, with the form's own token and cookie unless left out.
    httplib::Result PostLogin(const std::string& user, const std::string& password, bool withToken = true,
                              const std::string& next = {}) {
        httplib::Client client("127.0.0.1", Server->Port());
        // The form is fetched first because its hidden form field and its kalvo_trader_form cookie
        // must both go with the post.
        const auto form = client.Get(LoginPath);
        TFormList pairs = {{"user", user}, {"password", password}, {"next", next}};
        // With withToken false the form cookie is still sent, so only the missing token can cause
        // the refusal.
        if (withToken)
            pairs.emplace_back("form", HiddenField(form->body, "form"));
        return client.Post(LoginPath, {{"Cookie", SetCookieOf(*form, "kalvo_trader_form")}},
                           TFormData::Encode(pairs), FormType);
    }
};

TEST_F(TraderPages, OpeningTheListChangesNothing) {
    const long long id = WaitingRequest();
    const auto page = Send("GET", ListPath, {}, TraderCookie("trader", "trader1234"));
    ASSERT_EQ(page->status, 200);
    // The 60000 requested cents must show as 600.00.
    EXPECT_NE(page->body.find("600.00"), std::string::npos);
    EXPECT_EQ(StatusOf(id), 2);
}

// A page of another site can make the trader's browser send a request; only the token, which that page
// cannot read, tells the trader's own form apart.
TEST_F(TraderPages, DecisionsNeedAPostWithTheTradersToken) {
    const long long id = WaitingRequest();
    const std::string cookie = TraderCookie("trader", "trader1234");
    const std::string token = TraderTokenFor(cookie);
    ASSERT_FALSE(token.empty());
    const std::string accept = "id=" + std::to_string(id) + "&action=accept";
    struct TAttempt {
        std::string Method;
        std::string Body;
    };
    // A post without a token, a post with the token changed by a leading 0, and a GET with the
    // right token must all fail and leave the status at 2.
    for (const TAttempt& a : {TAttempt{"POST", accept}, TAttempt{"POST", accept + "&token=0" + token},
                              TAttempt{"GET", accept + "&token=" + token}}) {
        const auto r = Send(a.Method, DecidePath, a.Body, cookie);
        EXPECT_NE(r->status, 200) << a.Method << " " << a.Body;
        EXPECT_EQ(StatusOf(id), 2) << a.Method << " " << a.Body;
    }
    // take with the token moves the status from 2 to 3, and accept after it moves it to 12; both
    // answer with a 303 redirect.
    EXPECT_EQ(
        Send("POST", DecidePath, "id=" + std::to_string(id) + "&action=take&token=" + token, cookie)->status,
        303);
    EXPECT_EQ(StatusOf(id), 3);
    EXPECT_EQ(Send("POST", DecidePath, accept + "&token=" + token, cookie)->status, 303);
    EXPECT_EQ(StatusOf(id), 12);
}

TEST_F(TraderPages, AnythingButALiveSessionGetsTheLogInForm) {
    const std::string live = TraderCookie("trader", "trader1234");
    ASSERT_FALSE(live.empty());
    // The prefix kalvo_trader= has 13 characters, so substr(13) is the live value. The cases are
    // no cookie, an empty or wrong value, the live value with a 0 in front, the live value under
    // another name, and a 300-character value.
    for (const std::string cookie :
         {std::string(), std::string("kalvo_trader="), std::string("kalvo_trader=x"),
          "kalvo_trader=0" + live.substr(13), "kalvo_client=" + live.substr(13),
          "kalvo_trader=" + std::string(300, 'a')}) {
        const auto r = Send("GET", ListPath, {}, cookie);
        ASSERT_TRUE(r) << cookie;
        EXPECT_EQ(r->status, 401) << cookie;
        // Each case gets the form with next set to the page asked for, and no WWW-Authenticate
        // header.
        EXPECT_EQ(HiddenField(r->body, "next"), ListPath) << cookie;
        EXPECT_EQ(r->get_header_value("WWW-Authenticate"), "") << cookie;
    }
}

TEST_F(TraderPages, ATraderLogsInOnceWithTheForm) {
    struct TCase {
        std::string Name, User, Password;
        bool Token;
        int Status;
    };
    // TRADER in capitals logs in, so the user name is matched without regard to case. A post
    // without its token gets 403 rather than 401.
    const TCase cases[] = {{"wrong password", "trader", "wrong", true, 401},
                           {"unknown trader", "nobody", "trader1234", true, 401},
                           {"form without its token", "trader", "trader1234", false, 403},
                           {"good", "TRADER", "trader1234", true, 303}};
    for (const TCase& c : cases) {
        const auto r = PostLogin(c.User, c.Password, c.Token);
        ASSERT_TRUE(r) << c.Name;
        EXPECT_EQ(r->status, c.Status) << c.Name;
        // Only a 303 sets the kalvo_trader cookie.
        EXPECT_EQ(SetCookieOf(*r, "kalvo_trader").empty(), c.Status != 303) << c.Name;
    }
    const auto good = PostLogin("trader", "trader1234", true, "/web/admin/sms");
    EXPECT_EQ(good->get_header_value("Location"), "/web/admin/sms");
    const std::string set = good->get_header_value("Set-Cookie");
    // The cookie is HttpOnly, SameSite=Strict and limited to /web/admin, and it does not carry
    // Secure.
    for (const char* attribute : {"HttpOnly", "SameSite=Strict", "Path=/web/admin"})
        EXPECT_NE(set.find(attribute), std::string::npos) << attribute;
    EXPECT_EQ(set.find("Secure"), std::string::npos);
    // A next leading to another site, a protocol-relative one, or a path outside /web/admin is
    // replaced by the list page.
    for (const std::string next : {"https://elsewhere.example/", "//elsewhere.example/", "/web/account"})
        EXPECT_EQ(PostLogin("trader", "trader1234", true, next)->get_header_value("Location"), ListPath)
            << next;
}

TEST_F(TraderPages, ASessionEndsAfterAnIdleHalfHourOrTheLogOut) {
    // The fixed clock lets the test move time forward only through Advance.
    TClock::TFixed clock(TClock::Current());
    const std::string idle = TraderCookie("trader", "trader1234");
    clock.Advance(std::chrono::minutes(29));
    // Two idle spells of 29 minutes, 58 in all, still answer 200, so the half hour counts from the
    // last request; 31 idle minutes then give 401.
    EXPECT_EQ(Send("GET", ListPath, {}, idle)->status, 200);
    clock.Advance(std::chrono::minutes(29));
    EXPECT_EQ(Send("GET", ListPath, {}, idle)->status, 200);
    clock.Advance(std::chrono::minutes(31));
    EXPECT_EQ(Send("GET", ListPath, {}, idle)->status, 401);

    const std::string leaving = TraderCookie("trader", "trader1234");
    const std::string token = TraderTokenFor(leaving);
    // A wrong token on log-out gets 403 and leaves the session live.
    EXPECT_EQ(Send("POST", "/web/admin/logout", "token=forged", leaving)->status, 403);
    EXPECT_EQ(Send("GET", ListPath, {}, leaving)->status, 200);
    const auto out = Send("POST", "/web/admin/logout", "token=" + token, leaving);
    EXPECT_EQ(out->status, 303);
    // Log-out clears the cookie with Max-Age=0, and the old cookie then gets 401.
    EXPECT_NE(out->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    EXPECT_EQ(Send("GET", ListPath, {}, leaving)->status, 401);
}
