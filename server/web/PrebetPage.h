#pragma once

#include "http/Router.h"

namespace kalvo_server {

// The customer's side of the shop's web site: pick outcomes of open matches and get a pre-bet code
// to read out at the counter. No login: the code carries no money and no account.
class TPrebetPage : public TRouteModule {
public:
    static constexpr const char* Name = "prebet";
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
