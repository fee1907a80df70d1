/*
 * Drives the account payout dialog against a canned server and a recorder of messages, beeps and
 * modal dialogs. SetUp logs in a fake session and gives the three payout scripts default replies,
 * so each test overrides only the reply it examines; Open must come before Submit. The tests cover
 * unreadable parameters, the page address, filtering of the request and receipt codes, each
 * request status, direct payment, completion by receipt code, a forced payout with its
 * confirmation, and the real modal loop.
 */
#include "accounts/ACPayout.h"
#include "AccountsFixture.h"
#include "KeyInput.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"
#include "settings/RegistryTermApp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Default parameters; MIN_COMMENT_LEN 10 and RECEIPTCODE_LEN 6 are the limits the reason and
// receipt-code tests check.
const char* const Params = "STATUS=0\r\nITEM_COUNT=2\r\nMIN_COMMENT_LEN=10\r\nRECEIPTCODE_LEN=6\r\n";

// A successful request-payout reply with the given REQSTATUS; its APP_AMOUNT 20, CHARGE 1.5 and
// NETAMOUNT 18.50 appear on the labels as EUR 20.00, EUR 1.50 and EUR 18.50.
std::string StatusReply(int status) {
    return "STATUS=0\r\nERRCODE=0\r\nREQSTATUS=" + std::to_string(status) +
           "\r\nWID=W-31\r\nAPP_AMOUNT=20\r\nCHARGE=1.5\r\nNETAMOUNT=18.50\r\n";
}

} // namespace

class ACPayoutTest : public TAccountsFixture {
protected:
    void SetUp() override {
        TAccountsFixture::SetUp();
        // These numbers reappear in the requests: 31 as data1, 77 as data2 and loginid, and 5 as
        // sessionid.
        FakeLogon(31, 77, 5);
        Server->Reply("/scripts/payoutparams", Params);
        Server->Reply("/scripts/requestpayout", StatusReply(12));
        Server->Reply("/scripts/effectpayout", "STATUS=0\r\nERRCODE=0\r\n");
    }
    void TearDown() override {
        Dialog.reset();
        TAccountsFixture::TearDown();
    }
    void Open() {
        Dialog = std::make_unique<TF_ACPayout>(nullptr);
        Dialog->show();
    }
    void Submit(const QString& code) {
        // Clearing first lets Submit run again on the same dialog with a fresh code.
        Dialog->edReqCode->clear();
        TypeText(Dialog->edReqCode, code);
        Dialog->ReqCodeButton()->Click();
    }

    std::unique_ptr<TF_ACPayout> Dialog;
};

TEST_F(ACPayoutTest, ParametersThatCannotBeReadCloseTheDialogShortlyAfter) {
    struct TCase {
        std::string Body;
        int HttpStatus;
        QString Message;
    };
    // An HTTP error, an item count of 0 and a non-numeric comment length each refuse the
    // parameters; the first two give T384 and the last gives the conversion error.
    const TCase cases[] = {
        {"", 500, "T384"},
        {"STATUS=0\r\nITEM_COUNT=0\r\nMIN_COMMENT_LEN=1\r\nRECEIPTCODE_LEN=6\r\n", 200, "T384"},
        {"STATUS=0\r\nITEM_COUNT=2\r\nMIN_COMMENT_LEN=ten\r\nRECEIPTCODE_LEN=6\r\n", 200,
         "ERROR: 'ten' is not a valid integer value"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        // Each case opens a new dialog, and clearing the log keeps earlier messages out of the
        // comparison.
        Recorder->ClearLog();
        Server->Reply("/scripts/payoutparams", TCannedReply{c.Body, c.HttpStatus});
        Open();
        EXPECT_EQ(Recorder->Messages(), QStringList{c.Message});
        EXPECT_FALSE(Dialog->edReqCode->isEnabled());
        // An active Timer1 and a disabled input come before the dialog closes on its own, and the
        // wait allows up to five seconds for that.
        EXPECT_TRUE(Dialog->Timer1.isActive());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Dialog->isVisible(); }, 5000));
    }
}

