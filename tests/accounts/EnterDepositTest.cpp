/*
 * Drives the deposit dialog: naming a client by mobile number or account ID, choosing a country
 * code, sending the deposit to placedeposit and printing its receipt. The fixture's codes reply
 * gives three countries and the terminal's code 44. Accepted answers each deposit unless a test
 * installs another reply. Inputs are typed key by key through Type, so the dialog's filters, beeps
 * and enabling rules act as they would for an operator. Results are read from the recorded
 * requests, the recorder's messages and beeps, and the printed texts.
 */
#include "accounts/EnterDeposit.h"
#include "AccountsFixture.h"
#include "KeyInput.h"
#include "LocaleScope.h"
#include "accounts/OpenClientAC.h"
#include "net/HttpBaseConnection.h"
#include "platform/DateTimeText.h"
#include "platform/Dialogs.h"
#include "platform/TerminalButton.h"
#include "settings/RegistryTermApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// An accepted deposit: receipt 812, the time spread over six fields, and the amount credited with
// the new balance.
const char* const Accepted = "STATUS=0\r\nERRCODE=0\r\nRECEIPT=812\r\nTRANSNUM=T1\r\nDATEDAY=13\r\n"
                             "DATEMONTH=12\r\nDATEYEAR=2026\r\nDATEHOUR=9\r\nDATEMIN=5\r\nDATESEC=7\r\n"
                             "AMOUNT=12.50\r\nBALANCE=112.50\r\n";

// Built through DateTimeText, as the receipt prints the reply's time, so the expected text follows
// the same format.
QString TransTime() {
    return DateTimeText(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
}

} // namespace

class EnterDepositTest : public TAccountsFixture {
protected:
    void SetUp() override {
        TAccountsFixture::SetUp();
        StoreNumberedTexts({TF_EnterDeposit::DepositDoneText, TF_EnterDeposit::NewBalanceText});
        Server->Reply("/scripts/placedeposit", Accepted);
        Dialog = std::make_unique<TF_EnterDeposit>(nullptr);
        Dialog->show();
    }
    void TearDown() override {
        Dialog.reset();
        TAccountsFixture::TearDown();
    }
    // Clearing first leaves the field holding only what is typed, key by key.
    void Type(QLineEdit* edit, const QString& text) {
        edit->clear();
        TypeText(edit, text);
    }
    bool OkEnabled() const { return Dialog->OkButton()->isEnabled(); }
    std::vector<TRecordedRequest> Deposits() const { return Server->RequestsTo("/scripts/placedeposit"); }

    std::unique_ptr<TF_EnterDeposit> Dialog;
};

TEST_F(EnterDepositTest, MobileAndAccountExcludeEachOtherAndOkWantsAClientAndAnAmount) {
    EXPECT_EQ(Dialog->windowTitle(), "T232");
    // The code starts as TERMTELCODE from the fixture's codes reply.
    EXPECT_EQ(Dialog->edIntTelCode->text(), "44") << "the terminal's own code";
    EXPECT_FALSE(OkEnabled());

    // The x is swallowed with a beep, and a mobile number disables the account field so a client
    // is named one way only.
    Type(Dialog->edMobNum, "07x1");
    EXPECT_EQ(Dialog->edMobNum->text(), "071");
    EXPECT_FALSE(Dialog->edCustID->isEnabled());
    EXPECT_FALSE(OkEnabled()) << "a client but no amount";
    // The a is dropped with the second beep, while the decimal point stays.
    Type(Dialog->edAmount, "1a2.5");
    EXPECT_EQ(Dialog->edAmount->text(), "12.5");
    EXPECT_EQ(Recorder->Beeps(), 2);
    EXPECT_TRUE(OkEnabled());
    Dialog->edMobNum->clear();
    EXPECT_TRUE(Dialog->edCustID->isEnabled());
    EXPECT_FALSE(OkEnabled()) << "an amount but no client";

    // The ID is uppercased as it is typed and disables both the mobile field and the country list.
    Type(Dialog->edCustID, "ab-7");
    EXPECT_EQ(Dialog->edCustID->text(), "AB-7");
    EXPECT_FALSE(Dialog->edMobNum->isEnabled());
    EXPECT_FALSE(Dialog->cbIntTelCodes->isEnabled());
    EXPECT_TRUE(OkEnabled());
    Dialog->edCustID->clear();
    EXPECT_TRUE(Dialog->edMobNum->isEnabled());
    EXPECT_TRUE(Dialog->cbIntTelCodes->isEnabled());
    EXPECT_EQ(Recorder->Beeps(), 2);
}

