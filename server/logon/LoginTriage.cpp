/*
 * Decides at the connection gate how a request is handled before it reaches a handler. Only a POST
 * to one of the password paths is marked for the slow lane, and when TLoginAttempt refuses it at
 * the gate, a ready answer is put into the verdict. Terminal scripts and web pages each get the
 * refusal in the form they read.
 */
#include "logon/LoginTriage.h"

#include "http/Html.h"
#include "logon/LoginAttempt.h"
#include "http/Reply.h"
#include "http/RequestContext.h"
#include "http/Router.h"

#include <httplib.h>

namespace kalvo_server {

namespace {
// A refusal goes out this late: a sender that posts again the moment it is refused would otherwise
// turn the refusals themselves into a flood that takes the cores from the terminals.
constexpr std::chrono::milliseconds RefusalDelay(500);
} // namespace

TLoginTriage::TLoginTriage(const TServerContext& server, std::set<std::string, std::less<>> passwordPaths,
                           THeaders headers)
    : FServer(server), FPasswordPaths(std::move(passwordPaths)), FHeaders(std::move(headers)) {}

TRequestGate::TVerdict TLoginTriage::Sort(std::string_view method, std::string_view path,
                                          const std::string& remote) const {
    TRequestGate::TVerdict verdict;
    // Routes match the decoded path: an escaped letter must not take a log-in past the triage.
    const std::string decoded = path.find('%') == std::string_view::npos
                                    ? std::string(path)
                                    : httplib::detail::decode_url(std::string(path), false);
    if (method != "POST" || !FPasswordPaths.contains(decoded))
        return verdict;
    // Every password post goes to the slow lane, whether or not it is refused below.
    verdict.SlowLane = true;
    const TLoginAttempt attempt = TLoginAttempt::AtTheGate(FServer, remote);
    if (attempt.Refusal() == TLoginAttempt::TRefusal::None)
        return verdict;
    // Posts under the script folder come from terminals, which read a TReply text, so they get an
    // error code: Busy becomes LogonBusy, and any other refusal becomes TooManyLogons.
    if (decoded.starts_with(TRouter::ScriptFolder))
        verdict.Answer = TerminalRefusal(attempt.Refusal() == TLoginAttempt::TRefusal::Busy
                                             ? ErrCode::LogonBusy
                                             : ErrCode::TooManyLogons,
                                         attempt.RefusalText());
    else
        verdict.Answer = PageRefusal(attempt.RetrySeconds(), attempt.RefusalText());
    return verdict;
}

TRequestGate::TQuickAnswer TLoginTriage::TerminalRefusal(int errCode, const std::string& text) const {
    TReply reply;
    reply.Refuse(errCode, text);
    // The status stays 200 OK because the refusal travels as the error code inside the reply text;
    // the shared headers are copied before Content-Type is added.
    TRequestGate::TQuickAnswer answer{"200 OK", FHeaders, reply.Text(), RefusalDelay};
    answer.Headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    return answer;
}

TRequestGate::TQuickAnswer TLoginTriage::PageRefusal(int retrySeconds, const std::string& text) const {
    // Browsers get a 429 page whose Retry-After header carries the attempt's wait in seconds; the
    // text is HTML-escaped, and no-store keeps the refusal out of caches.
    TRequestGate::TQuickAnswer answer{
        "429 Too Many Requests", FHeaders,
        THtml::Page("Please wait", "<div class=\"box\"><p>" + THtml::Escape(text) + "</p></div>"),
        RefusalDelay};
    answer.Headers.emplace_back("Content-Type", "text/html; charset=utf-8");
    answer.Headers.emplace_back("Retry-After", std::to_string(retrySeconds));
    answer.Headers.emplace_back("Cache-Control", "no-store");
    return answer;
}

} // namespace kalvo_server
