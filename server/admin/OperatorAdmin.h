#pragma once

#include <string>

namespace kalvo_server {

class TAdminArgs;
struct TAdminContext;

// kalvo-admin operator add|list|change|retire: the people who log the counters on. An operator works at
// one counter (the logon gives the terminal its identity from the operator), so --counter names one.
class TOperatorAdmin {
public:
    static void Run(TAdminContext& context, const std::string& verb, TAdminArgs& args);
};

} // namespace kalvo_server
