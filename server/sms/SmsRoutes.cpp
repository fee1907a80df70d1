#include "sms/SmsRoutes.h"

#include "http/Html.h"
#include "base/ServerConfig.h"
#include "sms/SmsGateway.h"
#include "sms/SmsReceipts.h"
#include "logon/TraderLogin.h"

#include <httplib.h>

namespace kalvo_server {

namespace {

constexpr int OutboxRows = 200;

std::string OutboxRow(const TSmsReceipts::TOutboxRow& r) {
    return "<tr><td>" + std::to_string(r.Id) + "</td><td>" + THtml::Escape(r.CreatedAt) + "</td><td>" +
           std::to_string(r.TerminalId) + "</td><td>" + std::to_string(r.BetId) + "</td><td>" +
           THtml::Escape(r.Mobile) + "</td><td>" + THtml::Escape(r.Message) + "</td><td>" +
           THtml::Escape(r.State) + "</td></tr>";
}

void ShowOutbox(TRequestContext& context, httplib::Response& res) {
    const auto rows = TSmsReceipts::Outbox(context.Db(), OutboxRows);
    std::string body = "<h1>Receipts sent by SMS</h1>";
    if (rows.empty()) {
        body += "<p>No receipt has been sent by SMS.</p>";
    } else {
        body += "<table><tr><th>Message</th><th>Asked (UTC)</th><th>Terminal</th><th>Bet</th>"
                "<th>Mobile</th><th>Text</th><th>State</th></tr>";
        for (const auto& r : rows)
            body += OutboxRow(r);
        body += "</table>";
    }
    body += "<p><a href=\"/web/" + std::string(TSmsRoutes::OutboxPage) + "\">Refresh</a></p>";
    ProtectTraderPage(res);
    res.set_content(THtml::Page("SMS receipts", body), "text/html; charset=utf-8");
}

} // namespace

void TSmsRoutes::Register(TRouter& router) {
    router.SessionScript("inttelcodes", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TSmsReceipts::CountryList(context.Db(), session, reply);
    });
    router.SessionScript("smsreceipt", [](TRequestContext& context, const TSession& session, TReply& reply) {
        const TSmsGateway gateway(context.Server().Config.SmsCommand);
        TSmsReceipts::Send(context.Db(), session, context.Form(), gateway, reply);
    });
    router.Page(OutboxPage, [](TRequestContext& context, httplib::Response& res) {
        if (!TraderOf(context))
            return AskTraderLogin(context, res);
        ShowOutbox(context, res);
    });
}

} // namespace kalvo_server
