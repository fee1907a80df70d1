#include "accounts/AccountRoutes.h"

#include "betting/BetBook.h"
#include "base/Clock.h"

#include "accounts/AccountPayouts.h"
#include "accounts/AccountReport.h"
#include "accounts/ClientAccounts.h"
#include "storage/Database.h"
#include "http/Html.h"
#include "logon/PageTokens.h"
#include "accounts/PayoutAdministration.h"
#include "base/ServerConfig.h"
#include "sms/SmsGateway.h"
#include "logon/TraderLogin.h"
#include "logon/TraderTokens.h"

#include <httplib.h>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";

// The page's address carries a token signed for one session and terminal (TPageTokens); data1 and
// data2, which the terminal appends, must name that very session. It lists that shop's payouts alone.
std::optional<TSession> SessionOfPage(TRequestContext& context) {
    const auto session =
        TPageTokens::OfRequest(context, std::string(TRouter::ScriptFolder) + "browse_payoutac/");
    if (!session || context.Form().Int("data1") != session->TerminalId ||
        context.Form().Int("data2") != session->LoginId)
        return std::nullopt;
    return session;
}

// A stored UTC time as the shop's counter reads it: day, month and time of day in the shop's zone.
std::string ShopTime(const std::string& stored, const std::string& zone) {
    const auto time = TClock::Parse(stored);
    if (!time)
        return stored;
    const std::string local = TClock::FormatIn(*time, zone); // "yyyy-mm-dd hh:mm:ss"
    return local.substr(8, 2) + "." + local.substr(5, 2) + ". " + local.substr(11, 5);
}

std::string PayoutRow(const TShopPayoutRow& r, const std::string& zone) {
    return "<tr><td>" + THtml::Escape(r.MaskedCode) + "</td><td>" + THtml::Escape(r.State) +
           "</td><td class=\"num\">" + THtml::Money(r.AmountCents) + "</td><td class=\"num\">" +
           THtml::Money(r.NetCents) + "</td><td>" + THtml::Escape(ShopTime(r.CreatedAt, zone)) + "</td><td>" +
           (r.PaidAt.empty() ? std::string() : THtml::Escape(ShopTime(r.PaidAt, zone))) + "</td><td>" +
           (r.PaidTerminal > 0 ? std::to_string(r.PaidTerminal) : std::string()) + "</td></tr>";
}

void PayoutPage(TRequestContext& context, httplib::Response& res) {
    ProtectTraderPage(res);
    const auto session = SessionOfPage(context);
    if (!session) {
        res.status = 403;
        res.set_content(THtml::Page("Client payouts", "<div class=\"box\"><p>The payouts are shown only at a "
                                                      "counter that is logged on.</p></div>"),
                        HtmlType);
        return;
    }
    const auto rows =
        TAccountPayouts::ShopRows(context.Db(), session->ShopId, TAccountRoutes::PayoutPageRows);
    std::string body;
    if (rows.empty()) {
        body = "<p>No client of this shop has asked for a payout yet.</p>";
    } else {
        // The page sits in a narrow pane of the payout dialog: short shop times, nothing wrapped.
        const std::string zone = TBetBook::ShopTimeZone(context.Db(), session->TerminalId);
        body = "<table class=\"compact\"><tr><th>Code</th><th>State</th><th>Amount</th><th>Paid out</th>"
               "<th>Asked</th><th>Paid</th><th>Counter</th></tr>";
        for (const auto& r : rows)
            body += PayoutRow(r, zone);
        body += "</table>";
    }
    res.set_content(THtml::Page("Client payouts", body), HtmlType);
}

std::string Cell(const std::string& text) {
    return "<td>" + THtml::Escape(text) + "</td>";
}

const std::string PayoutActionPath = std::string(TAccountRoutes::AdminPage) + "/payout";

