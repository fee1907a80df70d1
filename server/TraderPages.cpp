/*
 * Serves the traders' authorisation pages: a list of stake requests waiting for a trader, and a
 * form post that records a trader's decision on one of them. Both handlers authenticate every
 * request by HTTP basic credentials and share one TTraderTokens store. The list puts the trader's
 * current token into every form. A post must carry a matching token before Decide passes the
 * action to TAuthorisations; the list is then shown again with the outcome as a notice.
 */
#include "TraderPages.h"

#include "Authorisations.h"
#include "BetBook.h"
#include "BetOrder.h"
#include "Database.h"
#include "Html.h"
#include "PasswordHash.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";

// Basic authentication makes the browser send the trader's credentials with any request, also one
// that a page of another site starts. Such a page cannot read our pages, so a random token that only
// our own forms carry tells the trader's decisions apart. A trader keeps one token while using the
// pages; after a long pause a new one is drawn and forms left open from before are refused.
class TTraderTokens {
public:
    // Draws a new token when the trader has none or the last use was more than eight hours ago,
    // and counts this call as a use.
    std::string For(const std::string& trader) {
        const std::lock_guard<std::mutex> lock(FMutex);
        TEntry& entry = FTokens[trader];
        const auto now = std::chrono::steady_clock::now();
        if (entry.Token.empty() || now - entry.LastUse > MaxPause)
            entry.Token = RandomToken();
        entry.LastUse = now;
        return entry.Token;
    }

    // Checking does not count as a use. A list opened and then posted to nine hours later is
    // refused, because more than eight hours have passed since the last For.
    bool Matches(const std::string& trader, const std::string& token) {
        const std::lock_guard<std::mutex> lock(FMutex);
        const auto it = FTokens.find(trader);
        if (it == FTokens.end() || token.size() != it->second.Token.size())
            return false;
        if (std::chrono::steady_clock::now() - it->second.LastUse > MaxPause)
            return false;
        return CRYPTO_memcmp(token.data(), it->second.Token.data(), token.size()) == 0;
    }

private:
    // The pause is measured on the steady clock, so changes to the wall clock neither lengthen nor
    // shorten it.
    static constexpr auto MaxPause = std::chrono::hours(8);

    struct TEntry {
        std::string Token;
        std::chrono::steady_clock::time_point LastUse;
    };

    // Writes 24 random bytes as 48 lowercase hex characters; when the random source fails, no
    // token is made.
    static std::string RandomToken() {
        unsigned char bytes[24];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw std::runtime_error("no random bytes for a trader token");
        static const char* const Hex = "0123456789abcdef";
        std::string token;
        for (const unsigned char b : bytes) {
            token += Hex[b >> 4];
            token += Hex[b & 15];
        }
        return token;
    }

    std::mutex FMutex;
    // Holds one entry per trader name in memory for the life of the store, so tokens do not
    // survive a restart and forms opened before one are refused.
    std::map<std::string, TEntry> FTokens;
};

// OpenSSL's streaming decoder, which checks the padding itself: "====" or "a===" are refused rather
// than decoded into a negative length.
std::optional<std::string> DecodeBase64(const std::string& text) {
    if (text.empty() || text.size() > 1024)
        return std::nullopt;
    const std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(),
                                                                              &EVP_ENCODE_CTX_free);
    if (!ctx)
        return std::nullopt;
    EVP_DecodeInit(ctx.get());
    // With 12 base64 characters the buffer is 12 bytes, which leaves room for the at most 9
    // decoded bytes.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    int decoded = 0;
    if (EVP_DecodeUpdate(ctx.get(), bytes, &decoded, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size())) < 0)
        return std::nullopt;
    int last = 0;
    if (EVP_DecodeFinal(ctx.get(), bytes + decoded, &last) < 0)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(decoded + last));
    return out;
}

