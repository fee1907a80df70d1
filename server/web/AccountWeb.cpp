#include "web/AccountWeb.h"

#include "accounts/AccountPayouts.h"
#include "betting/BetOrder.h"
#include "accounts/ClientAccounts.h"
#include "base/Clock.h"
#include "storage/Database.h"
#include "http/Html.h"
#include "logon/LoginAttempt.h"
#include "logon/LoginForm.h"
#include "logon/LoginLockout.h"
#include "base/PasswordHash.h"
#include "accounts/PayoutAdministration.h"
#include "base/RandomCodes.h"
#include "base/ServerConfig.h"
#include "sms/SmsGateway.h"
#include "logon/TraderLogin.h"
#include "storage/Transaction.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";
const std::string Home = std::string(TRouter::WebFolder) + TAccountWeb::Page;

struct TClient {
    std::int64_t AccountId = 0;
    std::string FormToken;
    std::string TokenHash;
};

std::string Later(std::chrono::minutes by) {
    return TClock::Format(TClock::Current() + by);
}

std::optional<TClient> ClientOf(TRequestContext& context) {
    const std::string token = context.Cookie(TAccountWeb::CookieName);
    if (token.empty() || token.size() > 128)
        return std::nullopt;
    TClient client{0, {}, TRandomCodes::Sha256Hex(token)};
    TStatement& q = context.Db().Query("SELECT account_id, form_token FROM client_web_sessions"
                                       " WHERE token_hash = ? AND expires_at > ?");
    q.Bind(1, client.TokenHash).Bind(2, TClock::Now());
    std::optional<TClient> found;
    if (q.Step()) {
        client.AccountId = q.Int(0);
        client.FormToken = q.Text(1);
        found = client;
    }
    q.Reset();
    return found;
}

bool FormTokenMatches(TRequestContext& context, const TClient& client) {
    const std::string sent = context.Form().Value("token");
    return sent.size() == client.FormToken.size() &&
           CRYPTO_memcmp(sent.data(), client.FormToken.data(), sent.size()) == 0;
}

void Show(httplib::Response& res, int status, const std::string& title, const std::string& body) {
    ProtectTraderPage(res);
    res.status = status;
    res.set_content(THtml::Page(title, body), HtmlType);
}

std::string Notice(const std::string& text) {
    return text.empty() ? std::string() : "<div class=\"box\"><p>" + THtml::Escape(text) + "</p></div>";
}

const TLoginForm& FormGuard() {
    static const TLoginForm form(TAccountWeb::FormCookieName, Home);
    return form;
}

void LoginPage(TRequestContext& context, httplib::Response& res, int status, const std::string& notice) {
    const std::string token = FormGuard().Token(context, res);
    Show(res, status, "Client account",
         Notice(notice) + "<form method=\"post\" action=\"" + Home +
             "/login\"><input type=\"hidden\" name=\"" + TLoginForm::Field + "\" value=\"" + token +
             "\"><p><label>User name <input name=\"user\" autocomplete=\"username\"></label></p>"
             "<p><label>Password <input type=\"password\" name=\"secret\" autocomplete=\"current-password\">"
             "</label></p><p><button>Log in</button></p></form>");
}

std::string HiddenToken(const TClient& client) {
    return "<input type=\"hidden\" name=\"token\" value=\"" + client.FormToken + "\">";
}

std::string History(TDatabase& db, std::int64_t accountId) {
    TStatement& q = db.Query("SELECT at, kind, amount_cents, detail FROM money_audit WHERE account_id = ?"
                             " ORDER BY id DESC LIMIT 50");
    q.Bind(1, accountId);
    std::string rows;
    while (q.Step())
        rows += "<tr><td>" + THtml::Escape(q.Text(0)) + "</td><td>" + THtml::Escape(q.Text(1)) +
                "</td><td class=\"num\">" + THtml::Money(q.Int(2)) + "</td></tr>";
    q.Reset();
    if (rows.empty())
        return "<p>Nothing has moved on this account yet.</p>";
    return "<table><tr><th>When (UTC)</th><th>What</th><th>Amount</th></tr>" + rows + "</table>";
}

