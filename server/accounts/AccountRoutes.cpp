/*
 * Registers the counter scripts for client accounts and builds two HTML pages. The scripts hand
 * the session and form straight to TClientAccounts, TAccountPayouts and TAccountReport. The
 * counter's payout page accepts a signed page token only when data1 and data2 repeat its terminal
 * and login, and then lists the shop's payouts in shop-local time. The traders' page joins four
 * sections: each reads rows limited to the trader's shops and then filters them again with
 * TTraderFilter. Its POST checks the form token, runs one decision through
 * TPayoutAdministration::Act and answers with a redirect carrying done=id.
 */
#include "accounts/AccountRoutes.h"

#include "base/Clock.h"

#include "accounts/AccountPayouts.h"
#include "accounts/AccountReport.h"
#include "accounts/ClientAccounts.h"
#include "accounts/PayoutAdministration.h"
#include "base/ServerConfig.h"
#include "http/Html.h"
#include "logon/PageTokens.h"
#include "logon/Shops.h"
#include "logon/TraderLogin.h"
#include "logon/TraderPage.h"
#include "logon/TraderTokens.h"
#include "sms/SmsGateway.h"
#include "storage/Database.h"

#include <httplib.h>

namespace kalvo_server {

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";

// The page's address carries a token signed for one session and terminal (TPageTokens); data1 and
// data2, which the terminal appends, must name that very session. It lists that shop's payouts alone.
std::optional<TSession> SessionOfPage(TRequestContext& context) {
    // The token is looked up under the script folder's browse_payoutac/ path, the same path
    // Register gives the page.
    const auto session =
        TPageTokens::OfRequest(context, std::string(TRouter::ScriptFolder) + "browse_payoutac/");
    // Form().Int gives an optional, so a missing data1 or data2 compares unequal to the session's
    // ids and refuses the page.
    if (!session || context.Form().Int("data1") != session->TerminalId ||
        context.Form().Int("data2") != session->LoginId)
        return std::nullopt;
    return session;
}

// A stored UTC time as the shop's counter reads it: day, month and time of day in the shop's zone.
std::string ShopTime(const std::string& stored, const std::string& zone) {
    // A stored time that does not parse is shown as it is stored.
    const auto time = TClock::Parse(stored);
    if (!time)
        return stored;
    const std::string local = TClock::FormatIn(*time, zone); // "yyyy-mm-dd hh:mm:ss"
    // A local time "2024-03-05 14:07:09" becomes "05.03. 14:07": day and month taken by position,
    // then hours and minutes.
    return local.substr(8, 2) + "." + local.substr(5, 2) + ". " + local.substr(11, 5);
}

// Every text cell is escaped. An unpaid request has an empty PaidAt and a PaidTerminal of 0, which
// leave the last two cells blank.
std::string PayoutRow(const TShopPayoutRow& r, const std::string& zone) {
    return "<tr><td>" + THtml::Escape(r.MaskedCode) + "</td><td>" + THtml::Escape(r.State) +
           "</td><td class=\"num\">" + THtml::Money(r.AmountCents) + "</td><td class=\"num\">" +
           THtml::Money(r.NetCents) + "</td><td>" + THtml::Escape(ShopTime(r.CreatedAt, zone)) + "</td><td>" +
           (r.PaidAt.empty() ? std::string() : THtml::Escape(ShopTime(r.PaidAt, zone))) + "</td><td>" +
           (r.PaidTerminal > 0 ? std::to_string(r.PaidTerminal) : std::string()) + "</td></tr>";
}

void PayoutPage(TRequestContext& context, httplib::Response& res) {
    // Applied before the session check, so the refusal page gets it as well as the listing.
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
        // The page sits in a narrow pane of the payout dialog: short shop times, nothing wrapped, the
        // currency and the zone named once in the column headers.
        const auto shop = TShops::OfTerminal(context.Db(), session->TerminalId);
        // When the terminal's shop is not found, times are shown in UTC and the currency in the
        // headers is empty.
        const std::string zone = shop ? shop->TimeZone : std::string("UTC");
        const std::string currency = shop ? shop->Currency : std::string();
        // The abbreviation is taken for the present moment and shown once, while each row's time
        // is converted for its own date.
        const std::string abbreviation = TClock::ZoneAbbreviation(TClock::Current(), zone);
        std::string table =
            "<table class=\"compact\">" +
            THtml::HeaderRow({"Code", "State", "Amount (" + currency + ")", "Paid out (" + currency + ")",
                              "Asked (" + abbreviation + ")", "Paid (" + abbreviation + ")", "Counter"});
        for (const auto& r : rows)
            table += PayoutRow(r, zone);
        body = THtml::TableBox("Client payouts", table + "</table>");
    }
    res.set_content(THtml::Page("Client payouts", body), HtmlType);
}

