#pragma once

#include "http/Router.h"

namespace kalvo_server {

// The pages of the terminal's browser view (main page, coupon page, ledger) and the version source.
class TWebPages : public TRouteModule {
public:
    void Register(TRouter& router) override;
    static constexpr int LedgerRows = 50;
};

} // namespace kalvo_server
