/*
 * Tests the win payout dialog against a canned server. A receipt number, typed or scanned, is
 * looked up at the getwin script, and the payout button sends the payout to inspay. The fixture
 * stores the message texts and default replies, builds and shows the dialog in SetUp, and destroys
 * it before tearing down the globals. Each test then reads the recorded requests and the
 * recorder's messages.
 */
#include "betting/PayoutBetWin.h"
#include "GlobalsFixture.h"
#include "KeyInput.h"
#include "platform/Dialogs.h"
#include "platform/TerminalButton.h"

#include <QImage>
#include <QLineEdit>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A win of 25.00 on bet 41, not yet paid.
const char* const WinReply = "STATUS=0\r\nERRCODE=0\r\nBETID=41\r\nAMOUNT=25.00\r\nPAYSTATUS=0\r\n";
// The reply to a successful payout, with its pay id.
const char* const PaidReply = "STATUS=0\r\nERRCODE=0\r\nPAYID=7\r\nBETID=41\r\nAMOUNT=25.00\r\n";

} // namespace

class PayoutBetWinTest : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        // Each text id maps to the message the recorder should show, so a case names the message
        // rather than the id.
        StoreTexts({{173, "No win"},
                    {216, "Paid already"},
                    {217, "Paid"},
                    {384, "No connection"},
                    {399, "Not settled"},
                    {428, "Type counter dot number"},
                    {424, "Refused"},
                    {TF_PayoutBetWin::LostBetText, "Lost"}});
        Server->Reply("/scripts/getwin", WinReply);
        Server->Reply("/scripts/inspay", PaidReply);
        Dialog = std::make_unique<TF_PayoutBetWin>(nullptr);
        Dialog->show();
    }
    void TearDown() override {
        // The dialog is destroyed before the fixture tears down its server and recorder.
        Dialog.reset();
        TGlobalsFixture::TearDown();
    }
    // Types the number and Enter, as the barcode scanner does.
    void Scan(const QString& number) {
        Dialog->edReceiptNo->clear();
        TypeText(Dialog->edReceiptNo, number);
        TypeKey(Dialog->edReceiptNo, Qt::Key_Return, QStringLiteral("\r"));
    }
    bool PayoutEnabled() const { return Dialog->PayoutButton()->isEnabled(); }

    std::unique_ptr<TF_PayoutBetWin> Dialog;
};

TEST_F(PayoutBetWinTest, TheNumberTakesDigitsAndEnterAsksForTheWin) {
    EXPECT_FALSE(Dialog->GetWinButton()->isEnabled());
    EXPECT_FALSE(PayoutEnabled());
    // The letter and the dash are dropped with a beep each: "9a0-01" keeps "9001" and beeps twice.
    TypeText(Dialog->edReceiptNo, "9a0-01");
    EXPECT_EQ(Dialog->edReceiptNo->text(), "9001");
    EXPECT_EQ(Recorder->Beeps(), 2);
    EXPECT_TRUE(Dialog->GetWinButton()->isEnabled());

    // Enter sends the look-up with Type 1; the reply fills in the amount and the bet id and
    // enables the payout.
    TypeKey(Dialog->edReceiptNo, Qt::Key_Return, QStringLiteral("\r"));
    const TRecordedRequest r = Server->LastRequest();
    EXPECT_EQ(r.Path, "/scripts/getwin");
    EXPECT_EQ(r.Form("Type"), "1");
    EXPECT_EQ(r.Form("RECEIPT"), "9001");
    EXPECT_EQ(Dialog->edAmount->text(), "25.00");
    EXPECT_EQ(Dialog->PayBetId, "41");
    EXPECT_TRUE(PayoutEnabled());
    EXPECT_TRUE(Recorder->Messages().isEmpty());
}

