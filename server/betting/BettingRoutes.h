#pragma once

#include "http/Router.h"

namespace kalvo_server {

// Placing bets (PLACE) and polling an authorisation (ZRTAUTHURL); traders decide on their own pages
// (TTraderPages).
class TBettingRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