// Wraps escaped text in a table cell; used for every free-text column of the traders' page.
std::string Cell(const std::string& text) {
    return "<td>" + THtml::Escape(text) + "</td>";
}

const std::string AdminAddress = std::string(TRouter::WebFolder) + TAccountRoutes::AdminPage;
// The path PagePost registers in Register, and the target of every decision form under /web/.
const std::string PayoutActionPath = std::string(TAccountRoutes::AdminPage) + "/payout";

// The decisions a request in this state can take, each a button of one form.
std::string ActionButtons(const std::string& state) {
    // A forced request gets "pay", a locked one gets "unlock", and every state gets "cancel"; an
    // open request therefore shows only the cancel button.
    std::string buttons;
    if (state == "forced")
        buttons += "<button type=\"submit\" name=\"action\" value=\"pay\">Confirm the payout</button> ";
    if (state == "locked")
        buttons += "<button type=\"submit\" name=\"action\" value=\"unlock\">Unlock</button> ";
    return buttons +
           "<button type=\"submit\" name=\"action\" value=\"cancel\" class=\"danger\">Cancel: amount "
           "back to the balance</button>";
}

// Holds what every section needs. Filter is a reference, so the view must not outlive the filter
// it was built from. Token goes into every form on the page.
struct TAdminView {
    TDatabase& Db;
    const TTraderFilter& Filter;
    std::string Token;

    // Uses the zone the filter holds for that shop, in English.
    std::string Time(const std::string& stored, std::int64_t shopId) const {
        return THtml::ShopTime(stored, Filter.ZoneOf(shopId), "en");
    }
    std::string Money(std::int64_t cents, std::int64_t shopId) const {
        // Looks the shop up on every call, so each amount cell costs one query.
        const auto shop = TShops::Find(Db, shopId);
        return THtml::Amount(cents, shop ? shop->Currency : std::string(), "en");
    }
};

std::string WaitingRow(const TWaitingPayout& p, const TAdminView& v) {
    // The paid column stays empty until a counter has paid the request.
    const std::string paid =
        p.PaidTerminal > 0 ? v.Time(p.PaidAt, p.ShopId) + " at terminal " + std::to_string(p.PaidTerminal)
                           : std::string();
    // Each row is its own form carrying the page token, the request id and the filter's hidden
    // fields, so the POST sees the same filter and its redirect can keep it.
    return "<tr><th scope=\"row\">" + std::to_string(p.Id) + "</th>" + Cell(p.Account) +
           Cell(v.Filter.ShopName(p.ShopId)) + Cell(p.State) + "<td class=\"num\">" +
           v.Money(p.AmountCents, p.ShopId) + "</td><td class=\"num\">" + v.Money(p.NetCents, p.ShopId) +
           "</td><td>" + v.Time(p.CreatedAt, p.ShopId) + "</td><td>" + paid + "</td>" + Cell(p.ForcedReason) +
           "<td><form method=\"post\" action=\"/web/" + PayoutActionPath + "\">" +
           THtml::Hidden("token", v.Token) + THtml::Hidden("id", std::to_string(p.Id)) + v.Filter.Hidden() +
           ActionButtons(p.State) + "</form></td></tr>";
}

std::string PayoutRequestsSection(const TAdminView& v) {
    std::string rows;
    std::size_t forced = 0;
    std::size_t locked = 0;
    std::size_t open = 0;
    // Waiting already limits the rows to AdminRows and to the trader's shops. Matches then drops
    // rows outside the chosen shop or time, so fewer than AdminRows may show.
    for (const auto& p : TPayoutAdministration::Waiting(v.Db, TAccountRoutes::AdminRows, v.Filter.Shops())) {
        if (!v.Filter.Matches(p.ShopId, p.CreatedAt))
            continue;
        rows += WaitingRow(p, v);
        // The comparisons add 1 or 0, so the counts cover only the rows actually shown.
        forced += p.State == "forced";
        locked += p.State == "locked";
        open += p.State == "open";
    }
    std::string body =
        TTraderPage::Count(forced + locked, "waiting for a trader's decision (" + std::to_string(forced) +
                                                " forced, " + std::to_string(locked) + " locked)") +
        TTraderPage::Count(open, "open, waiting for the client at a counter") +
        "<h2>Payout requests</h2><p>A forced payout was handed over at the counter without the "
        "receipt code: confirm it, or cancel it to give the client the amount back (the counter's "
        "cash stays paid out). A locked request can be unlocked for the counter to try the receipt "
        "code again.</p>";
    if (rows.empty())
        return body + "<p>No payout request is waiting.</p>";
    return body + THtml::TableBox("Payout requests",
                                  "<table>" +
                                      THtml::HeaderRow({"Request", "Account", "Shop", "State", "Amount",
                                                        "Paid out", "Asked", "Paid", "Reason", "Decision"}) +
                                      rows + "</table>");
}

