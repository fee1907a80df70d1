#pragma once

#include "http/Router.h"

namespace kalvo_server {

// What the coupon reads: the fixture sets (LEAGUEURL), the matches of a set (LLOFFERURL), winner
// events and their competitors (SPURL), correct-score and half-full prices (CSURL, HFURL) and the
// further offers of a fixture (LLGROUPEVENTSURL), and the lists a shop prints: the offers of a set
// (LLPRNURL) and the winner events of a set with every price (SPALLURL). Nothing here writes.
class TCouponRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
