/*
 * Tests the dialog that lets the operator have a receipt printed or sent by SMS. The fixture's
 * Server answers /scripts/inttelcodes with the country list and /scripts/smsreceipt with the send
 * result. Showing the dialog loads the calling codes. Whether a printer is selected in the
 * settings, together with the stored ReceiptType, decides which choice starts selected and whether
 * printing can be chosen at all. Typing goes through TypeText, so the number field's filtering and
 * beeps run as for keys. Clicking OK sends the code and number as mob, with the constructor's
 * string as bid.
 */
#include "receipts/SelectReceiptType.h"
#include "GlobalsFixture.h"
#include "KeyInput.h"
#include "net/HttpBaseConnection.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Three countries, two of them flagged EU, and a terminal code of 353 that the code field shows
// before any choice.
const char* const CodesReply = "STATUS=0\r\nERRCODE=0\r\n"
                               "CID_1=1\r\nCCODE_1=SE\r\nTELCODE_1=46\r\nCOUNTRY_1=Sweden\r\nEU_1=1\r\n"
                               "CID_2=2\r\nCCODE_2=NO\r\nTELCODE_2=47\r\nCOUNTRY_2=Norway\r\nEU_2=0\r\n"
                               "CID_3=3\r\nCCODE_3=IE\r\nTELCODE_3=353\r\nCOUNTRY_3=Ireland\r\nEU_3=1\r\n"
                               "TERMTELCODE=353\r\n";
const char* const SentReply = "STATUS=0\r\nERRCODE=0\r\nSMSSTATUS=1\r\nSMSMSG=Sent to +46 70 123 45 67.\r\n";
// Accepted at the HTTP level but refused; its SMSMSG is what the operator sees.
const char* const RefusedReply =
    "STATUS=0\r\nERRCODE=-3602\r\nSMSSTATUS=0\r\nSMSMSG=This is not a valid mobile number.\r\n";

} // namespace

class SelectReceiptTypeTest : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        // The dialog's captions and messages, stored by text number; Recorder collects the
        // messages so the tests can read them.
        StoreTexts({{73, "OK"}, {338, "SMS sent"}, {384, "No connection"}, {345, "Receipt"}});
        Server->Reply("/scripts/inttelcodes", CodesReply);
        Server->Reply("/scripts/smsreceipt", SentReply);
    }
    // Marks a printer as selected and stores ReceiptType. The tests show 1 starting on SMS and 0
    // on print.
    static void ConfigurePrinter(int receiptType) {
        TRegistryPrinterCfg(ApplicationName()).SetPrnTypeSelected(true);
        TermSettings().WriteInt(TRegistryBase::DataKey(), "ReceiptType", receiptType);
    }
    std::vector<TRecordedRequest> SmsRequests() const { return Server->RequestsTo("/scripts/smsreceipt"); }
};

TEST_F(SelectReceiptTypeTest, WithoutAPrinterOnlySmsAndOkWaitsForSixCharacters) {
    TF_SelectReceiptType dialog("17");
    dialog.show();
    EXPECT_EQ(dialog.SelectedItem(), TF_SelectReceiptType::ItemSms);
    // Without a printer the type choice is disabled and SMS is the only way.
    EXPECT_FALSE(dialog.rgSelectType->isEnabled());
    EXPECT_TRUE(dialog.panMobNumber->isEnabled());
    EXPECT_EQ(dialog.edIntTelCode->text(), "353");
    EXPECT_EQ(dialog.cbIntTelCodes->count(), 2) << "Europe Only starts ticked";

    // The letter and the hyphen are refused with one beep each; digits and the dot are kept.
    TypeText(dialog.edMobNum, "08a5-.1");
    EXPECT_EQ(dialog.edMobNum->text(), "085.1");
    EXPECT_EQ(Recorder->Beeps(), 2);
    EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "five characters";
    TypeText(dialog.edMobNum, "2");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // MobileText is the code field followed by the number: 353 then 085.12.
    EXPECT_EQ(dialog.MobileText, "353085.12");
}