std::string DecisionsSection(const TAdminView& v) {
    // Unlike the other sections, this one is left out entirely when no decision matches.
    const auto actions =
        TPayoutAdministration::RecentActions(v.Db, TAccountRoutes::AdminRows, v.Filter.Shops());
    std::string rows;
    for (const auto& a : actions)
        if (v.Filter.Matches(a.ShopId, a.At))
            rows += "<tr><td>" + v.Time(a.At, a.ShopId) + "</td>" + Cell(a.Trader) + Cell(a.Action) +
                    Cell(std::to_string(a.RequestId)) + Cell(a.StateBefore) + "</tr>";
    if (rows.empty())
        return {};
    return "<h2>Decisions</h2>" +
           THtml::TableBox("Decisions",
                           "<table>" + THtml::HeaderRow({"When", "Trader", "Decision", "Request", "It was"}) +
                               rows + "</table>");
}

std::string ForcedSection(const TAdminView& v) {
    std::string rows;
    const TTraderShops& shops = v.Filter.Shops();
    // OwnerSql appends the trader's shop restriction with placeholders numbered from 1, and
    // shops.Bind fills them from the same index; the two numbers must stay equal. The join
    // supplies each notice's shop for the filter and the zone. The 200 newest rows are read before
    // filtering.
    TStatement& n = v.Db.Query("SELECT n.created_at, n.payout_request_id, n.terminal_id, n.message, t.shop_id"
                               " FROM admin_notifications n JOIN terminals t ON t.id = n.terminal_id" +
                               shops.OwnerSql("n.terminal_id", "terminals", 1) + " ORDER BY n.id DESC LIMIT 200");
    shops.Bind(n, 1);
    while (n.Step()) {
        // The shop id is column 4, the last one selected.
        const std::int64_t shop = n.Int(4);
        if (v.Filter.Matches(shop, n.Text(0)))
            rows += "<tr><td>" + v.Time(n.Text(0), shop) + "</td>" + Cell(std::to_string(n.Int(1))) +
                    Cell(std::to_string(n.Int(2))) + Cell(n.Text(3)) + "</tr>";
    }
    n.Reset();
    if (rows.empty())
        return "<h2>Forced payouts</h2><p>No payout was forced.</p>";
    return "<h2>Forced payouts</h2>" +
           THtml::TableBox("Forced payouts",
                           "<table>" + THtml::HeaderRow({"Asked", "Request", "Terminal", "Message"}) + rows +
                               "</table>");
}

// A message carries a first password or a payout's receipt code: it is for the client alone, so the
// page lists who gets what when, never the text.
std::string MessagesSection(const TAdminView& v) {
    std::string rows;
    const TTraderShops& shops = v.Filter.Shops();
    // Reads address, channel and state but never the message column, so no password or receipt
    // code reaches the page. Shop restriction and limit work as in ForcedSection.
    TStatement& m = v.Db.Query("SELECT m.created_at, m.account_id, m.address, m.channel, m.state, a.shop_id"
                               " FROM client_messages m JOIN client_accounts a ON a.id = m.account_id" +
                               shops.OwnerSql("m.account_id", "client_accounts", 1) +
                                   " ORDER BY m.id DESC LIMIT 200");
    shops.Bind(m, 1);
    while (m.Step()) {
        const std::int64_t shop = m.Int(5);
        if (v.Filter.Matches(shop, m.Text(0)))
            rows += "<tr><td>" + v.Time(m.Text(0), shop) + "</td>" + Cell(std::to_string(m.Int(1))) +
                    Cell(m.Text(2)) + Cell(m.Text(3)) + Cell(m.Text(4)) + "</tr>";
    }
    m.Reset();
    if (rows.empty())
        return "<h2>Messages to clients</h2><p>No message was queued.</p>";
    return "<h2>Messages to clients</h2>" +
           THtml::TableBox("Messages to clients",
                           "<table>" + THtml::HeaderRow({"Queued", "Account", "To", "Channel", "State"}) +
                               rows + "</table>");
}

