#pragma once

#include "http/Router.h"

namespace kalvo_server {

// The clients' own web area: log in with the user name and the secret, see the balance and what moved
// it, change the first secret and ask for a payout, which gives the request code on the page and sends
// the receipt code to the client's phone.
class TAccountWeb : public TRouteModule {
public:
    void Register(TRouter& router) override;

    static constexpr const char* Page = "account";
    static constexpr const char* CookieName = "kalvo_client";
    // The log-in form's pre-session cookie.
    static constexpr const char* FormCookieName = "kalvo_client_form";
    static constexpr int SessionMinutes = 30;
    static constexpr std::size_t MinSecretLength = 8;
    // Balance changes shown on one page of the account.
    static constexpr int HistoryRows = 20;
};

} // namespace kalvo_server
