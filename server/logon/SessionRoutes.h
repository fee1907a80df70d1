#pragma once

#include "http/Router.h"

namespace kalvo_server {

// LOGIN and LOGOUT.
class TSessionRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
