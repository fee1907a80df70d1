/*
 * Registers the login script, marking its path as one that checks a password, and the logout
 * script, which ends the caller's own session.
 */
#include "logon/SessionRoutes.h"

#include "logon/Logon.h"
#include "storage/Transaction.h"

namespace kalvo_server {

void TSessionRoutes::Register(TRouter& router) {
    router.Script("login", &TLogon::Handle);
    router.ChecksPassword(std::string(TRouter::ScriptFolder) + "login");

    router.SessionScript("logout", [](TRequestContext& context, const TSession& session, TReply& reply) {
        const auto named = context.Form().Int("logoutlogid");
        // logoutlogid must be present and equal the session's LoginId; otherwise nothing is ended.
        if (!named || *named != session.LoginId) {
            reply.Refuse(ErrCode::BadRequest, "logoutlogid does not name this session.");
            return;
        }
        TDatabase& db = context.Db();
        db.InTransaction([&] { TSessions::End(db, context.Server().LiveSessions, session.LoginId, "logout"); });
    });
}

} // namespace kalvo_server
