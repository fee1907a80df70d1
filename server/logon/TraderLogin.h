#pragma once

#include "http/Router.h"

#include <optional>
#include <string>

namespace httplib {
struct Response;
}

namespace kalvo_server {

// The traders' log-in for every admin page: a form checked once against the traders table, then a
// session cookie (HttpOnly, SameSite=Strict, Secure under https) that ends after a while without a
// page or at the log-out. No page view hashes a password.
class TTraderLogin : public TRouteModule {
public:
    void Register(TRouter& router) override;

    static constexpr const char* LoginPage = "admin/login";
    static constexpr const char* LogoutPage = "admin/logout";
    static constexpr const char* CookieName = "kalvo_trader";
    static constexpr const char* FormCookieName = "kalvo_trader_form";
    static constexpr const char* CookiePath = "/web/admin";
};

// The trader whose live session the request carries, or nothing.
std::optional<std::string> TraderOf(TRequestContext& context);
// Our admin pages are never cached, and never shown inside another site's frame, where a trader could
// be tricked into pressing a button.
void ProtectTraderPage(httplib::Response& res);
// Answers 401 with the log-in form, which comes back to the page asked for (a GET) or to the list of
// authorisations.
void AskTraderLogin(TRequestContext& context, httplib::Response& res);
// The log-out button in a trader page's header; token is the trader's form token.
std::string TraderLogoutForm(const std::string& token);

} // namespace kalvo_server
