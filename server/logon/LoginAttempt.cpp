/*
 * Decides whether a log-in may go on to hash a password. The constructor spends one try from the
 * address's budget and then asks the password checks for a place. AtTheGate judges the same thing
 * without taking a place. A refusal records its kind and its retry seconds, which RefusalText and
 * AnswerTooMany turn into words or a 429.
 */
#include "logon/LoginAttempt.h"

#include "http/AddressBudget.h"
#include "logon/PasswordChecks.h"
#include "http/RequestContext.h"

#include <httplib.h>

namespace kalvo_server {

namespace {
// A check takes a third of a second: a place is free again within moments.
constexpr int BusyRetrySeconds = 2;
} // namespace

TLoginAttempt::TLoginAttempt(TRequestContext& context) {
    TAddressBudget& budget = context.Server().LoginBudget;
    const std::string& address = context.RemoteAddress();
    // The budget is spent first, so a try later refused as busy still costs a try.
    if (!budget.Spend(address)) {
        Refuse(TRefusal::TooMany, budget, address);
        return;
    }
    FSlot = context.Server().Passwords.Admit();
    if (!FSlot)
        Refuse(TRefusal::Busy, budget, address);
}

TLoginAttempt TLoginAttempt::AtTheGate(const TServerContext& server, const std::string& address) {
    TLoginAttempt attempt;
    TAddressBudget& budget = server.LoginBudget;
    // Only a full set of checks spends a try here; otherwise the budget is just read.
    if (server.Passwords.InFlight() >= server.Passwords.Capacity())
        attempt.Refuse(budget.Spend(address) ? TRefusal::Busy : TRefusal::TooMany, budget, address);
    else if (budget.Exhausted(address))
        attempt.Refuse(TRefusal::TooMany, budget, address);
    return attempt;
}

void TLoginAttempt::Refuse(TRefusal refusal, TAddressBudget& budget, const std::string& address) {
    FRefusal = refusal;
    // Busy always says two seconds; TooMany asks the budget.
    FRetrySeconds = refusal == TRefusal::Busy ? BusyRetrySeconds : budget.SecondsUntilNext(address);
}

std::string TLoginAttempt::RefusalText() const {
    if (FRefusal == TRefusal::Busy)
        return "The server is busy checking other log-ins. Please try again in a moment.";
    // The minutes round up: 61 seconds becomes 2 minutes, and anything up to 60 seconds reads "a
    // minute".
    const int minutes = (FRetrySeconds + 59) / 60;
    return "Too many log-in attempts from this address. Please try again in " +
           (minutes <= 1 ? std::string("a minute") : std::to_string(minutes) + " minutes") + ".";
}

void TLoginAttempt::AnswerTooMany(httplib::Response& res) const {
    res.status = 429;
    // Only the status and the header are set; no body is written here.
    res.set_header("Retry-After", std::to_string(FRetrySeconds));
}

} // namespace kalvo_server