TEST_F(EnterDepositTest, CountryListFollowsEuropeOnlyAndTheLetterKeys) {
    // The two listed are the fixture's countries with EU=1.
    EXPECT_EQ(Dialog->cbIntTelCodes->count(), 2);
    Type(Dialog->edMobNum, "555");
    // Clicking Europe-only stores the choice in the terminal settings, lists only the non-EU
    // country and empties the mobile number.
    Dialog->cbEuOnly->click();
    EXPECT_FALSE(TermSettings().TeleAreaIntl());
    EXPECT_EQ(Dialog->cbIntTelCodes->itemText(0), "Norway, 47");
    EXPECT_EQ(Dialog->cbIntTelCodes->count(), 1);
    EXPECT_TRUE(Dialog->edMobNum->text().isEmpty());

    Dialog->cbEuOnly->click();
    // A digit picks no country: it beeps and leaves 44, while f below selects Finland and its code
    // with a leading blank.
    TypeKey(Dialog->cbIntTelCodes, Qt::Key_5, "5");
    EXPECT_EQ(Recorder->Beeps(), 1);
    EXPECT_EQ(Dialog->edIntTelCode->text(), "44");
    TypeKey(Dialog->cbIntTelCodes, Qt::Key_F, "f");
    EXPECT_EQ(Dialog->cbIntTelCodes->currentText(), "Finland, 358");
    EXPECT_EQ(Dialog->edIntTelCode->text(), " 358");
    // Refilling the list reuses the codes already fetched, so only one request was made.
    EXPECT_EQ(Server->RequestCount(), 1u) << "the codes come once per connection";
}

TEST_F(EnterDepositTest, ADepositIsSentAsTypedAndPrinted) {
    struct TCase {
        const char* Country; // a letter choosing a country, or none for the terminal's code
        bool TillRoll;
        const char* Phone;
        const char* Account;
    };
    // One case keeps the terminal code on a sheet, and the other picks Sweden with s on a till
    // roll. The code's leading blank is sent in DACPHONE and printed before the account's dash.
    const TCase cases[] = {{nullptr, false, "44701234", "44-701234"}, {"s", true, " 46701234", " 46-701234"}};
    // Under a German locale the amount is typed with a decimal comma and sent as typed, while the
    // receipts print 12.50.
    const TLocaleScope german{QLocale(QLocale::German, QLocale::Germany)};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Phone);
        if (c.Country)
            TypeKey(Dialog->cbIntTelCodes, Qt::Key_S, c.Country);
        Type(Dialog->edMobNum, "701234");
        Type(Dialog->edAmount, "12,5");
        const QStringList printed = Printed(c.TillRoll, [this] { Dialog->OkButton()->Click(); });
        const TRecordedRequest r = Server->LastRequest();
        EXPECT_EQ(r.FormPairs.size(), 4u);
        EXPECT_EQ(r.FormPairs[0], (std::pair<std::string, std::string>{"BET_TYPE", "40000"}));
        EXPECT_EQ(r.FormPairs[1], (std::pair<std::string, std::string>{"DACPHONE", c.Phone}));
        EXPECT_EQ(r.FormPairs[2], (std::pair<std::string, std::string>{"AMOUNT", "12,5"}));
        EXPECT_EQ(r.FormPairs[3].first, "RND");
        EXPECT_EQ(Dialog->ReceiptNo, 812);
        // The till roll frames the header and title with full-width rules and puts the currency
        // before the amount; the sheet has neither.
        if (c.TillRoll) {
            EXPECT_EQ(printed, (QStringList{Rule(u'-'), "Corner Bets", " ", "T225", Rule(u'-'), " ", "T187",
                                            TransTime(), "T38", "812", " ", "T229", c.Account, "T175",
                                            "EUR    12.50", Rule(u'.'), Rule(u'.')}));
        } else {
            EXPECT_EQ(printed, (QStringList{"Corner Bets", "T187", TransTime(), "T229", c.Account, "T38",
                                            "812", "T224", " 12.50"}));
        }
        // After success the inputs clear, Ok goes off and the dialog stays open, with its label
        // pairing the reply's AMOUNT and BALANCE with the currency.
        EXPECT_TRUE(Dialog->edMobNum->text().isEmpty());
        EXPECT_TRUE(Dialog->edAmount->text().isEmpty());
        EXPECT_FALSE(OkEnabled());
        EXPECT_TRUE(Dialog->isVisible()) << "open for the next deposit";
        EXPECT_EQ(Dialog->labDepositDone->text(), "T480 EUR 12.50\nT481 EUR 112.50");
    }
    EXPECT_TRUE(Recorder->Messages().isEmpty());
}

