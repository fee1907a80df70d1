/*
 * Logs a trader on to the server's admin pages over plain HTTP. It fetches the login form, takes
 * the form's hidden token and cookie, posts them back with user and password, and keeps the
 * session cookie from a 303 reply. HiddenField and SetCookieOf are the text scans this needs.
 */
#include "TraderLogIn.h"

#include "http/FormData.h"

std::string HiddenField(const std::string& page, const std::string& name) {
    const std::string field = "name=\"" + name + "\" value=\"";
    const size_t at = page.find(field);
    if (at == std::string::npos)
        return {};
    const size_t start = at + field.size();
    // The value runs to the next double quote; with none, the length npos minus start makes substr
    // take the rest of the page.
    return page.substr(start, page.find('"', start) - start);
}

std::string SetCookieOf(const httplib::Response& res, const std::string& name) {
    const size_t count = res.get_header_value_count("Set-Cookie");
    for (size_t i = 0; i < count; ++i) {
        const std::string header = res.get_header_value("Set-Cookie", i);
        // rfind at position 0 is a prefix test, and the "=" keeps "kalvo_trader" from matching a
        // "kalvo_trader_form=..." header.
        if (header.rfind(name + "=", 0) == 0)
            return header.substr(0, header.find(';'));
    }
    return {};
}

std::string TraderCookie(int port, const std::string& user, const std::string& password) {
    httplib::Client client("127.0.0.1", port);
    const auto form = client.Get("/web/admin/login");
    if (!form)
        return {};
    const std::string formCookie = SetCookieOf(*form, "kalvo_trader_form");
    const auto login = client.Post(
        "/web/admin/login", {{"Cookie", formCookie}},
        kalvo_server::TFormData::Encode(
            {{"form", HiddenField(form->body, "form")}, {"user", user}, {"password", password}}),
        "application/x-www-form-urlencoded");
    // No response, or any status other than 303, counts as refused and gives an empty string.
    return login && login->status == 303 ? SetCookieOf(*login, "kalvo_trader") : std::string();
}
