#pragma once

#include "http/FormData.h"
#include "http/Reply.h"
#include "http/Sessions.h"

namespace kalvo_server {

class TDatabase;

// What the counter does with a receipt the customer brings or the printer ate: checking the bet as it
// stands, cancelling it, and printing it again as a marked duplicate. A counter sees only the bets of
// its own shop; a receipt is the bet's number at its counter, or "counter.number".
class TBetDesk {
public:
    static void Check(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
    // Allowed only on the counter that took the bet, in the same shift, within the shop's time after
    // placing and while every event is open; a refusal names the rule that stopped it.
    static void Cancel(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
    // The copy carries the bet's own number and barcode; every reprint is counted.
    static void Reprint(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
};

} // namespace kalvo_server