TEST_F(EnterDepositTest, ARefusedOrUnprintableDepositLeavesTheInputs) {
    struct TCase {
        std::string Body;
        int HttpStatus;
        QString Message;
    };
    // An ERRMSG shows as it is, and without one the generic text shows. HTTP 500 adds a second
    // text. A non-numeric date field fails when the accepted reply is read, with the conversion's
    // own message.
    const TCase cases[] = {
        {"STATUS=0\r\nERRCODE=-4\r\nERRMSG=No such account\r\n", 200, "No such account"},
        {"STATUS=0\r\nERRCODE=-4\r\n", 200, "T384"},
        {"down", 500, "T384, T385"},
        {"STATUS=0\r\nERRCODE=0\r\nRECEIPT=9\r\nDATEDAY=x\r\nDATEMONTH=1\r\nDATEYEAR=2026\r\n"
         "DATEHOUR=1\r\nDATEMIN=1\r\nDATESEC=1\r\n",
         200, "'x' is not a valid integer value"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        Recorder->ClearLog();
        Server->Reply("/scripts/placedeposit", TCannedReply{c.Body, c.HttpStatus});
        Type(Dialog->edCustID, "AC1");
        Type(Dialog->edAmount, "5");
        const QStringList printed = Printed(false, [this] { Dialog->OkButton()->Click(); });
        // Every failure shows one message, prints nothing and keeps the inputs with Ok on, ready
        // to resend.
        EXPECT_EQ(Recorder->Messages(), QStringList{c.Message});
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(Dialog->edCustID->text(), "AC1");
        EXPECT_EQ(Dialog->edAmount->text(), "5");
        EXPECT_TRUE(OkEnabled());
    }
    // An accepted reply without RECEIPT still prints, with receipt number 0.
    Server->Reply("/scripts/placedeposit",
                  "STATUS=0\r\nERRCODE=0\r\nDATEDAY=1\r\nDATEMONTH=1\r\nDATEYEAR=2026\r\n"
                  "DATEHOUR=1\r\nDATEMIN=1\r\nDATESEC=1\r\n");
    const QStringList printed = Printed(false, [this] { Dialog->OkButton()->Click(); });
    EXPECT_TRUE(printed.contains("0")) << "no RECEIPT prints receipt number 0";
    EXPECT_EQ(Dialog->ReceiptNo, 0);
}

// A deposit whose reply was lost may have been credited: sending it again must carry the same RND so
// the server can answer the first result instead of crediting twice.
TEST_F(EnterDepositTest, ARetriedDepositKeepsItsRndAndANewOneDrawsAnother) {
    // The first send fails with HTTP 500 and the second is accepted.
    Server->ReplyInTurn("/scripts/placedeposit", std::vector<TCannedReply>{{"", 500}, {Accepted}});
    Type(Dialog->edCustID, "AC1");
    Type(Dialog->edAmount, "20");
    Printed(false, [this] {
        Dialog->OkButton()->Click();
        Dialog->OkButton()->Click();
    });
    ASSERT_EQ(Deposits().size(), 2u);
    const std::string first = Deposits()[0].Form("RND");
    EXPECT_EQ(Deposits()[1].Form("RND"), first);
    // RND lies strictly between 0 and 1000000000.
    EXPECT_GT(QString::fromStdString(first).toUInt(), 0u);
    EXPECT_LT(QString::fromStdString(first).toUInt(), 1000000000u);

    // The same client and amount again after a success are a new deposit.
    Type(Dialog->edCustID, "AC1");
    Type(Dialog->edAmount, "20");
    Server->Reply("/scripts/placedeposit", "STATUS=0\r\nERRCODE=-9\r\nERRMSG=busy\r\n");
    Dialog->OkButton()->Click();
    const std::string second = Deposits().back().Form("RND");
    EXPECT_NE(second, first);
    Dialog->OkButton()->Click();
    EXPECT_EQ(Deposits().back().Form("RND"), second) << "a refusal retried unchanged is the same deposit";
    Type(Dialog->edAmount, "25");
    Dialog->OkButton()->Click();
    EXPECT_NE(Deposits().back().Form("RND"), second) << "another amount is another deposit";
}

TEST_F(EnterDepositTest, CodesThatCannotBeLoadedCloseTheDialog) {
    Dialog.reset();
    // A fresh connection has no codes yet and must fetch them.
    InstallConnection(std::make_unique<THttpBaseConnection>());
    Server->Reply("/scripts/inttelcodes", "", 500);
    TF_EnterDeposit dialog(nullptr);
    dialog.show();
    // The fetch runs from the event loop after show. Its failure shows one message joining the
    // title and two texts, and it hides the dialog.
    QCoreApplication::processEvents();
    EXPECT_EQ(Recorder->Messages(), QStringList{"T232, T384T395"});
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(EnterDepositTest, TheHiddenButtonOpensANewAccountAndTakesItsFields) {
    EXPECT_TRUE(Dialog->btnNewAC->isHidden());
    // OnModal stands in for the new-account dialog. On Accepted its code, mobile number and amount
    // are copied over; on Rejected nothing is copied.
    Recorder->OnModal("TF_OpenClientAC", [](QDialog& shown) {
        auto& dialog = static_cast<TF_OpenClientAC&>(shown);
        dialog.edIntTelCode->setText(" 46");
        dialog.edMobNum->setText("70123");
        dialog.edAmount->setText("15");
        return int(QDialog::Accepted);
    });
    Dialog->btnNewAC->click();
    EXPECT_EQ(Dialog->edIntTelCode->text(), " 46");
    EXPECT_EQ(Dialog->edMobNum->text(), "70123");
    EXPECT_EQ(Dialog->edAmount->text(), "15");

    Recorder->OnModal("TF_OpenClientAC", [](QDialog& shown) {
        static_cast<TF_OpenClientAC&>(shown).edMobNum->setText("999999");
        return int(QDialog::Rejected);
    });
    Dialog->btnNewAC->click();
    EXPECT_EQ(Dialog->edMobNum->text(), "70123");
}

// The real modal loop: the operator takes a deposit and closes the dialog.
TEST_F(EnterDepositTest, TheDialogRunsModallyUntilClosed) {
    Dialog.reset();
    // The lowercase ID is sent uppercased as DAC, since an account rather than a phone names the
    // client, and Close returns Rejected.
    Recorder->OperateModal<TF_EnterDeposit>([](TF_EnterDeposit& dialog) {
        TypeText(dialog.edCustID, "ac9");
        TypeText(dialog.edAmount, "7");
        dialog.OkButton()->Click();
        dialog.CloseButton()->Click();
    });
    TF_EnterDeposit dialog(nullptr);
    const QStringList printed =
        Printed(false, [&dialog] { EXPECT_EQ(Dialogs::RunModal(dialog), QDialog::Rejected); });
    EXPECT_EQ(Server->LastRequest().Form("DAC"), "AC9");
    EXPECT_TRUE(printed.contains("AC9"));
}