// The decisions a request in this state can take, each a button of one form.
std::string ActionButtons(const std::string& state) {
    std::string buttons;
    if (state == "forced")
        buttons += "<button name=\"action\" value=\"pay\">Confirm the payout</button> ";
    if (state == "locked")
        buttons += "<button name=\"action\" value=\"unlock\">Unlock</button> ";
    return buttons + "<button name=\"action\" value=\"cancel\">Cancel: amount back to the balance</button>";
}

std::string WaitingRow(const TWaitingPayout& p, const std::string& token) {
    const std::string paid =
        p.PaidTerminal > 0 ? p.PaidAt + " at terminal " + std::to_string(p.PaidTerminal) : std::string();
    return "<tr>" + Cell(std::to_string(p.Id)) + Cell(p.Account) + Cell(std::to_string(p.ShopId)) +
           Cell(p.State) + "<td class=\"num\">" + THtml::Money(p.AmountCents) + "</td><td class=\"num\">" +
           THtml::Money(p.NetCents) + "</td>" + Cell(p.CreatedAt) + Cell(paid) + Cell(p.ForcedReason) +
           "<td><form method=\"post\" action=\"/web/" + PayoutActionPath +
           "\"><input type=\"hidden\" name=\"token\" value=\"" + token +
           "\"><input type=\"hidden\" name=\"id\" value=\"" + std::to_string(p.Id) + "\">" +
           ActionButtons(p.State) + "</form></td></tr>";
}

std::string PayoutRequestsSection(TDatabase& db, const std::string& token) {
    std::string body =
        "<input type=\"hidden\" name=\"token\" value=\"" + token +
        "\"><h2>Payout requests</h2><p>A forced payout was handed over at the counter without the receipt "
        "code: confirm it, or cancel it to give the client the amount back (the counter's cash stays paid "
        "out). A locked request can be unlocked for the counter to try the receipt code again.</p>";
    const auto waiting = TPayoutAdministration::Waiting(db, TAccountRoutes::AdminRows);
    if (waiting.empty()) {
        body += "<p>No payout request is waiting.</p>";
    } else {
        body += "<table><tr><th>Request</th><th>Account</th><th>Shop</th><th>State</th><th>Amount</th>"
                "<th>Paid out</th><th>Asked (UTC)</th><th>Paid (UTC)</th><th>Reason</th><th>Decision</th>"
                "</tr>";
        for (const auto& p : waiting)
            body += WaitingRow(p, token);
        body += "</table>";
    }
    const auto actions = TPayoutAdministration::RecentActions(db, TAccountRoutes::AdminRows);
    if (actions.empty())
        return body;
    body += "<h2>Decisions</h2><table><tr><th>When (UTC)</th><th>Trader</th><th>Decision</th>"
            "<th>Request</th><th>It was</th></tr>";
    for (const auto& a : actions)
        body += "<tr>" + Cell(a.At) + Cell(a.Trader) + Cell(a.Action) + Cell(std::to_string(a.RequestId)) +
                Cell(a.StateBefore) + "</tr>";
    return body + "</table>";
}

void AdminPage(TRequestContext& context, httplib::Response& res, const std::string& trader, int status,
               const std::string& notice) {
    ProtectTraderPage(res);
    res.status = status;
    TDatabase& db = context.Db();
    std::string body;
    if (!notice.empty())
        body += "<p class=\"notice\">" + THtml::Escape(notice) + "</p>";
    body += PayoutRequestsSection(db, TTraderTokens::For(db, trader));
    body += "<h2>Forced payouts</h2><table><tr><th>Asked (UTC)</th><th>Request</th><th>Terminal</th>"
            "<th>Message</th></tr>";
    TStatement& n =
        db.Query("SELECT created_at, payout_request_id, terminal_id, message FROM admin_notifications"
                 " ORDER BY id DESC LIMIT 200");
    while (n.Step())
        body += "<tr>" + Cell(n.Text(0)) + Cell(std::to_string(n.Int(1))) + Cell(std::to_string(n.Int(2))) +
                Cell(n.Text(3)) + "</tr>";
    // A message carries a first password or a payout's receipt code: it is for the client alone, so the
    // page lists who gets what when, never the text.
    body += "</table><h2>Messages to clients</h2><table><tr><th>Queued (UTC)</th><th>Account</th><th>To</th>"
            "<th>Channel</th><th>State</th></tr>";
    TStatement& m = db.Query("SELECT created_at, account_id, address, channel, state FROM client_messages"
                             " ORDER BY id DESC LIMIT 200");
    while (m.Step())
        body += "<tr>" + Cell(m.Text(0)) + Cell(std::to_string(m.Int(1))) + Cell(m.Text(2)) +
                Cell(m.Text(3)) + Cell(m.Text(4)) + "</tr>";
    body += "</table>";
    res.set_content(THtml::Page("Client accounts", body), HtmlType);
}

