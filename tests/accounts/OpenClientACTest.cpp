/*
 * Drives the new-account dialog against the openac script: which inputs enable Ok, how an e-mail
 * fills the user name, how each ERRCODE becomes a message, and the form and receipt that follow.
 * The default reply accepts the account as client77. Only an accepted account prints and clears
 * the inputs. A refusal keeps the inputs and the dialog open, and an HTTP failure closes it.
 */
#include "accounts/OpenClientAC.h"
#include "AccountsFixture.h"
#include "KeyInput.h"
#include "platform/Dialogs.h"
#include "platform/TerminalButton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

class OpenClientACTest : public TAccountsFixture {
protected:
    void SetUp() override {
        TAccountsFixture::SetUp();
        Server->Reply("/scripts/openac", "STATUS=0\r\nERRCODE=0\r\nUSERNAME=client77\r\n");
        Dialog = std::make_unique<TF_OpenClientAC>(nullptr);
        Dialog->show();
    }
    void TearDown() override {
        Dialog.reset();
        TAccountsFixture::TearDown();
    }
    bool OkEnabled() const { return Dialog->OkButton()->isEnabled(); }

    std::unique_ptr<TF_OpenClientAC> Dialog;
};

TEST_F(OpenClientACTest, OkFollowsThePhoneTheUserNameAndTheEmail) {
    EXPECT_EQ(Dialog->windowTitle(), "T241");
    EXPECT_EQ(Dialog->memHelp->toPlainText(), "T352");
    EXPECT_EQ(Dialog->edIntTelCode->text(), "44");
    EXPECT_FALSE(OkEnabled());
    // The x is dropped without a beep, unlike in the deposit dialog.
    TypeText(Dialog->edMobNum, "70x12");
    EXPECT_EQ(Dialog->edMobNum->text(), "7012");
    EXPECT_EQ(Recorder->Beeps(), 0) << "swallowed without a beep";
    EXPECT_FALSE(OkEnabled());
    // Four digits leave Ok off, and the fifth enables it.
    TypeText(Dialog->edMobNum, "3");
    EXPECT_TRUE(OkEnabled());
    // With a phone entered, the e-mail leaves the user name empty.
    TypeText(Dialog->edEmail, "john.smith@mail.example");
    EXPECT_TRUE(Dialog->edUserName->text().isEmpty()) << "a phone needs no name from the address";
    Dialog->edMobNum->clear();
    EXPECT_FALSE(OkEnabled());

    struct TCase {
        const char* Email;
        const char* UserName;
        bool Ok;
    };
    // Without a phone the e-mail's local part fills the user name, cut to 19 characters. A
    // four-letter name leaves Ok off, while five letters, as abcde below, turn it on.
    const TCase cases[] = {
        {"john.smith@mail.example", "john.smith", true},
        {"abcd@mail.example", "abcd", false},
        {"a.very.long.local.part.indeed@x.org", "a.very.long.local.p", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Email);
        Dialog->edUserName->clear();
        Dialog->edEmail->clear();
        TypeText(Dialog->edEmail, c.Email);
        EXPECT_EQ(Dialog->edUserName->text(), c.UserName);
        EXPECT_EQ(OkEnabled(), c.Ok);
    }
    Dialog->edEmail->clear();
    Dialog->edUserName->clear();
    TypeText(Dialog->edUserName, "abcde");
    EXPECT_TRUE(OkEnabled());
}

TEST_F(OpenClientACTest, EveryErrCodeHasItsMessageAndOnlyZeroPrints) {
    struct TCase {
        std::string Reply;
        QString Message;
    };
    // A missing ERRCODE counts as 0. Codes -220 and -500 share a text, and codes without a text of
    // their own show ERRMSG.
    const TCase cases[] = {
        {"ERRCODE=0\r\n", "T246"},
        {"\r\n", "T246"},
        {"ERRCODE=-3\r\n", "T234"},
        {"ERRCODE=-205\r\n", "T237"},
        {"ERRCODE=-220\r\n", "T247"},
        {"ERRCODE=-500\r\n", "T247"},
        {"ERRCODE=-501\r\n", "T235"},
        {"ERRCODE=-7000\r\n", "T238"},
        {"ERRCODE=-7032\r\n", "T239"},
        {"ERRCODE=-203\r\nERRMSG=Name taken\r\n", "Name taken"},
        {"ERRCODE=-9\r\nERRMSG=Odd\r\n", "Odd"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Reply);
        Recorder->ClearLog();
        Server->Reply("/scripts/openac", "STATUS=0\r\n" + c.Reply);
        Dialog->edUserName->setText("walker");
        const QStringList printed = Printed(false, [this] { Dialog->OkButton()->Click(); });
        EXPECT_EQ(Recorder->Messages(), QStringList{c.Message});
        // Only the success text T246 comes with a receipt and cleared inputs.
        const bool opened = c.Message == "T246";
        EXPECT_EQ(printed.isEmpty(), !opened);
        EXPECT_EQ(Dialog->edUserName->text().isEmpty(), opened) << "refused: the inputs stay";
        EXPECT_TRUE(Dialog->isVisible());
    }
}

