#pragma once

#include "http/FormData.h"
#include "http/Reply.h"
#include "http/Sessions.h"

namespace kalvo_server {

class TDatabase;

// A counter's shift: opening it with the float counted into the drawer, the operator's own cash in
// and cash out, and closing it against the cash counted out, with the shift report as the reply.
// Every request that writes carries an RND; the same request sent again gets its first answer.
class TShiftBook {
public:
    static void State(TDatabase& db, const TSession& session, TReply& reply);
    static void Open(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
    static void MoveCash(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
    static void Close(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply);
};

} // namespace kalvo_server
