#pragma once

#include "http/Router.h"

namespace kalvo_server {

// TERMPARAMS: the terminal's features, stake limits and typed printer parameters.
class TParamRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
