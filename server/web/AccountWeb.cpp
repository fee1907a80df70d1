/*
 * Serves a shop customer's web account: a log-in form, an account page with the balance, payout
 * requests, history and a password form, and posts that ask for a payout, change the password or
 * log out. A session is a random cookie token whose hash is looked up in client_web_sessions
 * together with a per-session form token; ClientPost requires both before any change runs. A
 * log-in passes the form guard, the per-address attempt budget and the per-name lock-out before
 * the stored hash is checked. Each finished post answers with a 303 back to the account page,
 * whose query (done, out, page) chooses the notice or section shown.
 */
#include "web/AccountWeb.h"

#include "accounts/AccountPayouts.h"
#include "accounts/ClientAccounts.h"
#include "accounts/PayoutAdministration.h"
#include "base/Clock.h"
#include "base/PasswordHash.h"
#include "base/RandomCodes.h"
#include "base/ServerConfig.h"
#include "betting/BetOrder.h"
#include "http/Html.h"
#include "logon/LoginAttempt.h"
#include "logon/LoginForm.h"
#include "logon/LoginLockout.h"
#include "logon/TraderLogin.h"
#include "sms/SmsGateway.h"
#include "storage/Database.h"
#include "storage/Transaction.h"
#include "web/CustomerPage.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>

