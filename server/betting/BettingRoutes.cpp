/*
 * Binds the betting scripts to the router: "place" passes the request form, the pool's commits and
 * the server texts to TBetBook::Place, and "zrtauth" passes the form and the configured
 * auto-authorisation seconds to TAuthorisations::Poll; both fill the reply.
 */
#include "betting/BettingRoutes.h"

#include "betting/Authorisations.h"
#include "betting/BetBook.h"
#include "base/ServerConfig.h"

#include <httplib.h>

namespace kalvo_server {

void TBettingRoutes::Register(TRouter& router) {
    router.SessionScript("place", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TBetBook::Place(context.Db(), context.Server().Pool.Commits(), context.Server().Texts, session,
                        context.Form(), reply);
    });
    router.SessionScript("zrtauth", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TAuthorisations::Poll(context.Db(), context.Server().Texts, session, context.Form(),
                              context.Server().Config.AutoAuthoriseSeconds, reply);
    });
}

} // namespace kalvo_server