std::string Requests(TDatabase& db, std::int64_t accountId) {
    TStatement& q =
        db.Query("SELECT request_code, amount_cents, net_cents, state, created_at FROM payout_requests"
                 " WHERE account_id = ? ORDER BY id DESC LIMIT 20");
    q.Bind(1, accountId);
    std::string rows;
    while (q.Step())
        rows += "<tr><td>" + THtml::Escape(q.Text(4)) + "</td><td>" + THtml::Escape(q.Text(0)) +
                "</td><td class=\"num\">" + THtml::Money(q.Int(1)) + "</td><td class=\"num\">" +
                THtml::Money(q.Int(2)) + "</td><td>" +
                THtml::Escape(TPayoutAdministration::StateForClient(q.Text(3))) + "</td></tr>";
    q.Reset();
    if (rows.empty())
        return {};
    return "<h2>Payouts asked for</h2><table><tr><th>Asked (UTC)</th><th>Request code</th><th>Amount</th>"
           "<th>Paid out</th><th>State</th></tr>" +
           rows + "</table>";
}

void Overview(TRequestContext& context, httplib::Response& res, const TClient& client, int status,
              const std::string& notice) {
    TDatabase& db = context.Db();
    TStatement& q =
        db.Query("SELECT username, balance_cents, first_secret, phone FROM client_accounts WHERE id = ?");
    q.Bind(1, client.AccountId);
    if (!q.Step())
        return LoginPage(context, res, 403, "Please log in again.");
    const std::string name = q.Text(0);
    const std::int64_t balance = q.Int(1);
    const bool firstSecret = q.Int(2) != 0;
    const bool phone = !q.IsNull(3);
    q.Reset();
    std::string body = Notice(notice) + "<p>Account <b>" + THtml::Escape(name) + "</b></p><p>Balance: <b>" +
                       THtml::Money(balance) + "</b></p>";
    if (firstSecret)
        body +=
            "<p class=\"note\">You are using the first password you were sent. Please choose your own.</p>";
    body +=
        "<h2>Ask for a payout</h2><form method=\"post\" action=\"" + Home + "/payout\">" +
        HiddenToken(client) +
        "<p><label>Amount <input name=\"amount\" inputmode=\"decimal\"></label> "
        "<button>Ask for the payout</button></p></form><p class=\"note\">" +
        (phone ? "The receipt code comes to your phone by SMS; bring it and the request code to the counter."
               : "Bring the request code to the counter.") +
        "</p>";
    body += Requests(db, client.AccountId) + "<h2>History</h2>" + History(db, client.AccountId);
    body += "<h2>Change your password</h2><form method=\"post\" action=\"" + Home + "/secret\">" +
            HiddenToken(client) +
            "<p><label>Current password <input type=\"password\" name=\"current\" "
            "autocomplete=\"current-password\"></label></p><p><label>New password <input type=\"password\" "
            "name=\"new\" autocomplete=\"new-password\"></label></p><p><button>Change</button></p></form>"
            "<form method=\"post\" action=\"" +
            Home + "/logout\">" + HiddenToken(client) + "<p><button>Log out</button></p></form>";
    Show(res, status, "Client account", body);
}

struct TStoredSecret {
    std::int64_t Id = 0;
    std::string Key;
    TPasswordHash Hash;
};

template <typename TKey>
std::optional<TStoredSecret> SecretOf(TDatabase& db, const char* where, const TKey& key) {
    TStatement& q = db.Query(std::string("SELECT id, username_key, secret_salt, secret_hash, "
                                         "secret_iterations FROM client_accounts WHERE ") +
                             where);
    q.Bind(1, key);
    std::optional<TStoredSecret> s;
    if (q.Step())
        s = TStoredSecret{q.Int(0), q.Text(1), {q.Text(2), q.Text(3), static_cast<int>(q.Int(4))}};
    q.Reset();
    return s;
}

const std::string LockedText = "Too many wrong passwords. Please try again in a quarter of an hour.";

