#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kalvo_server {

// Who sent a request. Behind a balancer every connection comes from the balancer, so the log-in
// budgets, the session's address check and the counter's own pages would see one machine for all the
// counters. A balancer we are told to trust names the client in X-Forwarded-For; from any other peer
// that header is the sender's own claim and is ignored, or a counter could spend another's budget or
// take over its session by naming its address.
class TForwardedFor {
public:
    TForwardedFor() = default;
    // The peer addresses whose X-Forwarded-For is believed; every one a plain IPv4 or IPv6 address.
    explicit TForwardedFor(std::vector<std::string> trustedProxies);

    // False when text is no plain IPv4 or IPv6 address (what --trusted-proxy accepts).
    static bool IsAddress(std::string_view text);

    // The client's address: the peer's own, or for a trusted peer the last address its
    // X-Forwarded-For names (the one the balancer appended; what comes before it is the client's
    // own claim). head is the request line and header lines. A trusted peer that names no address
    // that can be read is taken for the client itself.
    std::string Client(const std::string& peer, std::string_view head) const;

private:
    std::vector<std::string> FTrusted;
};

} // namespace kalvo_server