namespace kalvo_server {

namespace {

// Used for form actions, redirects and the cookie's Path.
const std::string Home = std::string(TRouter::WebFolder) + TAccountWeb::Page;

// Only the hash of the cookie token is stored and compared; FormToken must come back in every
// posted form.
struct TClient {
    std::int64_t AccountId = 0;
    std::string FormToken;
    std::string TokenHash;
};

std::string Later(std::chrono::minutes by) {
    return TClock::Format(TClock::Current() + by);
}

// Tokens that are empty or longer than 128 characters are rejected before any hashing; otherwise
// only a stored, unexpired hash yields a client.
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

// Lengths are compared first, since CRYPTO_memcmp needs equal sizes; its constant time keeps the
// number of matching leading characters hidden.
bool FormTokenMatches(TRequestContext& context, const TClient& client) {
    const std::string sent = context.Form().Value("token");
    return sent.size() == client.FormToken.size() &&
           CRYPTO_memcmp(sent.data(), client.FormToken.data(), sent.size()) == 0;
}

// The shop whose customers' pages these are: the client's own, or before the log-in the one the address
// names.
TShopInfo ShopOfAccount(TRequestContext& context, std::int64_t accountId) {
    // Falls back to the shop the address names when the account or its shop is not found.
    TStatement& q = context.Db().Query("SELECT shop_id FROM client_accounts WHERE id = ?");
    q.Bind(1, accountId);
    const std::optional<std::int64_t> shopId =
        q.Step() ? std::optional<std::int64_t>(q.Int(0)) : std::nullopt;
    q.Reset();
    const auto shop = shopId ? TShops::Find(context.Db(), *shopId) : std::nullopt;
    return shop ? *shop : TCustomerPage::ShopOf(context);
}

// An empty notice forces the kind to None, whatever kind is passed.
void Show(httplib::Response& res, const TShopInfo& shop, int status, const std::string& title,
          const std::string& body, TNoticeKind kind = TNoticeKind::None, const std::string& notice = {}) {
    ProtectTraderPage(res);
    TCustomerPage::Show(res, shop, title, TCustomerPage::AccountAddress(shop), body, status,
                        notice.empty() ? TNoticeKind::None : kind, notice);
}

// The words of the page a refusal answers with: the client's own shop's, else the one the address names.
const TCustomerWords& WordsOf(TRequestContext& context, std::int64_t accountId = 0) {
    // An accountId of 0 means there is no known client, so the address's shop is used.
    return TCustomerPage::Words(accountId != 0 ? ShopOfAccount(context, accountId)
                                               : TCustomerPage::ShopOf(context));
}

std::string AttemptRefusal(const TLoginAttempt& attempt, const TCustomerWords& w) {
    if (attempt.Refusal() == TLoginAttempt::TRefusal::Busy)
        return w.LoginsBusy;
    // Seconds are rounded up to whole minutes: 61 gives 2 minutes, while 60 or fewer give the
    // single-minute wording.
    const int minutes = (attempt.RetrySeconds() + 59) / 60;
    return TCustomerPage::Filled(w.TooManyTries,
                                 minutes <= 1 ? std::string(w.AMinute)
                                              : TCustomerPage::Filled(w.Minutes, std::to_string(minutes)));
}

// Built once on first use and shared by every request.
const TLoginForm& FormGuard() {
    static const TLoginForm form(TAccountWeb::FormCookieName, Home);
    return form;
}

// The label's for attribute must match the input's id for the caption to belong to its field.
std::string Field(const std::string& id, const char* caption, const std::string& input) {
    return "<div class=\"field\"><label for=\"" + id + "\">" + caption + "</label>" + input + "</div>";
}

// Each render issues a new form-guard token and carries the shop's id as a hidden field.
void LoginPage(TRequestContext& context, httplib::Response& res, int status, const std::string& notice,
               TNoticeKind kind = TNoticeKind::Error) {
    const std::string token = FormGuard().Token(context, res);
    const TShopInfo shop = TCustomerPage::ShopOf(context);
    const TCustomerWords& w = TCustomerPage::Words(shop);
    Show(
        res, shop, status, w.LoginTitle,
        "<form method=\"post\" action=\"" + Home + "/login\">" + THtml::Hidden(TLoginForm::Field, token) +
            THtml::Hidden("shop", std::to_string(shop.Id)) +
            Field("client-user", w.UserName,
                  "<input id=\"client-user\" name=\"user\" autocomplete=\"username\" autocapitalize=\"none\" "
                  "required>") +
            Field("client-secret", w.Password,
                  "<input type=\"password\" id=\"client-secret\" name=\"secret\" "
                  "autocomplete=\"current-password\" required>") +
            "<p><button type=\"submit\">" + w.LogIn + "</button></p></form>",
        kind, notice);
}

std::string HiddenToken(const TClient& client) {
    return THtml::Hidden("token", client.FormToken);
}

struct TAccountView {
    TShopInfo Shop;
    const TCustomerWords& Words;
    std::int64_t AccountId;
};

std::string Amount(const TAccountView& v, std::int64_t cents) {
    return THtml::Amount(cents, v.Shop.Currency, v.Words.Lang);
}

std::string Time(const TAccountView& v, const std::string& stored) {
    return THtml::ShopTime(stored, v.Shop.TimeZone, v.Words.Lang);
}

// Only German is translated; any other language, and any kind not listed, shows the stored English
// kind.
std::string MovementWords(const std::string& kind, const TCustomerWords& words) {
    if (words.Lang != std::string("de"))
        return kind;
    static const std::pair<const char*, const char*> german[] = {{"deposit", "Einzahlung"},
                                                                 {"payout request", "Auszahlung angefordert"},
                                                                 {"payout cancelled", "Auszahlung storniert"},
                                                                 {"opening balance", "Anfangsguthaben"}};
    for (const auto& [english, translated] : german)
        if (kind == english)
            return translated;
    return kind;
}

// For German, a state not listed shows its raw stored name.
std::string StateWords(const std::string& state, const TCustomerWords& words) {
    if (words.Lang != std::string("de"))
        return TPayoutAdministration::StateForClient(state);
    static const std::pair<const char*, const char*> german[] = {
        {"open", "wartet auf Abholung an der Theke"},
        {"locked", "nach drei falschen Belegcodes gesperrt; die Verwaltung entsperrt oder storniert sie"},
        {"forced", "ohne Belegcode ausgezahlt; die Verwaltung prüft sie"},
        {"cancelled", "storniert; der Betrag ist wieder auf Ihrem Guthaben"},
        {"paid", "ausgezahlt"}};
    for (const auto& [english, translated] : german)
        if (state == english)
            return translated;
    return state;
}

// Returns nothing when there is only one page; the links carry #history so the browser lands on
// the table.
std::string Pager(const TAccountView& v, std::int64_t page, bool older) {
    if (page <= 1 && !older)
        return {};
    std::string pager = "<nav class=\"pager\" aria-label=\"" + std::string(v.Words.History) + "\">";
    if (page > 1)
        pager += "<a href=\"" + Home + "?page=" + std::to_string(page - 1) + "#history\">" + v.Words.Newer +
                 "</a>";
    pager += "<span>" + std::string(v.Words.PageOf) + " " + std::to_string(page) + "</span>";
    if (older)
        pager += "<a href=\"" + Home + "?page=" + std::to_string(page + 1) + "#history\">" + v.Words.Older +
                 "</a>";
    return pager + "</nav>";
}

// The balance changes, newest first, a page at a time.
std::string History(TDatabase& db, const TAccountView& v, std::int64_t page) {
    // Asks for one row more than a page holds, to learn whether an older page exists. With 10 rows
    // a page, page 3 skips 20 rows and asks for 11.
    TStatement& q = db.Query("SELECT at, kind, amount_cents FROM money_audit WHERE account_id = ?"
                             " ORDER BY id DESC LIMIT ? OFFSET ?");
    q.Bind(1, v.AccountId)
        .Bind(2, TAccountWeb::HistoryRows + 1)
        .Bind(3, (page - 1) * TAccountWeb::HistoryRows);
    std::string rows;
    int count = 0;
    // Step runs before the count grows, so an extra row lifts count above HistoryRows without
    // being shown.
    while (q.Step() && ++count <= TAccountWeb::HistoryRows)
        rows += "<tr><td>" + Time(v, q.Text(0)) + "</td><td>" +
                THtml::Escape(MovementWords(q.Text(1), v.Words)) + "</td><td class=\"num\">" +
                Amount(v, q.Int(2)) + "</td></tr>";
    q.Reset();
    const std::string heading = "<h2 id=\"history\">" + std::string(v.Words.History) + "</h2>";
    // Only an empty first page gets the nothing-moved text; a page past the end still shows an
    // empty table with the pager back.
    if (rows.empty() && page == 1)
        return heading + "<p>" + v.Words.NothingMoved + "</p>";
    return heading +
           THtml::TableBox(v.Words.History,
                           "<table>" + THtml::HeaderRow({v.Words.When, v.Words.What, v.Words.Amount}) + rows +
                               "</table>") +
           Pager(v, page, count > TAccountWeb::HistoryRows);
}

// Each request as it stands: the net amount counts as paid out only once a counter handed it over.
std::string Requests(TDatabase& db, const TAccountView& v) {
    // The 20 newest requests; the net amount is shown only for states where a counter handed it
    // over.
    TStatement& q = db.Query("SELECT request_code, amount_cents, charge_cents, net_cents, state, created_at"
                             " FROM payout_requests WHERE account_id = ? ORDER BY id DESC LIMIT 20");
    q.Bind(1, v.AccountId);
    std::string rows;
    while (q.Step()) {
        const std::string state = q.Text(4);
        const bool handedOver = state == "paid" || state == "forced";
        rows += "<tr><td>" + Time(v, q.Text(5)) + "</td><td><b>" + THtml::Escape(q.Text(0)) +
                "</b></td><td class=\"num\">" + Amount(v, q.Int(1)) + "</td><td class=\"num\">" +
                Amount(v, q.Int(2)) + "</td><td class=\"num\">" +
                (handedOver ? Amount(v, q.Int(3)) : "&mdash;") + "</td><td>" +
                THtml::Escape(StateWords(state, v.Words)) + "</td></tr>";
    }
    q.Reset();
    // No requests, no heading.
    if (rows.empty())
        return {};
    return "<h2>" + std::string(v.Words.Requests) + "</h2>" +
           THtml::TableBox(v.Words.Requests,
                           "<table>" +
                               THtml::HeaderRow({v.Words.Asked, v.Words.RequestCode, v.Words.Amount,
                                                 v.Words.Charge, v.Words.ToCollect, v.Words.State}) +
                               rows + "</table>");
}

// The request just made, on the page the form's answer leads to: its code large, to show at the counter.
std::string NewestRequest(TDatabase& db, const TAccountView& v) {
    // Only the newest open request; the CASE column is 1 when a receipt hash is stored, which adds
    // the note that a receipt code was sent.
    TStatement& q = db.Query(
        "SELECT request_code, net_cents, charge_cents, CASE WHEN receipt_hash IS NULL THEN 0 ELSE 1 END FROM"
        " payout_requests WHERE account_id = ? AND state = 'open' ORDER BY id DESC LIMIT 1");
    q.Bind(1, v.AccountId);
    std::string box;
    if (q.Step())
        box = "<div class=\"box\"><p>" + std::string(v.Words.RequestMade) +
              "</p><p id=\"request-code\" "
              "class=\"big\">" +
              THtml::Escape(q.Text(0)) + "</p><p>" + v.Words.CounterPays + " <b>" + Amount(v, q.Int(1)) +
              "</b> (" + v.Words.Charge + " " + Amount(v, q.Int(2)) + ").</p>" +
              (q.Int(3) != 0 ? "<p>" + std::string(v.Words.ReceiptCodeSent) + "</p>" : std::string()) +
              "</div>";
    q.Reset();
    return box;
}

void Overview(TRequestContext& context, httplib::Response& res, const TClient& client, int status,
              TNoticeKind kind, const std::string& notice) {
    TDatabase& db = context.Db();
    TStatement& q =
        db.Query("SELECT username, balance_cents, first_secret, phone FROM client_accounts WHERE id = ?");
    q.Bind(1, client.AccountId);
    // An account that is gone while its session lives answers with the log-in page.
    if (!q.Step())
        return LoginPage(context, res, 403, WordsOf(context).LogInAgain);
    const std::string name = q.Text(0);
    const std::int64_t balance = q.Int(1);
    const bool firstSecret = q.Int(2) != 0;
    const bool phone = !q.IsNull(3);
    q.Reset();
    const TShopInfo shop = ShopOfAccount(context, client.AccountId);
    const TAccountView v{shop, TCustomerPage::Words(shop), client.AccountId};
    const TCustomerWords& w = v.Words;
    // done=asked comes from the redirect after AskPayout.
    std::string body = context.Form().Value("done") == "asked" ? NewestRequest(db, v) : std::string();
    body += "<div class=\"box\"><p>" + std::string(w.Account) + " <b>" + THtml::Escape(name) + "</b></p><p>" +
            w.Balance + ": <span id=\"balance\" class=\"balance\">" + Amount(v, balance) +
            "</span></p></div>";
    if (firstSecret)
        body += "<p class=\"note\">" + std::string(w.FirstSecret) + "</p>";
    body += "<h2>" + std::string(w.AskPayout) + "</h2><form method=\"post\" action=\"" + Home + "/payout\">" +
            HiddenToken(client) +
            Field("payout-amount", w.Amount,
                  "<input id=\"payout-amount\" name=\"amount\" inputmode=\"decimal\" autocomplete=\"off\" "
                  "required>") +
            "<p><button type=\"submit\">" + w.AskButton + "</button></p></form><p class=\"note\">" +
            (phone ? w.CodeBySms : w.CodeAtCounter) + "</p>";
    // The page number comes from the query; a missing, zero or negative value gives page 1.
    const std::int64_t page = std::max<std::int64_t>(1, context.Form().Int("page").value_or(1));
    body += Requests(db, v) + History(db, v, page);
    body += "<h2>" + std::string(w.ChangeSecret) + "</h2><form method=\"post\" action=\"" + Home +
            "/secret\">" + HiddenToken(client) +
            Field("secret-current", w.CurrentSecret,
                  "<input type=\"password\" id=\"secret-current\" name=\"current\" "
                  "autocomplete=\"current-password\" required>") +
            Field("secret-new", w.NewSecret,
                  "<input type=\"password\" id=\"secret-new\" name=\"new\" autocomplete=\"new-password\" "
                  "minlength=\"8\" maxlength=\"128\" required>") +
            "<p><button type=\"submit\">" + w.ChangeButton + "</button></p></form>";
    body += "<form method=\"post\" action=\"" + Home + "/logout\">" + HiddenToken(client) +
            "<p><button type=\"submit\" class=\"secondary\">" + w.LogOut + "</button></p></form>";
    // The redirect after ChangeSecret carries done=secret; it shows the success notice only when
    // no other notice was passed in.
    if (kind == TNoticeKind::None && context.Form().Value("done") == "secret") {
        kind = TNoticeKind::Success;
        return Show(res, shop, status, w.AccountTitle, body, kind, w.SecretChanged);
    }
    Show(res, shop, status, w.AccountTitle, body, kind, notice);
}

// why: the refusal's words in the client's language.
void Refuse(TRequestContext& context, httplib::Response& res, const TClient& client, int status,
            const char* TCustomerWords::*why) {
    // The member pointer picks the refusal text from the words of the client's own shop.
    Overview(context, res, client, status, TNoticeKind::Error, WordsOf(context, client.AccountId).*why);
}

// A form done answers with the way back to the account page, so reloading the answer repeats nothing.
void Done(httplib::Response& res, const std::string& query) {
    ProtectTraderPage(res);
    res.status = 303;
    res.set_header("Location", Home + "?" + query);
}

struct TStoredSecret {
    std::int64_t Id = 0;
    std::string Key;
    TPasswordHash Hash;
};

// where must hold exactly one placeholder, which key fills as parameter 1.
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

void PasswordRight(TDatabase& db, const std::string& key) {
    TLoginLockout::Right(db, TLoginLockout::Client, key);
}

// The token is drawn before the transaction, so a retried attempt issues a new one. Expired
// sessions are purged, the lock-out is told of the right password and the new session is inserted
// all in one commit. Only the hash of the cookie token is stored, next to a separate random form
// token.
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

// Path limits the cookie to the account pages; an empty value with Max-Age 0 tells the browser to
// drop it.
void SetCookie(httplib::Response& res, const std::string& value, bool secure, int maxAge) {
    res.set_header("Set-Cookie", std::string(TAccountWeb::CookieName) + "=" + value + "; Path=" + Home +
                                     "; Max-Age=" + std::to_string(maxAge) + "; HttpOnly; SameSite=Strict" +
                                     (secure ? "; Secure" : ""));
}

// A log-in must come from our own form, then costs a try of the address's budget and of the account's
// five.
void Login(TRequestContext& context, httplib::Response& res) {
    const TCustomerWords& w = WordsOf(context);
    if (!FormGuard().Accepts(context))
        return LoginPage(context, res, 403, w.LoginFormOutdated);
    TLoginAttempt attempt(context);
    if (attempt.Refusal() != TLoginAttempt::TRefusal::None) {
        LoginPage(context, res, 429, AttemptRefusal(attempt, w));
        return attempt.AnswerTooMany(res);
    }
    TDatabase& db = context.Db();
    // Names are matched upper-cased; the password is taken exactly as sent.
    const std::string user = UpperAscii(context.Form().Value("user"));
    const std::string secret = context.Form().Value("secret");
    // A name that names nobody is counted, locked and hashed like one that does: neither the answers
    // nor their time tell which names exist.
    const bool counted = user.size() <= 64;
    // Names longer than 64 characters skip the reservation and the lookup and go straight to the
    // dummy hash below.
    if (counted && !TLoginLockout::Reserve(db, TLoginLockout::Client, user))
        return LoginPage(context, res, 429, w.Locked);
    const auto stored = counted ? SecretOf(db, "username_key = ?", user) : std::nullopt;
    if (!stored) {
        // Hashing a password with the configured iterations takes about as long as checking a real
        // one would.
        attempt.Checks().Run(
            [&] { TPasswordHash::Make(secret, context.Server().Config.AccountHashIterations); });
        return LoginPage(context, res, 401, w.WrongLogin);
    }
    if (!attempt.Checks().Verify(stored->Hash, secret))
        return LoginPage(context, res, 401, w.WrongLogin);
    std::string token;
    // token holds the value from the attempt that committed.
    RunRetrying([&] { token = StartSession(db, stored->Id, stored->Key); });
    // The cookie lives as long as the session row: SessionMinutes times 60 seconds.
    SetCookie(res, token, context.SecureSite(), TAccountWeb::SessionMinutes * 60);
    ProtectTraderPage(res);
    res.status = 303;
    res.set_header("Location", Home);
}

void AskPayout(TRequestContext& context, httplib::Response& res, const TClient& client) {
    const auto cents = TClientAccounts::ParseAmount(context.Form().Value("amount"));
    // An amount that does not parse is refused before anything is written.
    if (!cents)
        return Refuse(context, res, client, 400, &TCustomerWords::AmountNotNumber);
    const TSmsGateway gateway(context.Server().Config.SmsCommand);
    const TAskedPayout asked = TAccountPayouts::Ask(context.Db(), client.AccountId, *cents,
                                                    context.Server().Config.ReceiptCodeIterations, gateway);
    if (asked.Refusal == AskCode::AboveBalance)
        return Refuse(context, res, client, 400, &TCustomerWords::AboveBalance);
    // AboveBalance has its own text; any other non-zero refusal gets the general one, and zero
    // leads on to the redirect.
    if (asked.Refusal != 0)
        return Refuse(context, res, client, 400, &TCustomerWords::CannotPay);
    Done(res, "done=asked");
}

// The current password counts toward the lock-out like a log-in. A new password ends every other
// session of the account: whoever knew the old one is logged out.
void ChangeSecret(TRequestContext& context, httplib::Response& res, const TClient& client) {
    const std::string fresh = context.Form().Value("new");
    // The new password's length is checked first, so a too-short or too-long one costs neither an
    // attempt nor a lock-out try.
    if (fresh.size() < TAccountWeb::MinSecretLength || fresh.size() > 128)
        return Refuse(context, res, client, 400, &TCustomerWords::SecretLength);
    TLoginAttempt attempt(context);
    if (attempt.Refusal() != TLoginAttempt::TRefusal::None) {
        Overview(context, res, client, 429, TNoticeKind::Error,
                 AttemptRefusal(attempt, WordsOf(context, client.AccountId)));
        return attempt.AnswerTooMany(res);
    }
    TDatabase& db = context.Db();
    const auto stored = SecretOf(db, "id = ?", client.AccountId);
    // An account that is gone answers like a wrong password.
    if (!stored)
        return Refuse(context, res, client, 400, &TCustomerWords::WrongSecret);
    if (!TLoginLockout::Reserve(db, TLoginLockout::Client, stored->Key))
        return Refuse(context, res, client, 429, &TCustomerWords::Locked);
    bool right = false;
    TPasswordHash hash;
    // The new hash is computed only after the current password is verified, inside the same Run.
    attempt.Checks().Run([&] {
        right = stored->Hash.Verify(context.Form().Value("current"));
        if (right)
            hash = TPasswordHash::Make(fresh, context.Server().Config.AccountHashIterations);
    });
    if (!right)
        return Refuse(context, res, client, 400, &TCustomerWords::WrongSecret);
    // The new hash, the cleared first_secret flag, the lock-out reset and the removal of every
    // other session commit together. The current session's hash is spared, so the client stays
    // logged in.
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
    Done(res, "done=secret");
}

// Deletes only this session and clears the cookie. The redirect carries out=1 and the shop id, so
// the log-in page shows the logged-out notice in the right shop; the shop lookup needs only the
// account row, not the deleted session.
void Logout(TRequestContext& context, httplib::Response& res, const TClient& client) {
    TDatabase& db = context.Db();
    TTransaction transaction(db);
    db.Query("DELETE FROM client_web_sessions WHERE token_hash = ?").Bind(1, client.TokenHash).Run();
    transaction.Commit();
    SetCookie(res, "", context.SecureSite(), 0);
    Done(res, "out=1&shop=" + std::to_string(ShopOfAccount(context, client.AccountId).Id));
}

// Every change needs a live session and the form token of that session's own pages.
TPageHandler ClientPost(void (*action)(TRequestContext&, httplib::Response&, const TClient&)) {
    // Without a session the answer is the log-in page; with a stale form token, the account page
    // with a refusal.
    return [action](TRequestContext& context, httplib::Response& res) {
        const auto client = ClientOf(context);
        if (!client)
            return LoginPage(context, res, 403, WordsOf(context).PleaseLogIn);
        if (!FormTokenMatches(context, *client))
            return Refuse(context, res, *client, 403, &TCustomerWords::FormOutdated);
        action(context, res, *client);
    };
}

} // namespace

void TAccountWeb::Register(TRouter& router) {
    // Without a session, the log-in page shows the logged-out notice only after out=1. Otherwise
    // the empty notice drops the Success kind.
    router.Page(Page, [](TRequestContext& context, httplib::Response& res) {
        const auto client = ClientOf(context);
        if (!client) {
            const bool out = context.Form().Value("out") == "1";
            return LoginPage(context, res, 200,
                             out ? TCustomerPage::Words(TCustomerPage::ShopOf(context)).LoggedOut : "",
                             TNoticeKind::Success);
        }
        Overview(context, res, *client, 200, TNoticeKind::None, {});
    });
    router.PagePost(std::string(Page) + "/login", &Login);
    router.ChecksPassword(Home + "/login");
    router.PagePost(std::string(Page) + "/payout", ClientPost(&AskPayout));
    router.PagePost(std::string(Page) + "/secret", ClientPost(&ChangeSecret));
    router.ChecksPassword(Home + "/secret");
    router.PagePost(std::string(Page) + "/logout", ClientPost(&Logout));
}

} // namespace kalvo_server
