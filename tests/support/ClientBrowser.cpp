/*
 * Drives the web account area of a loopback server as a browser would, each call opening its own
 * client on FPort. LogIn fetches the log-in page for its pre-session cookie and form token, posts
 * the form, keeps the session cookie from the 303 and reads the page token; later posts send both
 * cookies and carry that token.
 */
#include "ClientBrowser.h"

#include "http/FormData.h"

namespace {

constexpr const char* FormType = "application/x-www-form-urlencoded";

} // namespace

// substr clamps length at the end of text, so a marker near the end yields fewer characters than
// asked for.
std::string TextAfter(const std::string& text, const std::string& marker, std::size_t length) {
    const auto at = text.find(marker);
    return at == std::string::npos ? std::string() : text.substr(at + marker.size(), length);
}

void TClientBrowser::OpenLoginPage() {
    httplib::Client client("127.0.0.1", FPort);
    const auto page = client.Get("/web/account", httplib::Headers{{"Cookie", FormCookie}});
    if (!page)
        return;
    const std::string set = page->get_header_value("Set-Cookie");
    // Only a Set-Cookie starting with kalvo_client_form= is kept, cut at ';' to drop its
    // attributes.
    if (set.rfind("kalvo_client_form=", 0) == 0)
        FormCookie = set.substr(0, set.find(';'));
    FormToken = TextAfter(page->body, "name=\"form\" value=\"", 64);
}

httplib::Result TClientBrowser::PostLogin(const std::string& user, const std::string& secret) {
    return Post("/web/account/login",
                kalvo_server::TFormData::Encode({{"form", FormToken}, {"user", user}, {"secret", secret}}));
}

bool TClientBrowser::LogIn(const std::string& user, const std::string& secret) {
    // Cleared first, so a refused log-in leaves no session from an earlier one.
    Cookie.clear();
    Token.clear();
    OpenLoginPage();
    const auto res = PostLogin(user, secret);
    if (!res || res->status != 303)
        return false;
    SetCookie = res->get_header_value("Set-Cookie");
    Cookie = SetCookie.substr(0, SetCookie.find(';'));
    const auto page = Page();
    Token = page ? TextAfter(page->body, "name=\"token\" value=\"", 64) : std::string();
    return true;
}

httplib::Result TClientBrowser::Post(const std::string& path, const std::string& body) const {
    httplib::Client client("127.0.0.1", FPort);
    httplib::Headers headers;
    // Joined with "; " only when both are set; with either empty the header carries just the
    // other, and with both empty no Cookie header is sent.
    const std::string cookies = FormCookie + (FormCookie.empty() || Cookie.empty() ? "" : "; ") + Cookie;
    if (!cookies.empty())
        headers.emplace("Cookie", cookies);
    return client.Post(path, headers, body, FormType);
}

httplib::Result TClientBrowser::Page() const {
    httplib::Client client("127.0.0.1", FPort);
    return client.Get("/web/account", httplib::Headers{{"Cookie", Cookie}});
}

httplib::Result TClientBrowser::Follow(const httplib::Result& answer) const {
    httplib::Client client("127.0.0.1", FPort);
    // answer must hold a response; AskPayout checks it before calling.
    return client.Get(answer->get_header_value("Location"), httplib::Headers{{"Cookie", Cookie}});
}

std::string TClientBrowser::AskPayout(const std::string& amount) const {
    const auto res =
        Post("/web/account/payout", kalvo_server::TFormData::Encode({{"token", Token}, {"amount", amount}}));
    if (!res || res->status != 303)
        return {};
    const auto page = Follow(res);
    return page ? TextAfter(page->body, "id=\"request-code\" class=\"big\">", 8) : std::string();
}