void PasswordRight(TDatabase& db, const std::string& key) {
    TLoginLockout::Right(db, TLoginLockout::Client, key);
}

std::string StartSession(TDatabase& db, std::int64_t accountId, const std::string& key) {
    const std::string token = TRandomCodes::Token();
    TTransaction transaction(db);
    db.Query("DELETE FROM client_web_sessions WHERE expires_at <= ?").Bind(1, TClock::Now()).Run();
    PasswordRight(db, key);
    db.Query("INSERT INTO client_web_sessions (token_hash, account_id, form_token, expires_at) VALUES (?, ?, "
             "?, ?)")
        .Bind(1, TRandomCodes::Sha256Hex(token))
        .Bind(2, accountId)
        .Bind(3, TRandomCodes::Token())
        .Bind(4, Later(std::chrono::minutes(TAccountWeb::SessionMinutes)))
        .Run();
    transaction.Commit();
    return token;
}

void SetCookie(httplib::Response& res, const std::string& value, bool secure, int maxAge) {
    res.set_header("Set-Cookie", std::string(TAccountWeb::CookieName) + "=" + value + "; Path=" + Home +
                                     "; Max-Age=" + std::to_string(maxAge) + "; HttpOnly; SameSite=Strict" +
                                     (secure ? "; Secure" : ""));
}

// A log-in must come from our own form, then costs a try of the address's budget and of the account's
// five.
void Login(TRequestContext& context, httplib::Response& res) {
    if (!FormGuard().Accepts(context))
        return LoginPage(context, res, 403, "This form is out of date. Please log in again.");
    TLoginAttempt attempt(context);
    if (attempt.Refusal() != TLoginAttempt::TRefusal::None) {
        LoginPage(context, res, 429, attempt.RefusalText());
        return attempt.AnswerTooMany(res);
    }
    TDatabase& db = context.Db();
    const std::string user = UpperAscii(context.Form().Value("user"));
    const std::string secret = context.Form().Value("secret");
    // A name that names nobody is counted, locked and hashed like one that does: neither the answers
    // nor their time tell which names exist.
    const bool counted = user.size() <= 64;
    if (counted && !TLoginLockout::Reserve(db, TLoginLockout::Client, user))
        return LoginPage(context, res, 429, LockedText);
    const auto stored = counted ? SecretOf(db, "username_key = ?", user) : std::nullopt;
    if (!stored) {
        attempt.Checks().Run(
            [&] { TPasswordHash::Make(secret, context.Server().Config.AccountHashIterations); });
        return LoginPage(context, res, 401, "The user name or the password is wrong.");
    }
    if (!attempt.Checks().Verify(stored->Hash, secret))
        return LoginPage(context, res, 401, "The user name or the password is wrong.");
    std::string token;
    RunRetrying([&] { token = StartSession(db, stored->Id, stored->Key); });
    SetCookie(res, token, context.SecureSite(), TAccountWeb::SessionMinutes * 60);
    ProtectTraderPage(res);
    res.status = 303;
    res.set_header("Location", Home);
}

void AskPayout(TRequestContext& context, httplib::Response& res, const TClient& client) {
    const auto cents = TClientAccounts::ParseAmount(context.Form().Value("amount"));
    if (!cents)
        return Overview(context, res, client, 400, "Type the amount as a number, for example 25.00.");
    const TSmsGateway gateway(context.Server().Config.SmsCommand);
    const TAskedPayout asked = TAccountPayouts::Ask(context.Db(), client.AccountId, *cents,
                                                    context.Server().Config.ReceiptCodeIterations, gateway);
    if (asked.Refusal == AskCode::AboveBalance)
        return Overview(context, res, client, 400, "The amount is above your balance.");
    if (asked.Refusal != 0)
        return Overview(context, res, client, 400, "This amount cannot be paid out.");
    std::string notice = "Your request code is " + asked.RequestCode + ". The counter pays you " +
                         FormatCents(asked.NetCents) + " (" +
                         FormatCents(asked.AmountCents - asked.NetCents) + " charge).";
    if (asked.ReceiptCodeSent)
        notice += " Your receipt code was sent to your phone.";
    Overview(context, res, client, 200, notice);
}

