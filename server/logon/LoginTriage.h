#pragma once

#include "http/RequestGate.h"

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvo_server {

struct TServerContext;

// Sorts requests at the connection gate, before a worker is taken. A post that checks a password goes
// to the slow lane, so it can never hold the workers a logged-on terminal needs; and one that would only
// be refused (its address has spent its tries, or every password check is taken) is answered right
// there, so a flood of them costs neither a worker nor a place in a queue.
class TLoginTriage {
public:
    using THeaders = std::vector<std::pair<std::string, std::string>>;

    // passwordPaths: the POST paths that check a password; headers: what every answer carries.
    TLoginTriage(const TServerContext& server, std::set<std::string, std::less<>> passwordPaths,
                 THeaders headers);

    TRequestGate::TVerdict Sort(std::string_view method, std::string_view path, const std::string& remote) const;

private:
    TRequestGate::TQuickAnswer TerminalRefusal(int errCode, const std::string& text) const;
    TRequestGate::TQuickAnswer PageRefusal(int retrySeconds, const std::string& text) const;

    const TServerContext& FServer;
    std::set<std::string, std::less<>> FPasswordPaths;
    THeaders FHeaders;
};

} // namespace kalvo_server
