#pragma once

#include "http/Router.h"

namespace kalvo_server {

// The feature switches a counter has, FEATUREID[1] to FEATUREID[TerminalFeatureCount]: every counter
// keeps a row for each, so none is left to what a terminal assumes of a switch it is not sent.
constexpr int TerminalFeatureCount = 17;

// TERMPARAMS: the terminal's features, stake limits and typed printer parameters.
class TParamRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;
};

} // namespace kalvo_server
