/*
 * Works out a request's client address. A peer that is not in the trusted list is itself the
 * client. For a trusted peer, the last comma-separated entry of the last X-Forwarded-For line is
 * read instead. Configured proxies and that entry are both rewritten by Canonical into the text
 * inet_ntop produces, and the peer string is compared with the stored proxies exactly.
 */
#include "http/ForwardedFor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

#include <algorithm>

namespace kalvo_server {

namespace {

constexpr std::string_view HeaderName = "X-Forwarded-For:";

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of the last X-Forwarded-For line of the head; empty when there is none.
std::string_view LastHeaderValue(std::string_view head) {
    std::string_view found;
    // Each line is taken from just after a CR LF, so the request line is never read as a header;
    // the header name matches regardless of case.
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
        const std::size_t start = at + 2;
        const std::size_t end = head.find("\r\n", start);
        // On the last line end is npos, and substr then takes the rest of the head.
        const std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
        if (line.size() >= HeaderName.size() &&
            strncasecmp(line.data(), HeaderName.data(), HeaderName.size()) == 0)
            found = line.substr(HeaderName.size());
        at = end;
    }
    return found;
}

// The text of an address in the form the socket gives it, so the same client is one key whichever way
// the balancer wrote it.
std::string Canonical(std::string_view text) {
    const std::string address(text);
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1)
        return inet_ntop(AF_INET6, &v6, out, sizeof out);
    // Text that inet_pton cannot read, such as a host name or an address with a port, gives empty
    // text.
    return {};
}

} // namespace

TForwardedFor::TForwardedFor(std::vector<std::string> trustedProxies) {
    // Proxy entries that are not plain addresses are dropped without notice.
    for (const std::string& proxy : trustedProxies)
        if (std::string address = Canonical(proxy); !address.empty())
            FTrusted.push_back(std::move(address));
}

bool TForwardedFor::IsAddress(std::string_view text) {
    return !Canonical(text).empty();
}

std::string TForwardedFor::Client(const std::string& peer, std::string_view head) const {
    if (std::find(FTrusted.begin(), FTrusted.end(), peer) == FTrusted.end())
        return peer;
    const std::string_view value = LastHeaderValue(head);
    const std::size_t comma = value.rfind(',');
    const std::string client =
        Canonical(Trimmed(comma == std::string_view::npos ? value : value.substr(comma + 1)));
    return client.empty() ? peer : client;
}

} // namespace kalvo_server
