#pragma once

#include "logon/PasswordChecks.h"

#include <optional>
#include <string>

namespace httplib {
struct Response;
}

namespace kalvo_server {

class TAddressBudget;
class TRequestContext;
struct TServerContext;

// What every log-in (terminal, trader, client) goes through before a password is hashed: one try from
// the address's budget, then a place among the password checks. Refused, it costs nothing more.
class TLoginAttempt {
public:
    enum class TRefusal { None, TooMany, Busy };

    explicit TLoginAttempt(TRequestContext& context);
    // What a try from address meets before anything is read of it: a refusal, or None when it must go
    // on to its handler. A try refused because every check is taken costs a try, as in the handler.
    static TLoginAttempt AtTheGate(const TServerContext& server, const std::string& address);

    TRefusal Refusal() const { return FRefusal; }
    int RetrySeconds() const { return FRetrySeconds; }
    // For the person at the other end: what happened and when to try again.
    std::string RefusalText() const;
    // A web page's refusal: 429 with Retry-After; the page itself is the caller's.
    void AnswerTooMany(httplib::Response& res) const;
    // The place among the checks; only when not refused.
    TPasswordChecks::TSlot& Checks() { return *FSlot; }

private:
    TLoginAttempt() = default;
    void Refuse(TRefusal refusal, TAddressBudget& budget, const std::string& address);

    TRefusal FRefusal = TRefusal::None;
    int FRetrySeconds = 0;
    std::optional<TPasswordChecks::TSlot> FSlot;
};

} // namespace kalvo_server