TEST_F(ACPayoutTest, PayoutPageAddressHandedWithTheParametersWinsOverTheScriptAddress) {
    // An address stored in the terminal settings under PageAddressParam replaces the one from the
    // URL list; data1 and data2 are still appended.
    TermSettings().WriteParamText(TRegistryTermApp::ParamName(TF_ACPayout::PageAddressParam),
                                  "http://srv/scripts/browse_payoutac/77.31.99.abc");
    Open();
    EXPECT_EQ(Dialog->CppWebBrowser1->Url(),
              "http://srv/scripts/browse_payoutac/77.31.99.abc?data1=31&data2=77");
}

TEST_F(ACPayoutTest, ShowsThePayoutPageAndTakesOnlyLettersForTheRequestCode) {
    Open();
    // Without a stored address, the page comes from the BROWSE_PAYOUTAC entry, with data1 set to
    // 31 and data2 to 77.
    EXPECT_EQ(Dialog->CppWebBrowser1->Url(), UrlList().URL("BROWSE_PAYOUTAC", true) + "?data1=31&data2=77");
    EXPECT_TRUE(Dialog->edReqCode->isEnabled());
    EXPECT_FALSE(Dialog->edReceiptCode->isEnabled());
    EXPECT_FALSE(Dialog->memForce->isEnabled());
    for (const QLabel* amount : {Dialog->labAmount, Dialog->labCharge, Dialog->labTotal})
        EXPECT_EQ(amount->text(), "0.00") << "money before a check, not a bare zero";

    // The digit is refused with one beep and the letters are upper-cased, leaving seven letters.
    TypeText(Dialog->edReqCode, "abc1defg");
    EXPECT_EQ(Dialog->edReqCode->text(), "ABCDEFG");
    EXPECT_EQ(Recorder->Beeps(), 1);
    EXPECT_FALSE(Dialog->ReqCodeButton()->isEnabled());
    // The button is enabled only at exactly eight letters: seven and nine both disable it, and
    // Backspace steps back through eight to seven.
    TypeText(Dialog->edReqCode, "h");
    EXPECT_TRUE(Dialog->ReqCodeButton()->isEnabled());
    TypeText(Dialog->edReqCode, "i");
    EXPECT_FALSE(Dialog->ReqCodeButton()->isEnabled());
    TypeKey(Dialog->edReqCode, Qt::Key_Backspace, "\b");
    EXPECT_TRUE(Dialog->ReqCodeButton()->isEnabled());
    TypeKey(Dialog->edReqCode, Qt::Key_Backspace, "\b");
    EXPECT_FALSE(Dialog->ReqCodeButton()->isEnabled());
}

TEST_F(ACPayoutTest, EveryRequestStatusSwitchesTheInputsAndSaysWhatHappens) {
    struct TCase {
        std::string Reply;
        QString Message;
        bool ReceiptOn;
        bool CommentOn;
    };
    // 18 after 12 switches the reason off again; a new request code always switches the receipt code off.
    const TCase cases[] = {
        {StatusReply(12), "T289", true, true},
        {StatusReply(18), "Enter a valid Receipt Code to complete the transaction.", true, false},
        {StatusReply(17), "Payout locked", false, false},
        {StatusReply(20), "Payout has already been completed.", false, false},
        {StatusReply(21), "Payout has already been completed.", false, false},
        {StatusReply(99), "Unexpected status.", false, false},
        {"STATUS=0\r\nERRCODE=-3\r\nERRMSG=Unknown code\r\n", "Unknown code", false, false},
        {"STATUS=0\r\nREQSTATUS=12\r\nERRMSG=No code said\r\n", "No code said", false, false},
        {"STATUS=0\r\nERRCODE=0\r\nREQSTATUS=x\r\n", "'x' is not a valid integer value", false, false},
    };
    // The cases run in order on one open dialog, so each starts from the inputs the previous one
    // left.
    Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Reply);
        Recorder->ClearLog();
        Server->Reply("/scripts/requestpayout", c.Reply);
        Submit("ABCDEFGH");
        // Every request sends the login id, the session id and the typed code, whatever the
        // previous reply was.
        EXPECT_EQ(Server->LastRequest().FormPairs,
                  (TPairs{{"loginid", "77"}, {"sessionid", "5"}, {"rcode", "ABCDEFGH"}}));
        EXPECT_EQ(Recorder->Messages(), QStringList{c.Message});
        EXPECT_EQ(Dialog->edReceiptCode->isEnabled(), c.ReceiptOn);
        EXPECT_EQ(Dialog->memForce->isEnabled(), c.CommentOn);
    }
    // Replies without amounts leave the labels as the earlier status replies set them.
    EXPECT_EQ(Dialog->labAmount->text(), "EUR 20.00");
    EXPECT_EQ(Dialog->labCharge->text(), "EUR 1.50");
    EXPECT_EQ(Dialog->labTotal->text(), "EUR 18.50");
    EXPECT_EQ(Dialog->PayoutRequestId, "W-31");
}