// The trader named by HTTP basic authentication, checked against the traders table; empty otherwise.
std::optional<std::string> Trader(TRequestContext& context) {
    const std::string header = context.Header("Authorization");
    const std::string prefix = "Basic ";
    if (header.rfind(prefix, 0) != 0)
        return std::nullopt;
    const auto decoded = DecodeBase64(header.substr(prefix.size()));
    const auto colon = decoded ? decoded->find(':') : std::string::npos;
    if (colon == std::string::npos)
        return std::nullopt;
    // The text is split at the first colon. An unknown name and a wrong password both give
    // nothing.
    const std::string user = decoded->substr(0, colon);
    TStatement& q = context.Db().Query("SELECT username, password_salt, password_hash, password_iterations "
                                       "FROM traders WHERE username = ?1");
    q.Bind(1, user);
    std::optional<std::string> name;
    if (q.Step()) {
        const TPasswordHash stored{q.Text(1), q.Text(2), static_cast<int>(q.Int(3))};
        if (stored.Verify(decoded->substr(colon + 1)))
            name = q.Text(0);
    }
    q.Reset();
    return name;
}

// Our pages are never cached, and never shown inside another site's frame, where a trader could be
// tricked into pressing a button.
void Protect(httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
}

void AskForLogin(httplib::Response& res) {
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"Kalvo traders\", charset=\"UTF-8\"");
    res.set_content("Traders only.", "text/plain; charset=utf-8");
}

// Each decision is its own small form posting to the decide page. The pressed button sends its
// action as the field "action", and extra places more fields, such as the lower amount, inside
// that form.
std::string Button(const std::string& hidden, const std::string& action, const std::string& caption,
                   const std::string& extra = {}) {
    return "<form method=\"post\" action=\"/web/" + std::string(TTraderPages::DecidePage) + "\">" + hidden +
           extra + "<button name=\"action\" value=\"" + action + "\">" + caption + "</button></form>";
}

std::string RequestRow(const TAuthorisations::TOpenRequest& r, const std::string& token) {
    const std::string id = std::to_string(r.Id);
    const std::string hidden = "<input type=\"hidden\" name=\"id\" value=\"" + id +
                               "\"><input type=\"hidden\" name=\"token\" value=\"" + token + "\">";
    // Only a request that is still waiting can be taken; accept, accept lower and refuse are
    // offered in both states.
    const bool waiting = r.Status == TAuthorisations::Waiting;
    std::string decisions = waiting ? Button(hidden, "take", "Take") : std::string();
    decisions += Button(hidden, "accept", "Accept");
    // The amount field starts at the allowed amount, so pressing the button without editing
    // accepts exactly that amount.
    decisions += Button(hidden, "lower", "Accept lower",
                        "<input name=\"amount\" size=\"8\" value=\"" + THtml::Money(r.AllowedCents) + "\">");
    decisions += Button(hidden, "refuse", "Refuse");
    return "<tr><td>" + id + "</td><td>" + std::to_string(r.TerminalId) + "</td><td>" +
           THtml::Escape(r.CreatedAt) + "</td><td>" +
           (r.RefusalCode == BetCode::StakeAboveLimit ? "stake" : "possible win") +
           "</td><td class=\"num\">" + THtml::Money(r.RequestedCents) + "</td><td class=\"num\">" +
           THtml::Money(r.AllowedCents) + "</td><td>" + (waiting ? "waiting" : "with a trader") +
           "</td><td>" + decisions + "</td></tr>";
}

void ShowList(TRequestContext& context, httplib::Response& res, const std::string& token,
              const std::string& notice) {
    const auto open = TAuthorisations::ListOpen(context.Db());
    // The token stands on the page also when no form does, for tools that post decisions themselves.
    std::string body =
        "<h1>Stakes waiting for authorisation</h1><input type=\"hidden\" name=\"token\" value=\"" + token +
        "\">";
    if (!notice.empty())
        body += "<p class=\"notice\">" + THtml::Escape(notice) + "</p>";
    if (open.empty()) {
        body += "<p>Nothing is waiting.</p>";
    } else {
        body += "<table><tr><th>Request</th><th>Terminal</th><th>Asked (UTC)</th><th>Limit on</th>"
                "<th>Stake asked</th><th>Allowed</th><th>State</th><th>Decision</th></tr>";
        for (const auto& r : open)
            body += RequestRow(r, token);
        body += "</table>";
    }
    body += "<p><a href=\"/web/" + std::string(TTraderPages::ListPage) + "\">Refresh</a></p>";
    Protect(res);
    res.set_content(THtml::Page("Authorisations", body), HtmlType);
}

