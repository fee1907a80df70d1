#pragma once

#include "http/Router.h"

namespace kalvo_server {

// The country list (INTTELCODES), receipts by SMS (SMSRECEIPT) and the traders' view of the messages
// sent.
class TSmsRoutes : public TRouteModule {
public:
    void Register(TRouter& router) override;

    static constexpr const char* OutboxPage = "admin/sms";
};

} // namespace kalvo_server
