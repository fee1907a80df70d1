#pragma once

#include "PasswordChecks.h"

#include <optional>
#include <string>

namespace httplib {
struct Response;
}

namespace kalvo_server {

class TRequestContext;

// What every log-in (terminal, trader, client) goes through before a password is hashed: one try from
// the address's budget, then a place among the password checks. Refused, it costs nothing more.
class TLoginAttempt {
public:
    enum class TRefusal { None, TooMany, Busy };

    explicit TLoginAttempt(TRequestContext& context);

    TRefusal Refusal() const { return FRefusal; }
    // For the person at the other end: what happened and when to try again.
    std::string RefusalText() const;
    // A web page's refusal: 429 with Retry-After; the page itself is the caller's.
    void AnswerTooMany(httplib::Response& res) const;
    // The place among the checks; only when not refused.
    TPasswordChecks::TSlot& Checks() { return *FSlot; }

private:
    TRefusal FRefusal = TRefusal::None;
    int FRetrySeconds = 0;
    std::optional<TPasswordChecks::TSlot> FSlot;
};

} // namespace kalvo_server
