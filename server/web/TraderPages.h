#pragma once

#include "http/Router.h"

namespace kalvo_server {

// The traders' pages on which stakes waiting for authorisation are decided. Opening the list only
// reads; every change is a POST of the page's own form, which carries the trader's anti-forgery token.
class TTraderPages : public TRouteModule {
public:
    void Register(TRouter& router) override;

    static constexpr const char* ListPage = "admin/authorisations";
    static constexpr const char* DecidePage = "admin/authorisations/decide";
};

} // namespace kalvo_server
