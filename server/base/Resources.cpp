/*
 * Finds a compiled-in file by exact name with a linear scan.
 */
#include "base/Resources.h"

namespace kalvo_server {

std::string_view Resource(std::string_view name) {
    for (const TResource& r : EmbeddedResources())
        if (r.Name == name)
            return r.Text;
    return {};
}

} // namespace kalvo_server
