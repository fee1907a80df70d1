#pragma once

#include "http/Router.h"

namespace kalvo_server {

// The traders' view of every counter of their shops: who is logged on where since when, what each
// counter last asked, with which program version, and the last refusal or fault it was answered
// with, so a chain sees at a glance which counters are down. Reading it changes nothing but writing
// this process's noted activity first.
class TTerminalOverview : public TRouteModule {
public:
    void Register(TRouter& router) override;

    static constexpr const char* Page = "admin/terminals";
};

} // namespace kalvo_server
