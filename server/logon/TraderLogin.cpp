/*
 * Serves the trader log-in and log-out and tells the other admin pages which trader a request
 * belongs to. A log-in must pass, in order, the form token, the per-address attempt limit, the
 * per-name lockout and the password. StartSession then stores only the SHA-256 of a fresh token,
 * and the cookie carries the token itself. TraderOf hashes the cookie, finds a session inside the
 * idle limit, and writes its last use again at most once a minute. Log-out needs both a live
 * session and the trader's form token before it deletes the session and expires the cookie.
 */
#include "logon/TraderLogin.h"

#include "base/Clock.h"
#include "base/PasswordHash.h"
#include "base/RandomCodes.h"
#include "base/ServerConfig.h"
#include "http/Html.h"
#include "logon/LoginAttempt.h"
#include "logon/LoginForm.h"
#include "logon/LoginLockout.h"
#include "logon/TraderPage.h"
#include "logon/TraderTokens.h"
#include "storage/Database.h"
#include "storage/Transaction.h"

#include <httplib.h>

namespace kalvo_server {

namespace {

// The landing page when next is missing or refused, and the page AskTraderLogin returns a non-GET
// request to.
const std::string Home = std::string(TRouter::WebFolder) + "admin/authorisations";
// A session's last use is written again only after this long, so pages read without writing.
constexpr auto TouchEvery = std::chrono::minutes(1);

const TLoginForm& Form() {
    // Built on first use and shared by every request, so issuing and checking a token use the same
    // cookie name and path.
    static const TLoginForm form(TTraderLogin::FormCookieName, TTraderLogin::CookiePath);
    return form;
}

// The instant by before now, as TClock text, for comparing with the stored last_used times.
std::string Ago(std::chrono::seconds by) {
    return TClock::Format(TClock::Current() - by);
}

std::chrono::seconds IdleLimit(TRequestContext& context) {
    // A setting below 1 still gives one minute, so no configuration makes every session expire at
    // once.
    return std::chrono::minutes(std::max(1, context.Server().Config.TraderIdleMinutes));
}

// Only our own admin pages: the log-in never sends a trader to another site.
std::string SafeNext(const std::string& next) {
    const std::string prefix = std::string(TRouter::WebFolder) + "admin/";
    // rfind from 0 tests the prefix. Allowing only lowercase letters, digits, '/', '_' and '-'
    // keeps out dots, queries and schemes, and rejecting '//' keeps out a protocol-relative
    // address. Anything else falls back to Home.
    if (next.rfind(prefix, 0) != 0 || next.size() > 200 ||
        next.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789/_-") != std::string::npos ||
        next.find("//") != std::string::npos)
        return Home;
    return next;
}

void SetSessionCookie(TRequestContext& context, httplib::Response& res, const std::string& value, bool end) {
    // With end set, Max-Age=0 makes the browser drop the cookie. Secure is added only for a secure
    // site, so a plain-HTTP server still gets its cookie back.
    res.set_header("Set-Cookie", std::string(TTraderLogin::CookieName) + "=" + value +
                                     "; Path=" + TTraderLogin::CookiePath + "; HttpOnly; SameSite=Strict" +
                                     (end ? "; Max-Age=0" : "") + (context.SecureSite() ? "; Secure" : ""));
}

void LoginForm(TRequestContext& context, httplib::Response& res, int status, const std::string& notice,
               const std::string& next, TNoticeKind kind = TNoticeKind::Error) {
    // The token goes into the form as a hidden field, and LogIn's Accepts checks it when the form
    // is posted.
    const std::string token = Form().Token(context, res);
    const std::string body =
        "<form method=\"post\" action=\"" + std::string(TRouter::WebFolder) + TTraderLogin::LoginPage +
        "\">" + THtml::Hidden(TLoginForm::Field, token) + THtml::Hidden("next", SafeNext(next)) +
        "<div class=\"field\"><label for=\"trader-user\">Trader</label>"
        "<input id=\"trader-user\" name=\"user\" autocomplete=\"username\" required></div>"
        "<div class=\"field\"><label for=\"trader-password\">Password</label>"
        "<input type=\"password\" id=\"trader-password\" name=\"password\" autocomplete=\"current-password\" "
        "required></div><p><button type=\"submit\">Log in</button></p></form>";
    TTraderPage::TContent content("Trader log-in", std::string(TRouter::WebFolder) + TTraderLogin::LoginPage,
                                  body);
    // No form token is passed, because nobody is logged in yet.
    TTraderPage::Show(res, {}, content.Say(kind, notice), status);
}

struct TStoredTrader {
    std::string Name;
    TPasswordHash Password;
};

std::optional<TStoredTrader> FindTrader(TDatabase& db, const std::string& user) {
    TStatement& q = db.Query("SELECT username, password_salt, password_hash, password_iterations "
                             "FROM traders WHERE username = ?1 AND retired_at IS NULL");
    q.Bind(1, user);
    std::optional<TStoredTrader> found;
    if (q.Step())
        found = TStoredTrader{q.Text(0), {q.Text(1), q.Text(2), static_cast<int>(q.Int(3))}};
    q.Reset();
    return found;
}

// An unknown name costs the same hashing time as a known one.
bool CheckPassword(TPasswordChecks::TSlot& checks, const std::optional<TStoredTrader>& trader,
                   const std::string& password) {
    if (trader)
        return checks.Verify(trader->Password, password);
    // The dummy hash is made once and verified through the same password-check slot, so an unknown
    // name also waits its turn. Its result is discarded, and the answer is always false.
    checks.Run([&] {
        static const TPasswordHash nobody = TPasswordHash::Make("no such trader");
        (void)nobody.Verify(password);
    });
    return false;
}

std::string StartSession(TRequestContext& context, const std::string& trader, const std::string& typed) {
    const std::string token = TRandomCodes::Token();
    TDatabase& db = context.Db();
    db.InTransaction([&] {
        // Each log-in first removes sessions past the idle limit, the same cutoff TraderOf
        // applies.
        db.Query("DELETE FROM trader_sessions WHERE last_used < ?1").Bind(1, Ago(IdleLimit(context))).Run();
        db.Query("INSERT INTO trader_sessions (token_hash, trader, started_at, last_used) VALUES (?1, ?2, "
                 "?3, ?3)")
            .Bind(1, TRandomCodes::Sha256Hex(token))
            .Bind(2, trader)
            .Bind(3, TClock::Now())
            .Run();
        // Keyed by the name as typed, the same key Reserve counted under, and not by the stored
        // spelling.
        TLoginLockout::Right(db, TLoginLockout::Trader, typed);
    });
    return token;
}

void LogIn(TRequestContext& context, httplib::Response& res) {
    const TFormData& form = context.Form();
    const std::string next = form.Value("next");
    // The form check comes before TLoginAttempt, so a stale form costs no attempt and no hashing.
    if (!Form().Accepts(context))
        return LoginForm(context, res, 403, "This form is out of date. Please log in again.", next);
    TLoginAttempt attempt(context);
    if (attempt.Refusal() != TLoginAttempt::TRefusal::None) {
        LoginForm(context, res, 429, attempt.RefusalText(), next);
        return attempt.AnswerTooMany(res);
    }
    const std::string user = form.Value("user");
    const std::string password = form.Value("password");
    // Overlong input is neither counted nor looked up and then fails as an unknown name. A
    // 65-character user gets 401 without touching the lockout.
    const bool counted = user.size() <= 64 && password.size() <= 256;
    // A refused reservation answers before any hashing.
    if (counted && !TLoginLockout::Reserve(context.Db(), TLoginLockout::Trader, user))
        return LoginForm(context, res, 429,
                         "Too many wrong passwords. Please try again in a quarter of an hour.", next);
    const auto trader = counted ? FindTrader(context.Db(), user) : std::nullopt;
    if (!CheckPassword(attempt.Checks(), trader, password))
        return LoginForm(context, res, 401, "The name or the password is wrong.", next);
    // The session stores the trader's name from the table; the typed name only keys the lockout.
    SetSessionCookie(context, res, StartSession(context, trader->Name, user), false);
    ProtectTraderPage(res);
    // A 303 makes the browser fetch the next page with GET, so reloading it does not post the
    // password again.
    res.status = 303;
    res.set_header("Location", SafeNext(next));
}

void LogOut(TRequestContext& context, httplib::Response& res) {
    const auto trader = TraderOf(context);
    if (!trader)
        return AskTraderLogin(context, res);
    // A live session is not enough. The post must also carry the trader's form token, so a page of
    // another site cannot end the session.
    if (!TTraderTokens::Matches(context.Db(), *trader, context.Form().Value("token")))
        return TTraderPage::Show(
            res, TTraderTokens::For(context.Db(), *trader),
            TTraderPage::TContent("Log out", context.Path(), {})
                .Say(TNoticeKind::Error, "This form is out of date; you are still logged in."),
            403);
    TDatabase& db = context.Db();
    db.InTransaction([&] {
        // Deletes by the hash of the cookie this browser sent, so the trader's other sessions
        // stay.
        db.Query("DELETE FROM trader_sessions WHERE token_hash = ?1")
            .Bind(1, TRandomCodes::Sha256Hex(context.Cookie(TTraderLogin::CookieName)))
            .Run();
    });
    SetSessionCookie(context, res, "", true);
    // out=1 makes the log-in page show the logged-out notice.
    TTraderPage::Redirect(res, std::string(TRouter::WebFolder) + TTraderLogin::LoginPage, "out=1");
}

} // namespace

void TTraderLogin::Register(TRouter& router) {
    router.Page(LoginPage, [](TRequestContext& context, httplib::Response& res) {
        const bool out = context.Form().Value("out") == "1";
        LoginForm(context, res, 200, out ? "You are logged out." : std::string(),
                  context.Form().Value("next"), TNoticeKind::Success);
    });
    router.PagePost(LoginPage, &LogIn);
    router.ChecksPassword(std::string(TRouter::WebFolder) + LoginPage);
    router.PagePost(LogoutPage, &LogOut);
}

std::optional<std::string> TraderOf(TRequestContext& context) {
    const std::string cookie = context.Cookie(TTraderLogin::CookieName);
    // An empty cookie or one over 128 characters answers nothing, without hashing or a query.
    if (cookie.empty() || cookie.size() > 128)
        return std::nullopt;
    const std::string hash = TRandomCodes::Sha256Hex(cookie);
    TDatabase& db = context.Db();
    TStatement& q =
        db.Query("SELECT trader, last_used FROM trader_sessions WHERE token_hash = ?1 AND last_used >= ?2");
    // The idle cutoff is in the query, so an expired session reads as none even before a log-in
    // sweeps it away.
    q.Bind(1, hash).Bind(2, Ago(IdleLimit(context)));
    std::optional<std::string> trader;
    std::string lastUsed;
    if (q.Step()) {
        trader = q.Text(0);
        lastUsed = q.Text(1);
    }
    q.Reset();
    // The timestamps are compared as text. A session last used 40 seconds ago is not written, and
    // one used five minutes ago is.
    if (trader && lastUsed < Ago(TouchEvery))
        db.InTransaction([&] {
            db.Query("UPDATE trader_sessions SET last_used = ?1 WHERE token_hash = ?2")
                .Bind(1, TClock::Now())
                .Bind(2, hash)
                .Run();
        });
    return trader;
}

void ProtectTraderPage(httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
}

void AskTraderLogin(TRequestContext& context, httplib::Response& res) {
    LoginForm(context, res, 401, "Traders only: please log in.",
              context.Method() == "GET" ? context.Path() : Home);
}

std::string TraderLogoutForm(const std::string& token) {
    return "<form method=\"post\" action=\"" + std::string(TRouter::WebFolder) + TTraderLogin::LogoutPage +
           "\">" + THtml::Hidden("token", token) + "<button type=\"submit\">Log out</button></form>";
}

} // namespace kalvo_server
