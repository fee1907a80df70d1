#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kalvo_server {

struct TAdminContext;

// kalvo-admin without its process: runs one command (the words after --db and --by) and says on err
// why it refused. Returns the exit status (TAdminExit).
class TAdminTool {
public:
    static int Run(TAdminContext& context, const std::vector<std::string>& words, std::ostream& err);
    static const char* const Usage;
};

} // namespace kalvo_server
