#pragma once

#include "http/Router.h"

namespace kalvo_server {

// What the counter's fast keyboard entry reads: the offer types with their alpha codes
// (ALPHACODELISTURL), one offer by match number and alpha code (EVENTLISTURL) and the selections of
// a pre-bet code (PREBETEVENTLISTURL). Only loading a pre-bet code writes: it notes the terminal, so
// that the bet placed from it records the code.
class TKeyEntryRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
