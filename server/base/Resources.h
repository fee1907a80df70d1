#pragma once

#include <string_view>
#include <vector>

namespace kalvo_server {

struct TResource {
    std::string_view Name; // path below server/, e.g. "schema/0001_initial.sql"
    std::string_view Text;
};

// The schema migrations, display text tables and the pages' stylesheet and script compiled into the server.
const std::vector<TResource>& EmbeddedResources();

// The text of one compiled-in file; empty when there is none of that name.
std::string_view Resource(std::string_view name);

} // namespace kalvo_server
