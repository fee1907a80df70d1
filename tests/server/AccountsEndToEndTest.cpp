// Client accounts at the counter against kalvo-server running in-process: deposits, payouts asked
// for on the clients' web area or forced, new accounts and the shop's report, driven through the
// dialogs as the operator drives them.
#include "TerminalEndToEnd.h"

#include "seed/AccountSeeder.h"
#include "ClientBrowser.h"
#include "KeyInput.h"
#include "accounts/ACPayout.h"
#include "accounts/ACReport.h"
#include "accounts/EnterDeposit.h"
#include "accounts/OpenClientAC.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/ParamBaseClass.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace kalvo_server;

namespace {

// Each entry pairs an upper-case name with its lower-case form; the list covers the deposit,
// account-opening, payout, report and parameter requests that the dialogs below send.
const QStringList AccountKeys = {"STRDATA=strdata",           "INTTELCODES=inttelcodes",
                                 "PLACEDEPOSIT=placedeposit", "OPENAC=openac",
                                 "PAYOUTPARAMS=payoutparams", "REQUESTPAYOUT=requestpayout",
                                 "EFFECTPAYOUT=effectpayout", "BROWSE_PAYOUTAC=browse_payoutac",
                                 "GETREPORT=getreport",       "TERMPARAMS=termparams"};

// Each test starts logged on through a proxy that can drop a reply, with the texts downloaded and
// printing sent to PDF so that Pdfs() shows what was printed; the helpers read money from the
// server's database in cents and compare it with what the dialogs show.
class AccountsEndToEnd : public TTerminalEndToEnd {
protected:
    void SetUp() override {
        // This is set before StartLoggedOn so that the connection runs through Proxy, which the
        // lost-reply tests arm with LoseNextReply.
        ThroughLossyProxy = true;
        // ASSERT_NO_FATAL_FAILURE stops SetUp on a failed logon, so no test runs without a
        // session.
        ASSERT_NO_FATAL_FAILURE(StartLoggedOn("KalvoAccountsE2E", AccountKeys));
        // The expectations compare messages with Texts().Text(n), so the texts must be present
        // first.
        ASSERT_NO_FATAL_FAILURE(DownloadTexts());
        PrintToPdf();
    }

    // Rows with an empty separator gives the bare value, e.g. "1250" rather than "1250;", which
    // stoll can parse; a query with no row makes stoll throw.
    long long Cents(const std::string& sql) { return std::stoll(Rows(sql, "")); }
    // Balances are kept in cents, so 12.50 typed at the counter shows here as a rise of 1250.
    long long Balance(const std::string& user) {
        return Cents("SELECT balance_cents FROM client_accounts WHERE username = '" + user + "'");
    }
    // Every balance is the sum of the audit rows that name its account.
    void ExpectBalancesMatchAudit() { EXPECT_EQ(Rows(AccountsOffTheirAuditSql), "0;"); }
    std::string LastMessageTo(const std::string& address) {
        // Messages are ordered newest first and joined by newlines, so the text before the first
        // newline is the latest. A message that itself holds a newline is cut there. With no rows,
        // find gives npos and the whole result is returned.
        const std::string rows = Rows(
            "SELECT message FROM client_messages WHERE address = '" + address + "' ORDER BY id DESC", "\n");
        return rows.substr(0, rows.find('\n'));
    }

    // The deposit dialog as the operator fills it: account and amount typed, then OK.
    void Deposit(TF_EnterDeposit& dialog, const QString& account, const QString& amount) {
        // Both fields are cleared first because the dialog keeps its inputs after an unknown
        // outcome, and typing would otherwise append to them.
        dialog.edCustID->clear();
        dialog.edAmount->clear();
        TypeText(dialog.edCustID, account);
        TypeText(dialog.edAmount, amount);
        // A failed assert ends only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
        // stop the test as well.
        ASSERT_TRUE(dialog.OkButton()->getEnabled());
        dialog.OkButton()->Click();
    }

    // The shop's report for today as the dialog shows it: deposits and withdrawals, count and amount.
    QStringList TodaysFigures() {
        // A fresh dialog is opened each time and OK is clicked with its starting dates. Callers
        // compare two calls, so figures left by other tests cancel out.
        TF_GetACReport report(nullptr);
        report.show();
        report.OkButton()->Click();
        return {report.labDepCount->text(), report.labDepAmount->text(), report.labPayCount->text(),
                report.labPayAmount->text()};
    }

    // Typing the request code and submitting it.
    static void SubmitRequestCode(TF_ACPayout& payout, const std::string& code) {
        // The edit is cleared so that a second submission on the same dialog does not join two
        // codes.
        payout.edReqCode->clear();
        TypeText(payout.edReqCode, QString::fromStdString(code));
        payout.ReqCodeButton()->Click();
    }
};

} // namespace