TEST_F(PayoutBetWinTest, EveryAnswerOfTheLookUpHasItsMessage) {
    struct TCase {
        std::string Body;
        int HttpStatus;
        QString Message; // empty: the payout is offered
    };
    const TCase cases[] = {
        {"STATUS=0\r\nERRCODE=2\r\n", 200, "Not settled"},
        {"STATUS=0\r\nERRCODE=3\r\n", 200, "Lost"},
        {"STATUS=0\r\nERRCODE=4\r\n", 200, "Type counter dot number"},
        {"STATUS=0\r\n", 200, "No win"},
        {"STATUS=0\r\nERRCODE=0\r\nBETID=0\r\nAMOUNT=5.00\r\n", 200, "No win"},
        {"STATUS=0\r\nERRCODE=0\r\nBETID=41\r\nPAYSTATUS=1\r\n", 200, "Paid already"},
        {"oops", 500, "No connection"},
        {"STATUS=0\r\nERRCODE=0\r\nBETID=41\r\nAMOUNT=8.00\r\n", 200, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        Scan("9001");
        // Each case first scans against the winning reply, so a failed look-up has to withdraw
        // that offer.
        ASSERT_TRUE(PayoutEnabled()) << "the offer of the last win stands until the next look-up";
        Recorder->ClearLog();
        Server->Reply("/scripts/getwin", TCannedReply{c.Body, c.HttpStatus});
        Scan("9002");
        // An empty message means the look-up offers the payout and shows nothing.
        EXPECT_EQ(Recorder->Messages(), c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        EXPECT_EQ(PayoutEnabled(), c.Message.isEmpty());
        Server->Reply("/scripts/getwin", WinReply);
    }
    // The amount comes from the last case's reply, 8.00.
    EXPECT_EQ(Dialog->edAmount->text(), "8.00");
}

// The operator reads the amount to hand over off the screen: it must not be greyed out like the field.
TEST_F(PayoutBetWinTest, TheAmountToPayReadsInDarkType) {
    Scan("9001");
    const QImage shown = Dialog->edAmount->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    // qGray runs from 0 to 255; a pixel below 60 means the amount is drawn in dark type.
    EXPECT_LT(darkest, 60);
}

TEST_F(PayoutBetWinTest, APayoutClearsTheFormAndAFailedOneLeavesItForARetry) {
    Scan("9001");
    // The server failed and wrote nothing; the retry pays. (A lost reply is answered the same way: the
    // server repeats the payout it made for this counter.)
    Server->Reply("/scripts/inspay", TCannedReply{"", 500});
    // A failed payout leaves the number, the amount and the button as they were.
    Dialog->PayoutButton()->Click();
    EXPECT_EQ(Recorder->Messages(), QStringList{"No connection"});
    EXPECT_EQ(Dialog->edReceiptNo->text(), "9001");
    EXPECT_EQ(Dialog->edAmount->text(), "25.00");
    EXPECT_TRUE(PayoutEnabled());

    Server->Reply("/scripts/inspay", PaidReply);
    Dialog->PayoutButton()->Click();
    const TRecordedRequest r = Server->LastRequest();
    // The payout is sent with Type 2 and the same receipt number.
    EXPECT_EQ(r.Form("Type"), "2");
    EXPECT_EQ(r.Form("RECEIPT"), "9001");
    EXPECT_EQ(Recorder->Messages().last(), "Paid");
    EXPECT_TRUE(Dialog->edReceiptNo->text().isEmpty());
    EXPECT_TRUE(Dialog->edAmount->text().isEmpty());
    EXPECT_FALSE(PayoutEnabled());
    EXPECT_FALSE(Dialog->GetWinButton()->isEnabled());
    EXPECT_TRUE(Dialog->isVisible()) << "open for the next receipt";

    // Another counter paid this bet between the look-up and the payout.
    Scan("9004");
    // ERRCODE 5 with pay id 0: the refusal shows, the number stays for the operator, and the
    // payout is turned off.
    Server->Reply("/scripts/inspay", "STATUS=0\r\nERRCODE=5\r\nPAYID=0\r\n");
    Dialog->PayoutButton()->Click();
    EXPECT_EQ(Recorder->Messages().last(), "Refused");
    EXPECT_EQ(Dialog->edReceiptNo->text(), "9004");
    EXPECT_FALSE(PayoutEnabled());
}

// The real modal loop: the operator scans, pays and cancels while the dialog runs.
TEST_F(PayoutBetWinTest, TheDialogRunsModallyUntilCancelled) {
    // The fixture's dialog goes first, so only the dialog run modally is open.
    Dialog.reset();
    // The script runs inside the modal loop: look up, pay, then cancel.
    Recorder->OperateModal<TF_PayoutBetWin>([](TF_PayoutBetWin& dialog) {
        TypeText(dialog.edReceiptNo, "9001");
        TypeKey(dialog.edReceiptNo, Qt::Key_Return, QStringLiteral("\r"));
        dialog.PayoutButton()->Click();
        dialog.CancelButton()->Click();
    });
    TF_PayoutBetWin dialog(nullptr);
    // Cancel ends the loop with Rejected, after the payout's "Paid" message.
    EXPECT_EQ(Dialogs::RunModal(dialog), QDialog::Rejected);
    EXPECT_EQ(Recorder->Messages(), QStringList{"Paid"});
    EXPECT_EQ(Server->LastRequest().Path, "/scripts/inspay");
}
