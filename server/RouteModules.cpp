/*
 * Builds the server's route modules, one new instance per area of the server, and returns them in
 * the order they are pushed below. The caller takes ownership of every module.
 */
#include "RouteModules.h"

#include "accounts/AccountRoutes.h"
#include "web/AccountWeb.h"
#include "betting/BettingRoutes.h"
#include "coupon/CouponRoutes.h"
#include "betting/GeneratedBets.h"
#include "coupon/KeyEntryRoutes.h"
#include "betting/ParamRoutes.h"
#include "payouts/PayoutRoutes.h"
#include "web/PrebetPage.h"
#include "logon/SessionRoutes.h"
#include "shifts/ShiftRoutes.h"
#include "sms/SmsRoutes.h"
#include "params/TextRoutes.h"
#include "logon/TraderLogin.h"
#include "web/TerminalOverview.h"
#include "web/TraderPages.h"
#include "web/WebPages.h"

namespace kalvo_server {

// Each call creates fresh modules, so two calls give two separate sets rather than shared
// instances.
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
    modules.push_back(std::make_unique<TTerminalOverview>());
    modules.push_back(std::make_unique<TSmsRoutes>());
    modules.push_back(std::make_unique<TPayoutRoutes>());
    modules.push_back(std::make_unique<TGeneratedBetRoutes>());
    modules.push_back(std::make_unique<TAccountRoutes>());
    modules.push_back(std::make_unique<TAccountWeb>());
    modules.push_back(std::make_unique<TShiftRoutes>());
    return modules;
}

} // namespace kalvo_server
