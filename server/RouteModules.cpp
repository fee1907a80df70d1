#include "RouteModules.h"

#include "AccountRoutes.h"
#include "AccountWeb.h"
#include "BettingRoutes.h"
#include "CouponRoutes.h"
#include "GeneratedBets.h"
#include "KeyEntryRoutes.h"
#include "ParamRoutes.h"
#include "PayoutRoutes.h"
#include "PrebetPage.h"
#include "SessionRoutes.h"
#include "SmsRoutes.h"
#include "TextRoutes.h"
#include "TraderLogin.h"
#include "TraderPages.h"
#include "WebPages.h"

namespace kalvo_server {

std::vector<std::unique_ptr<TRouteModule>> CreateRouteModules() {
    std::vector<std::unique_ptr<TRouteModule>> modules;
    modules.push_back(std::make_unique<TSessionRoutes>());
    modules.push_back(std::make_unique<TTextRoutes>());
    modules.push_back(std::make_unique<TParamRoutes>());
    modules.push_back(std::make_unique<TWebPages>());
    modules.push_back(std::make_unique<TBettingRoutes>());
    modules.push_back(std::make_unique<TCouponRoutes>());
    modules.push_back(std::make_unique<TKeyEntryRoutes>());
    modules.push_back(std::make_unique<TPrebetPage>());
    modules.push_back(std::make_unique<TTraderLogin>());
    modules.push_back(std::make_unique<TTraderPages>());
    modules.push_back(std::make_unique<TSmsRoutes>());
    modules.push_back(std::make_unique<TPayoutRoutes>());
    modules.push_back(std::make_unique<TGeneratedBetRoutes>());
    modules.push_back(std::make_unique<TAccountRoutes>());
    modules.push_back(std::make_unique<TAccountWeb>());
    return modules;
}

} // namespace kalvo_server
