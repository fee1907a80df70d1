#pragma once

#include "http/Router.h"

namespace kalvo_server {

// STRDATA: the display text download.
class TTextRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