// DecideAndShow takes an empty result as success; any other text is the message shown to the
// trader. An unknown action or an unparseable lower amount is answered without touching the
// database, and amount 0 is passed for decisions that need no amount.
std::string Decide(TRequestContext& context, std::int64_t id, const std::string& trader) {
    const TFormData& form = context.Form();
    const std::string action = form.Value("action");
    using TDecision = TAuthorisations::TDecision;
    if (action == "take")
        return TAuthorisations::Decide(context.Db(), id, TDecision::Take, 0, trader);
    if (action == "accept")
        return TAuthorisations::Decide(context.Db(), id, TDecision::Accept, 0, trader);
    if (action == "refuse")
        return TAuthorisations::Decide(context.Db(), id, TDecision::Refuse, 0, trader);
    if (action != "lower")
        return "Unknown decision.";
    const auto amount = ParseAmountCents(form.Value("amount"));
    if (!amount)
        return "The lower amount is not a valid amount.";
    return TAuthorisations::Decide(context.Db(), id, TDecision::AcceptLower, *amount, trader);
}

std::string Done(const std::string& action, std::int64_t id) {
    const std::string request = "Request " + std::to_string(id);
    // "take" only assigns the request to this trader, so it gets a different message from the
    // final decisions.
    return action == "take" ? request + " is yours to decide." : request + " decided.";
}

void DecideAndShow(TRequestContext& context, httplib::Response& res, const std::string& trader,
                   TTraderTokens& tokens) {
    // A post without the current token changes nothing: it gets a 403 and a link back to the list,
    // where the trader receives a token again.
    if (!tokens.Matches(trader, context.Form().Value("token"))) {
        res.status = 403;
        Protect(res);
        res.set_content(THtml::Page("Authorisations",
                                    "<div class=\"box\"><p>This form is out of date. Please open the <a "
                                    "href=\"/web/" +
                                        std::string(TTraderPages::ListPage) +
                                        "\">list</a> again and decide there.</p></div>"),
                        HtmlType);
        return;
    }
    const auto id = context.Form().Int("id");
    // The *id below is read only when error is empty, which can happen only when an id was
    // present.
    const std::string error = id ? Decide(context, *id, trader) : "No request was named.";
    // A failed decision still shows the list, with the error as its notice, under status 400.
    if (!error.empty())
        res.status = 400;
    // For counts this post as a use, and because Matches has just passed within the pause, the new
    // page carries the same token.
    ShowList(context, res, tokens.For(trader),
             error.empty() ? Done(context.Form().Value("action"), *id) : error);
}

} // namespace

void TTraderPages::Register(TRouter& router) {
    // One token store serves both pages. It is made once at registration and kept alive by the two
    // handlers that capture it.
    auto tokens = std::make_shared<TTraderTokens>();
    router.Page(ListPage, [tokens](TRequestContext& context, httplib::Response& res) {
        const auto trader = Trader(context);
        // Missing or wrong credentials get a 401, so the browser asks for a trader login.
        if (!trader)
            return AskForLogin(res);
        ShowList(context, res, tokens->For(*trader), {});
    });
    router.PagePost(DecidePage, [tokens](TRequestContext& context, httplib::Response& res) {
        const auto trader = Trader(context);
        if (!trader)
            return AskForLogin(res);
        DecideAndShow(context, res, *trader, *tokens);
    });
}

} // namespace kalvo_server
