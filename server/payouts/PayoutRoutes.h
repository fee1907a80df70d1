#pragma once

#include "http/Router.h"

namespace kalvo_server {

// Paying out winning bets (GETWIN, INSPAY) and the traders' results page that settles them.
class TPayoutRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;

    static constexpr const char* ResultsPage = "admin/results";
};

} // namespace kalvo_server
