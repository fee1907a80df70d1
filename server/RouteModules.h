#pragma once

#include "http/Router.h"

#include <memory>
#include <vector>

namespace kalvo_server {

// Every area of the server; a new area adds its module here.
std::vector<std::unique_ptr<TRouteModule>> CreateRouteModules();

} // namespace kalvo_server
