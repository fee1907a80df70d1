#pragma once

#include "RequestContext.h"

#include <optional>
#include <string>

namespace httplib {
struct Response;
}

namespace kalvo_server {

// The traders' login for every admin page: HTTP basic authentication against the traders table.
// The trader's name, or nothing when the request carries no valid credentials.
std::optional<std::string> TraderOf(TRequestContext& context);
// Our admin pages are never cached, and never shown inside another site's frame, where a trader could
// be tricked into pressing a button.
void ProtectTraderPage(httplib::Response& res);
// Answers 401, so the browser asks for the trader's name and password.
void AskTraderLogin(httplib::Response& res);

} // namespace kalvo_server