TEST_F(ACPayoutTest, StatusElevenPaysAtOnceWithoutAReceiptCode) {
    Open();
    // Status 11 goes straight to effectpayout without waiting for a receipt code, sending an empty
    // rcode and comment, forc 0 and the request's WID.
    Server->Reply("/scripts/requestpayout", StatusReply(11));
    Submit("ABCDEFGH");
    const TRecordedRequest r = Server->LastRequest();
    EXPECT_EQ(r.Path, "/scripts/effectpayout");
    EXPECT_EQ(r.Form("rcode"), "");
    EXPECT_EQ(r.Form("comment"), "");
    EXPECT_EQ(r.Form("forc"), "0");
    EXPECT_EQ(r.Form("wid"), "W-31");
    // The success message carries the net amount, and the request field is emptied so the dialog
    // is ready for another code.
    EXPECT_EQ(Recorder->Messages(), QStringList{"T281, EUR18.50"});
    EXPECT_EQ(Dialog->labStatus->text(), "T281, EUR18.50");
    EXPECT_TRUE(Dialog->edReqCode->text().isEmpty());
    EXPECT_TRUE(Dialog->isVisible()) << "open for the next request code";
}

TEST_F(ACPayoutTest, TheReceiptCodeCompletesThePayoutAndClosesTheDialog) {
    Open();
    Submit("ABCDEFGH");
    // The receipt code takes digits only: the letter is dropped, and the button waits for the
    // sixth digit.
    TypeText(Dialog->edReceiptCode, "12a345");
    EXPECT_EQ(Dialog->edReceiptCode->text(), "12345");
    EXPECT_FALSE(Dialog->ReceiptCodeButton()->isEnabled());
    TypeText(Dialog->edReceiptCode, "6");
    EXPECT_TRUE(Dialog->ReceiptCodeButton()->isEnabled());

    Recorder->ClearLog();
    // A refused completion shows the server's ERRMSG after "ERROR: " and leaves the dialog open
    // for another try.
    Server->Reply("/scripts/effectpayout", "STATUS=0\r\nERRCODE=-4\r\nERRMSG=Wrong code\r\n");
    Dialog->ReceiptCodeButton()->Click();
    EXPECT_EQ(Recorder->Messages(), QStringList{"ERROR: Wrong code"});
    EXPECT_TRUE(Dialog->isVisible());

    Server->Reply("/scripts/effectpayout", "STATUS=0\r\nERRCODE=0\r\n");
    Dialog->ReceiptCodeButton()->Click();
    EXPECT_EQ(Server->LastRequest().Form("rcode"), "123456");
    EXPECT_EQ(Server->LastRequest().Form("wid"), "W-31");
    EXPECT_EQ(Recorder->Messages().last(), "T281");
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
}

