#include "http/RequestContext.h"

#include "base/ServerConfig.h"

#include <httplib.h>

#include <algorithm>

namespace kalvo_server {

namespace {

std::string_view QueryOf(const std::string& target) {
    const size_t q = target.find('?');
    return q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1);
}

bool IsFormBody(const httplib::Request& request) {
    if (request.body.empty())
        return false;
    const std::string type = request.get_header_value("Content-Type");
    // A body without a type is read as a form too: that is what every terminal sends.
    return type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

} // namespace

TRequestContext::TRequestContext(const httplib::Request& request, const TServerContext& server)
    : FRequest(request), FServer(server),
      FForm(QueryOf(request.target),
            IsFormBody(request) ? std::string_view(request.body) : std::string_view()) {}

TDatabase& TRequestContext::Db() {
    if (!FLease)
        FLease.emplace(FServer.Pool.Acquire());
    return **FLease;
}

const std::string& TRequestContext::RemoteAddress() const {
    return FRequest.remote_addr;
}

const std::string& TRequestContext::Path() const {
    return FRequest.path;
}

const std::string& TRequestContext::Method() const {
    return FRequest.method;
}

std::string TRequestContext::Header(const std::string& name) const {
    return FRequest.get_header_value(name);
}

std::string TRequestContext::Cookie(const std::string& name) const {
    const std::string header = Header("Cookie");
    const std::string prefix = name + "=";
    std::size_t at = 0;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ';'))
            ++at;
        const std::size_t end = std::min(header.find(';', at), header.size());
        if (header.compare(at, prefix.size(), prefix) == 0)
            return header.substr(at + prefix.size(), end - at - prefix.size());
        at = end;
    }
    return {};
}

bool TRequestContext::SecureSite() const {
    return FServer.BaseUrl.rfind("https://", 0) == 0;
}

const std::optional<TSession>& TRequestContext::Session() {
    if (FSessionChecked)
        return FSession;
    FSessionChecked = true;
    // Session numbers travel in the body only, never in an address that proxies and logs keep.
    if (TFormData(QueryOf(FRequest.target), {}).Has("sessionid"))
        return FSession;
    // An address that has named too many sessions that are not live is guessing: it is refused
    // without a look, so a right guess gets no answer that differs from a wrong one.
    TAddressBudget& guesses = FServer.SessionGuesses;
    const std::string& remote = RemoteAddress();
    if (guesses.Exhausted(remote))
        return FSession;
    FSession = TSessions::Cached(FServer.LiveSessions, FForm, remote);
    if (FSession)
        return FSession;
    FSession = TSessions::Check(Db(), FServer.LiveSessions, FForm, remote, FServer.Config.SessionIdleMinutes);
    if (!FSession && TSessions::Named(FForm))
        guesses.Spend(remote);
    return FSession;
}

std::optional<std::int64_t> TRequestContext::Terminal() const {
    if (FTerminal)
        return FTerminal;
    if (FSession)
        return FSession->TerminalId;
    return std::nullopt;
}

} // namespace kalvo_server