TEST_F(OpenClientACTest, ThePhoneGoesWithoutBlanksAndTheReceiptShowsTheServersName) {
    // Sweden's code has a leading blank, which the form drops: data2 is 46701234 and data3 is the
    // empty user name.
    TypeKey(Dialog->cbTeleCodes, Qt::Key_S, "s");
    EXPECT_EQ(Dialog->edIntTelCode->text(), " 46");
    TypeText(Dialog->edMobNum, "701234");
    TypeText(Dialog->edEmail, "anna@mail.example");
    const QStringList roll = Printed(true, [&] { Dialog->OkButton()->Click(); });
    const TRecordedRequest r = Server->LastRequest();
    EXPECT_EQ(r.FormPairs, (TPairs{{"data2", "46701234"}, {"data3", ""}, {"data4", "anna@mail.example"}}));
    // The roll is 40 characters wide, and each row pads its label so the value sits at the end,
    // e.g. T227, 28 blanks and the 8-digit phone. The name printed is the server's client77.
    const QString rule(40, u'-');
    ASSERT_EQ(roll.size(), 10);
    EXPECT_EQ(roll.mid(0, 5), (QStringList{rule, "Corner Bets", rule, " ", "T248"}));
    // The time row is 39 characters, its label followed by 14 blanks.
    EXPECT_TRUE(roll[5].startsWith("T187" + QString(14, u' ')));
    EXPECT_EQ(roll[5].size(), 39);
    EXPECT_EQ(roll[7], "T227" + QString(28, u' ') + "46701234");
    EXPECT_EQ(roll[8], "T47" + QString(29, u' ') + "client77");
    EXPECT_EQ(roll[9], "T228" + QString(19, u' ') + "anna@mail.example");
    for (const auto& t : Canvas.Texts())
        EXPECT_EQ(t.FontName, "Fixedsys");
    // After success the code returns to 44 and the phone and name are cleared.
    EXPECT_EQ(Dialog->edIntTelCode->text(), "44") << "back to the terminal's own code";
    EXPECT_TRUE(Dialog->edMobNum->text().isEmpty());
    EXPECT_TRUE(Dialog->edUserName->text().isEmpty());

    Dialog->edUserName->setText("walker");
    // On a sheet the typed name follows its label, between the phone row and the e-mail row.
    const QStringList sheet = Printed(false, [&] { Dialog->OkButton()->Click(); });
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(sheet[0], "T248");
    EXPECT_EQ(sheet[1], "T187");
    EXPECT_LT(sheet.indexOf("T227"), sheet.indexOf("T47"));
    EXPECT_EQ(sheet.indexOf("walker"), sheet.indexOf("T47") + 1);
    EXPECT_GT(sheet.indexOf("T228"), sheet.indexOf("walker"));
}

TEST_F(OpenClientACTest, AFailedRequestClosesTheDialog) {
    // HTTP 500 shows the generic text and closes the dialog.
    Server->Reply("/scripts/openac", "", 500);
    Dialog->edUserName->setText("walker");
    Dialog->OkButton()->Click();
    EXPECT_EQ(Recorder->Messages(), QStringList{"T384"});
    EXPECT_FALSE(Dialog->isVisible());
}

// The real modal loop: the operator opens an account and closes the dialog.
TEST_F(OpenClientACTest, TheDialogRunsModallyUntilClosed) {
    Dialog.reset();
    // The zero timer holds the typing and clicks until exec's loop is running. The name reaches
    // the form as data3, and Close returns Rejected.
    Recorder->OnModal("TF_OpenClientAC", [](QDialog& shown) {
        auto& dialog = static_cast<TF_OpenClientAC&>(shown);
        QTimer::singleShot(0, &dialog, [&dialog] {
            TypeText(dialog.edUserName, "walker");
            dialog.OkButton()->Click();
            dialog.CloseButton()->Click();
        });
        return dialog.exec();
    });
    TF_OpenClientAC dialog(nullptr);
    Printed(false, [&dialog] { EXPECT_EQ(Dialogs::RunModal(dialog), QDialog::Rejected); });
    EXPECT_EQ(Recorder->Messages(), QStringList{"T246"});
    EXPECT_EQ(Server->LastRequest().Form("data3"), "walker");
}
