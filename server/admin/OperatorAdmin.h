#pragma once

#include <string>

namespace kalvo_server {

class TAdminArgs;
struct TAdminContext;

// kalvo-admin operator add|list|change|retire: the people who log the counters on. An operator may work
// at several counters (--counter once for each, or --counters 3,4); the first is the home counter, the
// one a logon whose address names no counter gives the terminal as its identity.
class TOperatorAdmin {
public:
    static void Run(TAdminContext& context, const std::string& verb, TAdminArgs& args);
};

} // namespace kalvo_server