// The reason may hold anything an operator types; it must reach the server as one value, whole.
TEST_F(ACPayoutTest, AForcedPayoutSendsItsReasonEncodedAndClosesBothDialogs) {
    // The reason holds an ampersand, an equals sign, a hash, a line break and non-ASCII letters,
    // each of which would split or cut a query if sent raw.
    const QString reason = QStringLiteral("Lost phone & card=gone #2\nKunde Ærø");
    for (const char* answer : {"STATUS=0\r\nERRCODE=0\r\n", "STATUS=0\r\nERRCODE=-1\r\nERRMSG=Refused\r\n"}) {
        SCOPED_TRACE(answer);
        Recorder->ClearLog();
        Server->Reply("/scripts/effectpayout", answer);
        Open();
        Submit("ABCDEFGH");
        Dialog->memForce->setFocus();
        TypeText(Dialog->memForce, "Lost phon");
        EXPECT_FALSE(Dialog->ForceButton()->isEnabled()) << "\"Lost pho\" and its line break are 10";
        TypeText(Dialog->memForce, "e");
        EXPECT_TRUE(Dialog->ForceButton()->isEnabled());
        Dialog->memForce->setPlainText(reason);

        bool confirmShown = false;
        // The confirmation is answered from inside its own event loop: the single-shot timer fires
        // once exec has started, records whether the dialog showed T356, and presses OK.
        Recorder->OnModal("TF_ForcePayout", [&confirmShown](QDialog& shown) {
            auto& confirm = static_cast<TF_ForcePayout&>(shown);
            QTimer::singleShot(0, &confirm, [&confirm, &confirmShown] {
                confirmShown = confirm.isVisible() && confirm.memForceInfo->toPlainText() == "T356";
                confirm.OkButton()->Click();
            });
            return confirm.exec();
        });
        Dialog->ForceButton()->Click();
        EXPECT_TRUE(confirmShown);
        const TRecordedRequest r = Server->LastRequest();
        EXPECT_EQ(r.Path, "/scripts/effectpayout");
        // The forced payout travels in the query: rcode is 0000, forc is 1, and the reason's line
        // break arrives as CR LF, with one more CR LF appended.
        EXPECT_EQ(r.QueryPairs, (TPairs{{"data1", "31"},
                                        {"rcode", "0000"},
                                        {"forc", "1"},
                                        {"comment", "Lost phone & card=gone #2\r\nKunde Ærø\r\n"},
                                        {"wid", "W-31"}}));
        // The absence of a raw hash shows that the reason's # was percent-encoded instead of
        // cutting the query short.
        EXPECT_EQ(r.Query.find('#'), std::string::npos);
        EXPECT_EQ(Recorder->Messages().last(),
                  std::string(answer).find("Refused") == std::string::npos ? "T281" : "ERROR: Refused");
        EXPECT_FALSE(Dialog->isVisible()) << "closed whatever the server said";
    }
}

TEST_F(ACPayoutTest, ACancelledForcedPayoutStillClosesThePayoutDialog) {
    Open();
    Submit("ABCDEFGH");
    Dialog->memForce->setPlainText("reason long enough");
    Recorder->OnModal("TF_ForcePayout", [](QDialog& shown) {
        auto& confirm = static_cast<TF_ForcePayout&>(shown);
        QTimer::singleShot(0, &confirm, [&confirm] { confirm.CancelButton()->Click(); });
        return confirm.exec();
    });
    TypeKey(Dialog->memForce, Qt::Key_Space, " ");
    const size_t before = Server->RequestCount();
    Dialog->ForceButton()->Click();
    // Cancelling the confirmation sends nothing, yet the payout dialog still closes.
    EXPECT_EQ(Server->RequestCount(), before);
    EXPECT_FALSE(Dialog->isVisible());
}

// The real modal loop: the operator asks about a request code and closes the dialog.
TEST_F(ACPayoutTest, TheDialogRunsModallyUntilClosed) {
    Recorder->OnModal("TF_ACPayout", [](QDialog& shown) {
        auto& dialog = static_cast<TF_ACPayout&>(shown);
        QTimer::singleShot(0, &dialog, [&dialog] {
            TypeText(dialog.edReqCode, "qwertyui");
            dialog.ReqCodeButton()->Click();
            dialog.CloseButton()->Click();
        });
        return dialog.exec();
    });
    TF_ACPayout dialog(nullptr);
    // Closing the dialog makes RunModal return ResultAbort, and the lowercase code was sent
    // upper-cased.
    EXPECT_EQ(Dialogs::RunModal(dialog), TF_ACPayout::ResultAbort);
    EXPECT_EQ(Recorder->Messages(), QStringList{"T289"});
    EXPECT_EQ(Server->LastRequest().Form("rcode"), "QWERTYUI");
}