// The proxy drops the reply to a deposit that the server has already stored. Pressing OK again
// with the same inputs must be matched to that deposit rather than credit it twice, and the
// receipt is printed only then.
TEST_F(AccountsEndToEnd, ADepositWhoseReplyIsLostIsCreditedOnceWhenSentAgain) {
    const long long before = Balance(TAccountSeeder::PhoneAccount);
    const long long deposits = Cents("SELECT COUNT(*) FROM deposits");
    TF_EnterDeposit dialog(nullptr);
    dialog.show();
    // Only the next reply is dropped; every later one passes.
    Proxy->LoseNextReply();
    // The user name is typed in small letters and shows as "MARIA.K" afterwards. The test treats
    // it as TAccountSeeder::PhoneAccount.
    ASSERT_NO_FATAL_FAILURE(Deposit(dialog, "maria.k", "12.50"));
    EXPECT_EQ(Proxy->LostReplies(), 1);
    EXPECT_EQ(Recorder->Messages().size(), 1) << "the operator is told the outcome is unknown";
    EXPECT_EQ(dialog.edCustID->text(), "MARIA.K") << "the inputs stay for the retry";
    // The rise of 1250 cents is already there, although the dialog never saw the reply.
    EXPECT_EQ(Balance(TAccountSeeder::PhoneAccount), before + 1250) << "the server took it before the loss";
    // While the outcome is unknown, nothing is printed.
    EXPECT_TRUE(Pdfs().isEmpty());

    // The second click sends the same account and amount. The balance stays at before + 1250 and
    // the deposits table gains only one row.
    dialog.OkButton()->Click();
    // No second message appears; on failure the whole recorder log is printed.
    EXPECT_EQ(Recorder->Messages().size(), 1) << Recorder->Log().join("|").toStdString();
    EXPECT_EQ(Balance(TAccountSeeder::PhoneAccount), before + 1250);
    EXPECT_EQ(Cents("SELECT COUNT(*) FROM deposits"), deposits + 1);
    // Only a confirmed deposit clears the inputs.
    EXPECT_TRUE(dialog.edCustID->text().isEmpty());
    ASSERT_EQ(Pdfs().size(), 1);
    const QString receipt = PdfText(Pdfs().value(0));
    EXPECT_TRUE(receipt.contains("MARIA.K")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("12.50")) << receipt.toStdString();
    // The receipt number is the highest deposit id, so it is the row written before the loss, not
    // a new one.
    EXPECT_EQ(std::to_string(dialog.ReceiptNo), Rows("SELECT MAX(id) FROM deposits", ""))
        << "the receipt of the deposit made before the loss";
    EXPECT_TRUE(receipt.contains(QString::number(dialog.ReceiptNo))) << receipt.toStdString();

    // The next deposit is a new one, even for the same client and amount.
    ASSERT_NO_FATAL_FAILURE(Deposit(dialog, "maria.k", "12.50"));
    // before + 2500 is two deposits of 1250. Once the earlier deposit has completed, an identical
    // one is not mistaken for a retry.
    EXPECT_EQ(Balance(TAccountSeeder::PhoneAccount), before + 2500);
    ExpectBalancesMatchAudit();
}