TEST_F(SelectReceiptTypeTest, SmsGoesBehindTheChosenCountryAndNothingIsPrintedAfterIt) {
    ConfigurePrinter(1);
    TF_SelectReceiptType dialog("17");
    dialog.show();
    ASSERT_EQ(dialog.SelectedItem(), TF_SelectReceiptType::ItemSms);
    ASSERT_TRUE(dialog.rgSelectType->isEnabled());
    TypeText(dialog.edMobNum, "701234567");
    TypeText(dialog.cbIntTelCodes, "s");
    // Typing s in the country list selects Sweden. Its code shows as " 46" with a leading space
    // and goes into MobileText unchanged.
    EXPECT_EQ(dialog.edIntTelCode->text(), " 46");
    EXPECT_EQ(dialog.MobileText, " 46701234567") << "a country chosen after the number counts";

    dialog.OkButton()->Click();
    const auto sms = SmsRequests();
    ASSERT_EQ(sms.size(), 1u);
    EXPECT_EQ(sms[0].Form("bid"), "17");
    EXPECT_EQ(sms[0].Form("mob"), " 46701234567");
    // One message, the SMS sent caption, and the dialog is accepted with SMS still selected.
    EXPECT_EQ(Recorder->Messages(), QStringList({"SMS sent"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedItem(), TF_SelectReceiptType::ItemSms);
    EXPECT_TRUE(dialog.SmsSent());
}

TEST_F(SelectReceiptTypeTest, RefusedSmsShowsTheServersTextAndStaysOpen) {
    Server->Reply("/scripts/smsreceipt", RefusedReply);
    TF_SelectReceiptType dialog("17");
    dialog.show();
    TypeText(dialog.edMobNum, "123456");
    dialog.OkButton()->Click();
    // The server's SMSMSG is shown as it stands.
    EXPECT_EQ(Recorder->Messages(), QStringList({"This is not a valid mobile number."}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.SmsSent());
    EXPECT_EQ(SmsRequests().at(0).Form("mob"), "353123456") << "the terminal's own code before a choice";
}

TEST_F(SelectReceiptTypeTest, UnloadableCountryListFallsBackToPrintAndSendsTheBareNumber) {
    // Both scripts answer 500, so loading the codes and sending both fail.
    Server->Reply("/scripts/inttelcodes", "broken", 500);
    Server->Reply("/scripts/smsreceipt", "broken", 500);
    ConfigurePrinter(1);
    {
        TF_SelectReceiptType dialog("5");
        dialog.show();
        EXPECT_EQ(Recorder->Messages(), QStringList({"No connection"}));
        // With a printer, the failed load falls back to print and disables the number panel.
        EXPECT_EQ(dialog.SelectedItem(), TF_SelectReceiptType::ItemPrint);
        EXPECT_FALSE(dialog.panMobNumber->isEnabled());
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
    }
    // Without a printer, SMS is forced, the code field stays empty and the number goes out with
    // nothing in front.
    TRegistryPrinterCfg(ApplicationName()).SetPrnTypeSelected(false);
    Recorder->ClearLog();
    TF_SelectReceiptType dialog("5");
    dialog.show();
    EXPECT_EQ(dialog.SelectedItem(), TF_SelectReceiptType::ItemSms);
    EXPECT_EQ(dialog.edIntTelCode->text(), "");
    TypeText(dialog.edMobNum, "0851234567");
    dialog.OkButton()->Click();
    EXPECT_EQ(SmsRequests().at(0).Form("mob"), "0851234567");
    // One No connection comes from the failed list load and one from the failed send, since the
    // log was cleared between the dialogs.
    EXPECT_EQ(Recorder->Messages(), QStringList({"No connection", "No connection"}));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SelectReceiptTypeTest, UncheckingEuropeOnlyIsStoredAtOnceAndListsTheOthers) {
    ConfigurePrinter(0);
    TF_SelectReceiptType dialog("5");
    dialog.show();
    EXPECT_EQ(dialog.SelectedItem(), TF_SelectReceiptType::ItemPrint);
    // Switching to SMS with no number typed leaves OK disabled.
    dialog.rbSms->click();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // The tick is written to the terminal settings at once, and the list then holds the one
    // country not flagged EU.
    dialog.cbEuOnly->click();
    EXPECT_FALSE(TermSettings().TeleAreaIntl());
    ASSERT_EQ(dialog.cbIntTelCodes->count(), 1);
    EXPECT_EQ(dialog.cbIntTelCodes->itemText(0), "Norway, 47");
    EXPECT_EQ(Server->RequestCount(), 1u) << "the codes come from memory the second time";
}

// Counters take turns at one terminal in the same run: each is offered its own calling code, fetched
// afresh for its session whether the previous counter logged off or the next one simply logged on.
TEST_F(SelectReceiptTypeTest, EachLogonFetchesItsOwnCountryCodes) {
    Server->Reply("/scripts/logout", "STATUS=0\r\n");
    // Each logon installs a login reply that echoes the SessionID it was sent, and a country list
    // whose only code is also the terminal's own.
    const auto logOn = [this](const char* user, const char* code) {
        Server->ReplyWith("/scripts/login", [](const TRecordedRequest& r) {
            return TCannedReply{"STATUS=0\r\nERRCODE=0\r\nTerminalID=31\r\nLoginID=4400\r\nSessionID=" +
                                r.Form("SessionID") + "\r\n"};
        });
        Server->Reply("/scripts/inttelcodes", std::string("STATUS=0\r\nCID_1=1\r\nTELCODE_1=") + code +
                                                  "\r\nCOUNTRY_1=Home\r\nEU_1=1\r\nTERMTELCODE=" + code +
                                                  "\r\n");
        ASSERT_TRUE(Connection().Logon(Url("LOGIN"), user, "pw", false));
    };
    // A fresh dialog on each call reports the code it suggests.
    const auto suggested = [] {
        TF_SelectReceiptType dialog("17");
        dialog.show();
        return dialog.edIntTelCode->text();
    };
    logOn("dublin", "353");
    EXPECT_EQ(suggested(), "353");
    Connection().Logout(Url("LOGOUT"), 4400);
    logOn("berlin", "49");
    EXPECT_EQ(suggested(), "49");
    // The same counter again, with no logout between, still brings a third fetch.
    logOn("dublin", "353");
    EXPECT_EQ(suggested(), "353");
    EXPECT_EQ(Server->RequestsTo("/scripts/inttelcodes").size(), 3u);
}

// The real modal loop, answered by a timer as an operator would: a printed receipt when print is chosen,
// none after an SMS the server took.
TEST_F(SelectReceiptTypeTest, ChooseReceiptRunsTheModalLoop) {
    ConfigurePrinter(0);
    // OnModal takes the place of the dialog's modal run. The zero-delay single shot clicks OK once
    // exec has started its loop.
    Recorder->OnModal("TF_SelectReceiptType", [](QDialog& shown) {
        auto& dialog = static_cast<TF_SelectReceiptType&>(shown);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.OkButton()->Click(); });
        return dialog.exec();
    });
    // With print chosen, ChooseReceipt returns true and no SMS goes out.
    EXPECT_TRUE(TF_SelectReceiptType::ChooseReceipt("9", nullptr));
    EXPECT_TRUE(SmsRequests().empty());

    // ReceiptType 1 starts on SMS; with a number typed, OK sends it and ChooseReceipt returns
    // false.
    TermSettings().WriteInt(TRegistryBase::DataKey(), "ReceiptType", 1);
    Recorder->OnModal("TF_SelectReceiptType", [](QDialog& shown) {
        auto& dialog = static_cast<TF_SelectReceiptType&>(shown);
        QTimer::singleShot(0, &dialog, [&dialog] {
            TypeText(dialog.edMobNum, "701234567");
            dialog.OkButton()->Click();
        });
        return dialog.exec();
    });
    EXPECT_FALSE(TF_SelectReceiptType::ChooseReceipt("9", nullptr));
    EXPECT_EQ(SmsRequests().size(), 1u);
}
