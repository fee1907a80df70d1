/*
 * Wires betting into the router: the "place" and "zrtauth" scripts run for a logged-in session and
 * go to TBetBook and TAuthorisations, while two admin pages serve traders. Both admin pages check
 * HTTP basic credentials on every request against the traders table. The list page shows open
 * requests with accept, lower and refuse forms, each posting to the decide page, which calls
 * TAuthorisations::Decide and answers with the list again, carrying the outcome as a notice.
 */
#include "BettingRoutes.h"

#include "Authorisations.h"
#include "BetBook.h"
#include "Html.h"
#include "PasswordHash.h"
#include "ServerConfig.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <optional>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";

std::optional<std::string> DecodeBase64(const std::string& text) {
    // Empty input, a length that is not a multiple of four, or more than 1024 characters is
    // refused before decoding; 1024 characters decode to at most 768 bytes.
    if (text.empty() || text.size() % 4 != 0 || text.size() > 1024)
        return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    std::size_t length = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts padding as output bytes, so each trailing '=' takes one off: 8
    // characters ending in "==" decode to 6 bytes, trimmed to 4.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        --length;
    out.resize(length);
    return out;
}

// The trader named by HTTP basic authentication, checked against the traders table; empty otherwise.
std::optional<std::string> Trader(TRequestContext& context) {
    const std::string header = context.Header("Authorization");
    const std::string prefix = "Basic ";
    // rfind from position 0 only tests whether the header starts with "Basic ".
    if (header.rfind(prefix, 0) != 0)
        return std::nullopt;
    const auto decoded = DecodeBase64(header.substr(prefix.size()));
    // Splitting at the first colon lets the password itself contain colons; credentials without a
    // colon are refused.
    const auto colon = decoded ? decoded->find(':') : std::string::npos;
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string user = decoded->substr(0, colon);
    TStatement& q = context.Db().Query("SELECT username, password_salt, password_hash, password_iterations "
                                       "FROM traders WHERE username = ?1");
    q.Bind(1, user);
    std::optional<std::string> name;
    if (q.Step()) {
        // The stored salt, hash and iteration count rebuild the hash the given password is checked
        // against; an unknown user name gets the same empty answer as a wrong password.
        const TPasswordHash stored{q.Text(1), q.Text(2), static_cast<int>(q.Int(3))};
        if (stored.Verify(decoded->substr(colon + 1)))
            name = q.Text(0);
    }
    q.Reset();
    return name;
}

void AskForLogin(httplib::Response& res) {
    res.status = 401;
    // This header makes browsers ask for a user name and password and send them again as Basic
    // credentials.
    res.set_header("WWW-Authenticate", "Basic realm=\"Kalvo traders\", charset=\"UTF-8\"");
    res.set_content("Traders only.", "text/plain; charset=utf-8");
}

std::string RequestRow(const TAuthorisations::TOpenRequest& r) {
    const std::string id = std::to_string(r.Id);
    // Each of the three buttons posts its own form, so each form repeats the hidden request id.
    const std::string form = "<form method=\"post\" action=\"/web/" +
                             std::string(TBettingRoutes::AdminDecide) +
                             "\"><input type=\"hidden\" name=\"id\" value=\"" + id + "\">";
    return "<tr><td>" + id + "</td><td>" + std::to_string(r.TerminalId) + "</td><td>" +
           THtml::Escape(r.CreatedAt) + "</td><td>" +
           (r.RefusalCode == BetCode::StakeAboveLimit ? "stake" : "possible win") +
           "</td><td class=\"num\">" + THtml::Money(r.RequestedCents) + "</td><td class=\"num\">" +
           THtml::Money(r.AllowedCents) + "</td><td>" + form +
           "<button name=\"action\" value=\"accept\">Accept</button></form>" + form +
           "<input name=\"amount\" size=\"8\" value=\"" + THtml::Money(r.AllowedCents) +
           "\"><button name=\"action\" value=\"lower\">Accept lower</button></form>" + form +
           "<button name=\"action\" value=\"refuse\">Refuse</button></form></td></tr>";
}

void ListPage(TRequestContext& context, httplib::Response& res, const std::string& notice) {
    const auto open = TAuthorisations::TakeOpen(context.Db());
    std::string body = "<h1>Stakes waiting for authorisation</h1>";
    if (!notice.empty())
        body += "<p class=\"notice\">" + THtml::Escape(notice) + "</p>";
    if (open.empty()) {
        body += "<p>Nothing is waiting.</p>";
    } else {
        body += "<table><tr><th>Request</th><th>Terminal</th><th>Asked (UTC)</th><th>Limit on</th>"
                "<th>Stake asked</th><th>Allowed</th><th>Decision</th></tr>";
        for (const auto& r : open)
            body += RequestRow(r);
        body += "</table>";
    }
    body += "<p><a href=\"/web/" + std::string(TBettingRoutes::AdminPage) + "\">Refresh</a></p>";
    res.set_content(THtml::Page("Authorisations", body), HtmlType);
}

void DecidePage(TRequestContext& context, httplib::Response& res, const std::string& trader) {
    const TFormData& form = context.Form();
    const auto id = form.Int("id");
    const std::string action = form.Value("action");
    std::string error;
    if (!id) {
        error = "No request was named.";
    } else if (action == "accept") {
        error = TAuthorisations::Decide(context.Db(), *id, TAuthorisations::TDecision::Accept, 0, trader);
    } else if (action == "refuse") {
        error = TAuthorisations::Decide(context.Db(), *id, TAuthorisations::TDecision::Refuse, 0, trader);
    } else if (action == "lower") {
        // An amount that does not parse is reported without touching the request.
        const auto amount = ParseAmountCents(form.Value("amount"));
        error = amount ? TAuthorisations::Decide(context.Db(), *id, TAuthorisations::TDecision::AcceptLower,
                                                 *amount, trader)
                       : "The lower amount is not a valid amount.";
    } else {
        error = "Unknown decision.";
    }
    // A failed decision still answers with the list page, with status 400 and the error as notice.
    if (!error.empty())
        res.status = 400;
    ListPage(context, res, error.empty() ? "Request " + std::to_string(*id) + " decided." : error);
}

} // namespace

void TBettingRoutes::Register(TRouter& router) {
    router.SessionScript("place", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TBetBook::Place(context.Db(), session, context.Form(), reply);
    });
    router.SessionScript("zrtauth", [](TRequestContext& context, const TSession& session, TReply& reply) {
        // AutoAuthoriseSeconds from the server config decides when Poll settles a request by
        // itself.
        TAuthorisations::Poll(context.Db(), session, context.Form(),
                              context.Server().Config.AutoAuthoriseSeconds, reply);
    });
    router.Page(AdminPage, [](TRequestContext& context, httplib::Response& res) {
        // There is no trader session: credentials are checked again on every admin request.
        if (!Trader(context))
            return AskForLogin(res);
        ListPage(context, res, {});
    });
    router.PagePost(AdminDecide, [](TRequestContext& context, httplib::Response& res) {
        const auto trader = Trader(context);
        if (!trader)
            return AskForLogin(res);
        DecidePage(context, res, *trader);
    });
}

} // namespace kalvo_server
