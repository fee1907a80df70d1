#pragma once

#include "Router.h"

namespace kalvo_server {

// What the coupon reads: the fixture sets (LEAGUEURL), the matches of a set (LLOFFERURL), winner
// events and their competitors (SPURL), correct-score and half-full prices (CSURL, HFURL) and the
// further offers of a fixture (LLGROUPEVENTSURL). Nothing here writes.
class TCouponRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