// The current password counts toward the lock-out like a log-in. A new password ends every other
// session of the account: whoever knew the old one is logged out.
void ChangeSecret(TRequestContext& context, httplib::Response& res, const TClient& client) {
    const std::string fresh = context.Form().Value("new");
    if (fresh.size() < TAccountWeb::MinSecretLength || fresh.size() > 128)
        return Overview(context, res, client, 400, "A password has 8 to 128 characters.");
    TLoginAttempt attempt(context);
    if (attempt.Refusal() != TLoginAttempt::TRefusal::None) {
        Overview(context, res, client, 429, attempt.RefusalText());
        return attempt.AnswerTooMany(res);
    }
    TDatabase& db = context.Db();
    const auto stored = SecretOf(db, "id = ?", client.AccountId);
    if (!stored)
        return Overview(context, res, client, 400, "The current password is wrong.");
    if (!TLoginLockout::Reserve(db, TLoginLockout::Client, stored->Key))
        return Overview(context, res, client, 429, LockedText);
    bool right = false;
    TPasswordHash hash;
    attempt.Checks().Run([&] {
        right = stored->Hash.Verify(context.Form().Value("current"));
        if (right)
            hash = TPasswordHash::Make(fresh, context.Server().Config.AccountHashIterations);
    });
    if (!right)
        return Overview(context, res, client, 400, "The current password is wrong.");
    RunRetrying([&] {
        TTransaction transaction(db);
        db.Query("UPDATE client_accounts SET secret_salt = ?, secret_hash = ?, secret_iterations = ?, "
                 "first_secret = 0 WHERE id = ?")
            .BindBlob(1, hash.Salt)
            .BindBlob(2, hash.Hash)
            .Bind(3, hash.Iterations)
            .Bind(4, client.AccountId)
            .Run();
        PasswordRight(db, stored->Key);
        db.Query("DELETE FROM client_web_sessions WHERE account_id = ? AND token_hash <> ?")
            .Bind(1, client.AccountId)
            .Bind(2, client.TokenHash)
            .Run();
        transaction.Commit();
    });
    Overview(context, res, client, 200, "Your password has been changed. Every other session has ended.");
}

void Logout(TRequestContext& context, httplib::Response& res, const TClient& client) {
    TDatabase& db = context.Db();
    TTransaction transaction(db);
    db.Query("DELETE FROM client_web_sessions WHERE token_hash = ?").Bind(1, client.TokenHash).Run();
    transaction.Commit();
    SetCookie(res, "", context.SecureSite(), 0);
    LoginPage(context, res, 200, "You are logged out.");
}

// Every change needs a live session and the form token of that session's own pages.
TPageHandler ClientPost(void (*action)(TRequestContext&, httplib::Response&, const TClient&)) {
    return [action](TRequestContext& context, httplib::Response& res) {
        const auto client = ClientOf(context);
        if (!client)
            return LoginPage(context, res, 403, "Please log in.");
        if (!FormTokenMatches(context, *client))
            return Overview(context, res, *client, 403, "This form is out of date. Please try again.");
        action(context, res, *client);
    };
}

} // namespace

void TAccountWeb::Register(TRouter& router) {
    router.Page(Page, [](TRequestContext& context, httplib::Response& res) {
        const auto client = ClientOf(context);
        if (!client)
            return LoginPage(context, res, 200, {});
        Overview(context, res, *client, 200, {});
    });
    router.PagePost(std::string(Page) + "/login", &Login);
    router.ChecksPassword(Home + "/login");
    router.PagePost(std::string(Page) + "/payout", ClientPost(&AskPayout));
    router.PagePost(std::string(Page) + "/secret", ClientPost(&ChangeSecret));
    router.ChecksPassword(Home + "/secret");
    router.PagePost(std::string(Page) + "/logout", ClientPost(&Logout));
}

} // namespace kalvo_server