void AdminPage(TRequestContext& context, httplib::Response& res, const std::string& trader,
               const TTraderFilter& filter, int status, const std::string& error) {
    TDatabase& db = context.Db();
    // The token comes from TTraderTokens::For, and the same value is embedded at the top of the
    // page and in every row's form.
    const TAdminView view{db, filter, TTraderTokens::For(db, trader)};
    const std::string body = THtml::Hidden("token", view.Token) + filter.Form(AdminAddress) +
                             PayoutRequestsSection(view) + DecisionsSection(view) + ForcedSection(view) +
                             MessagesSection(view);
    TTraderPage::TContent content("Client accounts", AdminAddress, body);
    // An error replaces the success notice; "done" is only read when there is no error, as after
    // PostDecision's redirect.
    if (!error.empty())
        content.Say(TNoticeKind::Error, error);
    else if (const auto done = context.Form().Int("done"))
        content.Say(TNoticeKind::Success, "Request " + std::to_string(*done) + ": done.");
    TTraderPage::Show(res, view.Token, content, status);
}

void ShowAdminPage(TRequestContext& context, httplib::Response& res) {
    // Without a logged-in trader the login page is shown instead.
    const auto trader = TraderOf(context);
    if (!trader)
        return AskTraderLogin(context, res);
    AdminPage(context, res, *trader, TTraderFilter(context, *trader), 200, {});
}

// Empty when done, else the refusal's status and why.
std::pair<int, std::string> Decide(TRequestContext& context, const std::string& trader,
                                   const TTraderShops& shops) {
    // A missing or non-numeric id is refused before Act is called.
    const auto id = context.Form().Int("id");
    if (!id)
        return {400, "No payout request was named."};
    using TOutcome = TPayoutAdministration::TOutcome;
    switch (TPayoutAdministration::Act(context.Db(), trader, *id, context.Form().Value("action"), shops)) {
    case TOutcome::Done:
        return {0, {}};
    case TOutcome::UnknownRequest:
        return {404, "No payout request has this number."};
    case TOutcome::WrongState:
        return {409, "Request " + std::to_string(*id) + " cannot take this decision in its present state."};
    case TOutcome::UnknownAction:
        // UnknownAction, and any outcome the switch does not name, ends at the 400 below.
        break;
    }
    return {400, "Unknown decision."};
}

// A decision taken answers with the way back to the page, so reloading the answer decides nothing again.
void PostDecision(TRequestContext& context, httplib::Response& res) {
    const auto trader = TraderOf(context);
    if (!trader)
        return AskTraderLogin(context, res);
    const TTraderFilter view(context, *trader);
    // The token is checked before any decision, so a stale or foreign form changes nothing.
    if (!TTraderTokens::Matches(context.Db(), *trader, context.Form().Value("token")))
        return AdminPage(context, res, *trader, view, 403, "This form is out of date; nothing was changed.");
    const auto [status, error] = Decide(context, *trader, view.Shops());
    // A refusal renders the page directly with the HTTP status, not a redirect, so the error stays
    // visible.
    if (status != 0)
        return AdminPage(context, res, *trader, view, status, error);
    // With a filter query "shop=3" and id 17 the redirect carries "shop=3&done=17". Dereferencing
    // the id is sound here because Decide returns 0 only after the id was read.
    const std::string filter = view.Query();
    TTraderPage::Redirect(res, AdminAddress,
                          (filter.empty() ? "" : filter + "&") +
                              "done=" + std::to_string(*context.Form().Int("id")));
}

} // namespace

void TAccountRoutes::Register(TRouter& router) {
    router.SessionScript("openac", [](TRequestContext& context, const TSession& session, TReply& reply) {
        // The gateway is built from the configured SMS command on each OPENAC request.
        const TSmsGateway gateway(context.Server().Config.SmsCommand);
        TClientAccounts::Open(context.Db(), session, context.Form(),
                              context.Server().Config.AccountHashIterations, gateway, reply);
    });
    router.SessionScript("placedeposit",
                         [](TRequestContext& context, const TSession& session, TReply& reply) {
                             TClientAccounts::Deposit(context.Db(), session, context.Form(), reply);
                         });
    // The parameters depend on neither the request nor the session.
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
    // The bare address and the one carrying a page token both go to PayoutPage, which decides by
    // the token.
    router.ScriptPage("browse_payoutac", &PayoutPage);
    router.ScriptPage(std::string("browse_payoutac/") + TPageTokens::Pattern, &PayoutPage);
    // Inside this member function, member lookup comes first, so AdminPage here names the class's
    // path constant, not the page-building function above.
    router.Page(AdminPage, &ShowAdminPage);
    router.PagePost(PayoutActionPath, &PostDecision);
}

} // namespace kalvo_server