void ShowAdminPage(TRequestContext& context, httplib::Response& res) {
    ProtectTraderPage(res);
    const auto trader = TraderOf(context);
    if (!trader)
        return AskTraderLogin(context, res);
    AdminPage(context, res, *trader, 200, {});
}

std::pair<int, std::string> Decide(TRequestContext& context, const std::string& trader) {
    const auto id = context.Form().Int("id");
    if (!id)
        return {400, "No payout request was named."};
    using TOutcome = TPayoutAdministration::TOutcome;
    switch (TPayoutAdministration::Act(context.Db(), trader, *id, context.Form().Value("action"))) {
    case TOutcome::Done:
        return {200, "Request " + std::to_string(*id) + ": done."};
    case TOutcome::UnknownRequest:
        return {404, "No payout request has this number."};
    case TOutcome::WrongState:
        return {409, "Request " + std::to_string(*id) + " cannot take this decision in its present state."};
    case TOutcome::UnknownAction:
        break;
    }
    return {400, "Unknown decision."};
}

void PostDecision(TRequestContext& context, httplib::Response& res) {
    ProtectTraderPage(res);
    const auto trader = TraderOf(context);
    if (!trader)
        return AskTraderLogin(context, res);
    if (!TTraderTokens::Matches(context.Db(), *trader, context.Form().Value("token")))
        return AdminPage(context, res, *trader, 403, "This form is out of date; nothing was changed.");
    const auto [status, notice] = Decide(context, *trader);
    AdminPage(context, res, *trader, status, notice);
}

} // namespace

void TAccountRoutes::Register(TRouter& router) {
    router.SessionScript("openac", [](TRequestContext& context, const TSession& session, TReply& reply) {
        const TSmsGateway gateway(context.Server().Config.SmsCommand);
        TClientAccounts::Open(context.Db(), session, context.Form(),
                              context.Server().Config.AccountHashIterations, gateway, reply);
    });
    router.SessionScript("placedeposit",
                         [](TRequestContext& context, const TSession& session, TReply& reply) {
                             TClientAccounts::Deposit(context.Db(), session, context.Form(), reply);
                         });
    router.SessionScript("payoutparams", [](TRequestContext&, const TSession&, TReply& reply) {
        TAccountPayouts::Params(reply);
    });
    router.SessionScript("requestpayout",
                         [](TRequestContext& context, const TSession& session, TReply& reply) {
                             TAccountPayouts::Lookup(context.Db(), session, context.Form(), reply);
                         });
    router.SessionScript("effectpayout",
                         [](TRequestContext& context, const TSession& session, TReply& reply) {
                             TAccountPayouts::Effect(context.Db(), session, context.Form(), reply);
                         });
    router.SessionScript("getreport", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TAccountReport::Report(context.Db(), session, context.Form(), reply);
    });
    router.ScriptPage("browse_payoutac", &PayoutPage);
    router.ScriptPage(std::string("browse_payoutac/") + TPageTokens::Pattern, &PayoutPage);
    router.Page(AdminPage, &ShowAdminPage);
    router.PagePost(PayoutActionPath, &PostDecision);
}

} // namespace kalvo_server
