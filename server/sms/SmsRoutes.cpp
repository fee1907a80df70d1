/*
 * Registers the terminal scripts inttelcodes and smsreceipt and the traders' outbox page. Both
 * scripts pass the request's database, session and reply on to TSmsReceipts. For smsreceipt, a
 * gateway is built from the configured command on each request. The page asks for a trader login
 * first. It then reads the newest outbox rows, keeps only those the trader filter matches, and
 * renders them as an HTML table with counts.
 */
#include "sms/SmsRoutes.h"

#include "base/ServerConfig.h"
#include "http/Html.h"
#include "logon/TraderLogin.h"
#include "logon/TraderPage.h"
#include "logon/TraderTokens.h"
#include "sms/SmsGateway.h"
#include "sms/SmsReceipts.h"
#include "storage/Database.h"

#include <httplib.h>

namespace kalvo_server {

namespace {

constexpr int OutboxRows = 200;
const std::string OutboxAddress = std::string(TRouter::WebFolder) + TSmsRoutes::OutboxPage;

// Every text column from the database is escaped; numbers are converted directly.
std::string OutboxRow(const TSmsReceipts::TOutboxRow& r, std::int64_t shopId, const TTraderFilter& filter) {
    return "<tr><td>" + std::to_string(r.Id) + "</td><td>" +
           THtml::ShopTime(r.CreatedAt, filter.ZoneOf(shopId), "en") + "</td><td>" +
           THtml::Escape(filter.ShopName(shopId)) + "</td><td>" + std::to_string(r.TerminalId) + "</td><td>" +
           std::to_string(r.BetId) + "</td><td>" + THtml::Escape(r.Mobile) + "</td><td>" +
           THtml::Escape(r.Message) + "</td><td>" + THtml::Escape(r.State) + "</td></tr>";
}

// Newest first (as the outbox reads), narrowed to the trader's shop and day.
void ShowOutbox(TRequestContext& context, httplib::Response& res, const std::string& trader) {
    TDatabase& db = context.Db();
    const TTraderFilter filter(context, trader);
    std::string rows;
    std::size_t shown = 0;
    std::size_t queued = 0;
    // The row limit applies before Matches, so fewer than OutboxRows may be shown even when more
    // matching messages exist.
    for (const auto& r : TSmsReceipts::Outbox(db, OutboxRows, filter.Shops())) {
        if (!filter.Matches(r.ShopId, r.CreatedAt))
            continue;
        rows += OutboxRow(r, r.ShopId, filter);
        ++shown;
        // Counts only shown rows whose state is exactly "queued".
        queued += r.State == "queued";
    }
    std::string body = filter.Form(OutboxAddress) +
                       TTraderPage::Count(queued, "waiting to be handed to the gateway") +
                       TTraderPage::Count(shown, "shown");
    if (rows.empty())
        body += "<p>No receipt has been sent by SMS.</p>";
    else
        body += THtml::TableBox(
            "Receipts sent by SMS",
            "<table>" +
                THtml::HeaderRow({"Message", "Asked", "Shop", "Terminal", "Bet", "Mobile", "Text", "State"}) +
                rows + "</table>");
    TTraderPage::Show(res, TTraderTokens::For(db, trader),
                      TTraderPage::TContent("Receipts sent by SMS", OutboxAddress, body));
}

} // namespace

void TSmsRoutes::Register(TRouter& router) {
    router.SessionScript("inttelcodes", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TSmsReceipts::CountryList(context.Db(), session, reply);
    });
    router.SessionScript("smsreceipt", [](TRequestContext& context, const TSession& session, TReply& reply) {
        // Uses the default time limit; an empty command leaves the gateway unconfigured, and Send
        // then only records the message.
        const TSmsGateway gateway(context.Server().Config.SmsCommand);
        TSmsReceipts::Send(context.Db(), session, context.Form(), gateway, reply);
    });
    router.Page(OutboxPage, [](TRequestContext& context, httplib::Response& res) {
        const auto trader = TraderOf(context);
        // Without a trader the login form is shown instead of the outbox.
        if (!trader)
            return AskTraderLogin(context, res);
        ShowOutbox(context, res, *trader);
    });
}

} // namespace kalvo_server