TEST_F(AccountsEndToEnd, APayoutAskedOnTheWebIsPaidAtTheCounterOnceAndTheReportAddsUp) {
    // The figures are read before the test so that only its own changes are checked.
    const QStringList start = TodaysFigures();
    TF_EnterDeposit deposit(nullptr);
    deposit.show();
    ASSERT_NO_FATAL_FAILURE(Deposit(deposit, "emil.m", "30"));
    // The deposit dialog is closed before the payout so that it does not stay open.
    deposit.done(QDialog::Rejected);

    TClientBrowser browser(Server->Port());
    ASSERT_TRUE(browser.LogIn(TAccountSeeder::PhoneAccount, TAccountSeeder::PhoneAccountSecret));
    // The client asks for the payout on the web area and gets an 8-character request code, while a
    // 6-character receipt code goes by message to the phone.
    const std::string code = browser.AskPayout("20.00");
    ASSERT_EQ(code.size(), 8u);
    const std::string receiptCode =
        TextAfter(LastMessageTo(TAccountSeeder::PhoneAccountNumber), "receipt code is ", 6);
    ASSERT_EQ(receiptCode.size(), 6u);

    // As after every logon: the parameters bring the payout page's signed address.
    ASSERT_TRUE(TParamBaseClass().DownloadAndStore());
    {
        // The dialog is scoped so that it is destroyed before the second attempt builds a new one.
        TF_ACPayout payout(nullptr);
        payout.show();
        // The page the dialog's browser pane shows, fetched from the same machine.
        THttpBaseConnection pane;
        // The address comes from the parameters just downloaded and is fetched the way the
        // dialog's pane would fetch it.
        ASSERT_TRUE(pane.GetRaw(TF_ACPayout::PayoutPageAddress(), QString()));
        EXPECT_TRUE(pane.ReplyText().contains("Client payouts")) << pane.ReplyText().toStdString();
        // A page containing "logged on" would mean the signed address was refused.
        EXPECT_FALSE(pane.ReplyText().contains("logged on")) << "refused: " << pane.ReplyText().toStdString();
        SubmitRequestCode(payout, code);
        // For 20.00 asked, the total shown is 19.80. The report check below therefore takes the
        // paid figure from net_cents rather than from the asked amount.
        EXPECT_EQ(payout.labTotal->text(), Session().Currency + " 19.80");
        TypeText(payout.edReceiptCode, QString::fromStdString(receiptCode));
        ASSERT_TRUE(payout.ReceiptCodeButton()->getEnabled());
        payout.ReceiptCodeButton()->Click();
        // A completed payout shows text 289 and then text 281, in that order.
        EXPECT_EQ(Recorder->Messages(), QStringList({Texts().Text(289), Texts().Text(281)}));
        EXPECT_EQ(payout.result(), QDialog::Accepted) << "a completed payout closes the dialog";
    }
    EXPECT_EQ(Rows("SELECT state FROM payout_requests WHERE request_code = '" + code + "'"), "paid;");

    // The same request again is refused at the lookup, and pays nothing.
    Recorder->ClearLog();
    TF_ACPayout again(nullptr);
    again.show();
    SubmitRequestCode(again, code);
    // This refusal is a fixed English sentence, not one of the downloaded texts.
    EXPECT_EQ(Recorder->Messages(), QStringList{"Payout has already been completed."});
    // There is still exactly one payout audit row, so the refused lookup paid nothing.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM money_audit WHERE kind = 'account payout'"), "1;");
    ExpectBalancesMatchAudit();

    // The report moved by exactly what this test did: one deposit of 30.00, one payout.
    const QStringList end = TodaysFigures();
    // The deposit count and amount rise by one and by 30.00. The amount 30 was typed without
    // decimals.
    EXPECT_EQ(end[0].toInt() - start[0].toInt(), 1);
    EXPECT_NEAR(end[1].toDouble() - start[1].toDouble(), 30.00, 0.001);
    EXPECT_EQ(end[2].toInt() - start[2].toInt(), 1);
    const double paid =
        Cents("SELECT net_cents FROM payout_requests WHERE request_code = '" + code + "'") / 100.0;
    // Payouts are reported as a negative amount, so the change is minus net_cents / 100.
    EXPECT_NEAR(end[3].toDouble() - start[3].toDouble(), -paid, 0.001) << end.join(' ').toStdString();
}

TEST_F(AccountsEndToEnd, APayoutWhoseReplyIsLostIsShownCompleteWhenTheOperatorSubmitsAgain) {
    TF_ACPayout payout(nullptr);
    payout.show();
    SubmitRequestCode(payout, TAccountSeeder::RequestCode);
    TypeText(payout.edReceiptCode, TAccountSeeder::ReceiptCode);
    ASSERT_TRUE(payout.ReceiptCodeButton()->getEnabled());
    // The loss is armed just before the click that completes the payout.
    Proxy->LoseNextReply();
    payout.ReceiptCodeButton()->Click();
    EXPECT_EQ(Proxy->LostReplies(), 1);
    // When the reply is lost, text 384 appears where text 281 would have been.
    EXPECT_EQ(Recorder->Messages(), QStringList({Texts().Text(289), Texts().Text(384)}));
    const std::string request = "request_code = '" + std::string(TAccountSeeder::RequestCode) + "'";
    EXPECT_EQ(Rows("SELECT state FROM payout_requests WHERE " + request), "paid;")
        << "the server paid before the reply was lost";
    // The dialog stays open with the receipt code still typed in, so the operator can click again.
    ASSERT_TRUE(payout.isVisible()) << "the dialog stays for the retry";

    // The server already paid, yet the retry is shown as complete (281) and closes the dialog, and
    // no second audit row is written.
    payout.ReceiptCodeButton()->Click();
    EXPECT_EQ(Recorder->Messages(), QStringList({Texts().Text(289), Texts().Text(384), Texts().Text(281)}));
    EXPECT_EQ(payout.result(), QDialog::Accepted) << "a completed payout closes the dialog";
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM money_audit WHERE kind = 'account payout'"), "1;");
    ExpectBalancesMatchAudit();
}

