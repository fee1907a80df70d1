#pragma once

#include "http/Router.h"

namespace kalvo_server {

// Client accounts at the counter: OPENAC, PLACEDEPOSIT, PAYOUTPARAMS, REQUESTPAYOUT, EFFECTPAYOUT,
// GETREPORT, the counter's payout page BROWSE_PAYOUTAC and the traders' page of payout requests waiting
// for a decision, forced payouts and client messages.
class TAccountRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;

    static constexpr const char* AdminPage = "admin/accounts";
    static constexpr int PayoutPageRows = 50;
    static constexpr int AdminRows = 200;
};

} // namespace kalvo_server
