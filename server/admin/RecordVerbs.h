#pragma once

#include <cstdint>
#include <string>

namespace kalvo_server {

class TAdminArgs;
struct TAdminContext;

// What an administrator does to each kind of record (shops, counters, operators, traders), so every
// kind answers the same four words and refuses anything else the same way.
struct TRecordVerbs {
    using TVerb = void (*)(TAdminContext&, TAdminArgs&);
    TVerb Add;
    TVerb List;
    TVerb Change;
    TVerb Retire;

    // kind names the record in the usage error ("shop", "counter", ...).
    void Run(TAdminContext& context, const std::string& verb, TAdminArgs& args, const std::string& kind) const;
};

// The id of a numbered record of table (shops, terminals) that exists; with active, one not retired.
// numberNoun names the number in the error ("shop", "terminal"), noun the record ("shop", "counter").
std::int64_t FindNumberedRecord(TAdminContext& context, const std::string& id, const std::string& table,
                                const std::string& numberNoun, const std::string& noun, bool active);

} // namespace kalvo_server
