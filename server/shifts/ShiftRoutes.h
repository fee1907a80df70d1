#pragma once

#include "http/Router.h"

namespace kalvo_server {

// The counter's shift and drawer (SHIFTSTATE, SHIFTOPEN, CASHMOVE, SHIFTCLOSE), its receipt desk
// (BETCHECK, BETCANCEL, REPRINT) and the traders' page of shifts per shop and day.
class TShiftRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;

    static constexpr const char* ShiftsPage = "admin/shifts";
};

} // namespace kalvo_server
