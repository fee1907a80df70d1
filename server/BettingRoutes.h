#pragma once

#include "Router.h"

namespace kalvo_server {

// Placing bets (PLACE), polling an authorisation (ZRTAUTHURL) and the traders' admin page on which
// authorisations are decided.
class TBettingRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;

    static constexpr const char* AdminPage = "admin/authorisations";
    static constexpr const char* AdminDecide = "admin/authorisations/decide";
};

} // namespace kalvo_server