TEST_F(AccountsEndToEnd, AForcedPayoutRecordsItsReasonAndTellsTheAdministration) {
    TF_ACPayout payout(nullptr);
    payout.show();
    SubmitRequestCode(payout, TAccountSeeder::RequestCode);
    // After the request code alone is looked up, with no receipt code entered, the force memo is
    // enabled.
    ASSERT_TRUE(payout.memForce->isEnabled());
    // The reason holds an ampersand, a percent sign and a newline, to check that it is stored
    // intact.
    const QString reason = "Client lost her phone & asks 30% now\nID checked";
    payout.memForce->setFocus();
    payout.memForce->setPlainText(reason);
    // A period is typed after the text is set. The memo then ends in ".", so the stored reason is
    // checked by its parts rather than by equality.
    TypeKey(payout.memForce, Qt::Key_Period, ".");
    ASSERT_TRUE(payout.ForceButton()->getEnabled());
    // The handler is registered before the click. When TF_ForcePayout opens modally, it presses OK
    // and returns the dialog's result, so the test is not blocked.
    Recorder->OnModal("TF_ForcePayout", [](QDialog& shown) {
        auto& confirm = static_cast<TF_ForcePayout&>(shown);
        confirm.OkButton()->Click();
        return confirm.result();
    });
    payout.ForceButton()->Click();
    EXPECT_FALSE(payout.isVisible()) << "a forced payout closes the payout dialog";

    const std::string request = "request_code = '" + std::string(TAccountSeeder::RequestCode) + "'";
    EXPECT_EQ(Rows("SELECT state FROM payout_requests WHERE " + request), "forced;");
    const std::string stored = Rows("SELECT forced_reason FROM payout_requests WHERE " + request, "");
    EXPECT_NE(stored.find("Client lost her phone & asks 30% now"), std::string::npos) << stored;
    EXPECT_NE(stored.find("ID checked"), std::string::npos) << stored;
    // Exactly one administration notification is linked to this request.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM admin_notifications n JOIN payout_requests p ON "
                   "p.id = n.payout_request_id WHERE p." +
                   request),
              "1;");
    ExpectBalancesMatchAudit();
}

TEST_F(AccountsEndToEnd, AnAccountOpenedAtTheCounterLogsInToTheWebArea) {
    TF_OpenClientAC dialog(nullptr);
    dialog.show();
    // The country code comes prefilled; the phone on record is that code followed by the typed
    // number.
    const QString ownCode = dialog.edIntTelCode->text().trimmed();
    ASSERT_FALSE(ownCode.isEmpty());
    TypeText(dialog.edMobNum, "871234567");
    ASSERT_TRUE(dialog.OkButton()->getEnabled());
    dialog.OkButton()->Click();
    EXPECT_EQ(Recorder->Messages(), QStringList{Texts().Text(246)});
    ASSERT_EQ(Pdfs().size(), 1) << "the confirmation is printed";

    const std::string phone = ownCode.toStdString() + "871234567";
    // The new user name is found by that phone number and must also be printed on the
    // confirmation.
    const std::string user = Rows("SELECT username FROM client_accounts WHERE phone = '" + phone + "'", "");
    ASSERT_FALSE(user.empty());
    EXPECT_TRUE(PdfText(Pdfs().value(0)).contains(QString::fromStdString(user)));
    // The first password reaches the phone as eight characters after "First password: ".
    const std::string secret = TextAfter(LastMessageTo(phone), "First password: ", 8);
    ASSERT_EQ(secret.size(), 8u);
    TClientBrowser browser(Server->Port());
    // A wrong password is refused before the right one is tried.
    EXPECT_FALSE(browser.LogIn(user, "not-the-secret"));
    ASSERT_TRUE(browser.LogIn(user, secret));
    // A new account starts at EUR 0.00 on its web page.
    EXPECT_NE(browser.Page()->body.find("class=\"balance\">EUR 0.00<"), std::string::npos);
}

// A range the server refuses is not shown as a report of zeros: the operator reads why and cannot
// print it.
TEST_F(AccountsEndToEnd, AReportOverTooManyDaysShowsTheServersReasonAndPrintsNothing) {
    TF_GetACReport report(nullptr);
    report.show();
    // The range spans 450 days, beyond the 400 days the server's message names.
    report.FromDate->setDateTime(report.ToDate->dateTime().addDays(-450));
    report.OkButton()->Click();
    ASSERT_EQ(Recorder->Messages().size(), 1);
    EXPECT_TRUE(Recorder->Messages()[0].contains("400 days")) << Recorder->Messages()[0].toStdString();
    // Printing stays disabled and the balance is left blank rather than shown as zero.
    EXPECT_FALSE(report.PrintButton()->isEnabled());
    EXPECT_TRUE(report.labBalanceAmount->text().isEmpty());
}
