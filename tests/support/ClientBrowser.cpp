#include "ClientBrowser.h"

#include "FormData.h"

namespace {

constexpr const char* FormType = "application/x-www-form-urlencoded";

} // namespace

std::string TextAfter(const std::string& text, const std::string& marker, std::size_t length) {
    const auto at = text.find(marker);
    return at == std::string::npos ? std::string() : text.substr(at + marker.size(), length);
}

bool TClientBrowser::LogIn(const std::string& user, const std::string& secret) {
    Cookie.clear();
    Token.clear();
    const auto res =
        Post("/web/account/login", kalvo_server::TFormData::Encode({{"user", user}, {"secret", secret}}));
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
    if (!Cookie.empty())
        headers.emplace("Cookie", Cookie);
    return client.Post(path, headers, body, FormType);
}

httplib::Result TClientBrowser::Page() const {
    httplib::Client client("127.0.0.1", FPort);
    return client.Get("/web/account", httplib::Headers{{"Cookie", Cookie}});
}

std::string TClientBrowser::AskPayout(const std::string& amount) const {
    const auto res =
        Post("/web/account/payout", kalvo_server::TFormData::Encode({{"token", Token}, {"amount", amount}}));
    return res && res->status == 200 ? TextAfter(res->body, "Your request code is ", 8) : std::string();
}
