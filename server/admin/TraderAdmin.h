#pragma once

#include <string>

namespace kalvo_server {

class TAdminArgs;
struct TAdminContext;

// kalvo-admin trader add|list|change|retire: the people who use the admin pages, and the shops each is
// responsible for (none named: every shop). The admin pages themselves still list every shop's requests.
class TTraderAdmin {
public:
    static void Run(TAdminContext& context, const std::string& verb, TAdminArgs& args);
};

} // namespace kalvo_server
