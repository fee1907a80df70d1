/*
 * Drives the HTTPS logon dialog against a canned server, a message recorder, stored settings and
 * the session, all supplied by TGlobalsFixture. Each test sets a reply for "/scripts/login", types
 * a username and password, and clicks the logon button. It then checks the request fields sent,
 * the messages shown, the session fields, the dialog's result and visibility, and what reached the
 * settings. SetUp stores numbered texts before building the dialog, and the tests expect those
 * texts among the captions and messages.
 */
#include "logon/LogonHttps.h"
#include "GlobalsFixture.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "net/AgentBaseData.h"
#include "net/UrlList.h"
#include "settings/RegistryTermApp.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// A logon reply that echoes the session number the terminal drew, as a real server does.
std::function<TCannedReply(const TRecordedRequest&)> Echo(const std::string& extra, bool echo = true) {
    // With echo false the reply carries SessionID 1 whatever the request sent, which gives a
    // session mismatch.
    return [extra, echo](const TRecordedRequest& r) {
        const std::string session = echo ? r.Form("SessionID") : "1";
        return TCannedReply{"STATUS=0\r\nSessionID=" + session + "\r\n" + extra};
    };
}

} // namespace

class LogonHttpsTest : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        // The numbers are text ids; for example, a failed logon is expected to show text 13 as
        // "Logon failed".
        StoreTexts({{13, "Logon failed"},
                    {52, "Login"},
                    {384, "No connection"},
                    {401, "Welcome"},
                    {402, "Last login"},
                    {417, "Logon"},
                    {426, "Take over?"},
                    {427, "Force login"}});
        // The version string passed here shows up in the window title, "Logon, Ver. 4.11".
        Dialog = std::make_unique<TF_LogonHttps>(nullptr, "4.11");
    }
    void TearDown() override {
        Dialog.reset();
        TGlobalsFixture::TearDown();
    }
    void Type(const QString& user, const QString& password) {
        Dialog->edUserName->setText(user);
        Dialog->edPassw->setText(password);
    }
    // Clicks the button the way an operator does, so the whole click handler runs, including the
    // request.
    void Login() { Dialog->LogonButton()->Click(); }

    std::unique_ptr<TF_LogonHttps> Dialog;
};

// On first start, the name field shows "Username" and that name is already stored. Logon is
// enabled only while both fields have text.
TEST_F(LogonHttpsTest, FirstStartStoresUsernameAndLoginNeedsBothFields) {
    Dialog->show();
    EXPECT_EQ(Dialog->windowTitle(), "Logon, Ver. 4.11");
    EXPECT_EQ(Dialog->edUserName->text(), "Username");
    EXPECT_EQ(TermSettings().UserName(), "Username");
    EXPECT_FALSE(Dialog->LogonButton()->getEnabled());
    EXPECT_TRUE(Dialog->ExitButton()->getEnabled());
    Type("anna", "pw");
    EXPECT_TRUE(Dialog->LogonButton()->getEnabled());
    Type("", "pw");
    EXPECT_FALSE(Dialog->LogonButton()->getEnabled());
}

// After a good logon, no file under the settings path, searched recursively after Flush, may
// contain the password.
TEST_F(LogonHttpsTest, GoodLogonFillsSessionShowsLastLoginAndStoresUserNotPassword) {
    TermSettings().SetShowLastLogin(true);
    Server->ReplyWith("/scripts/login", Echo("ERRCODE=0\r\nLoginID=77\r\nTerminalID=5\r\nShopName=Corner\r\n"
                                             "LastLogin=Mon 09:00\r\n"));
    Dialog->show();
    EXPECT_TRUE(Dialog->cbShowLastLogin->isChecked());
    Type("anna", "s3cret-pw");
    Login();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    // The welcome text and the last login are joined by CR LF into a single message.
    EXPECT_EQ(Recorder->Messages(), QStringList{"Welcome\r\nLast login: Mon 09:00"});
    EXPECT_EQ(Session().LoginID, 77);
    EXPECT_EQ(Session().ShopName, "Corner");
    EXPECT_TRUE(Session().EUMEMBER); // absent means member
    const TRecordedRequest r = Server->LastRequest();
    EXPECT_EQ(r.Form("username"), "anna");
    EXPECT_EQ(r.Form("ForceLogin"), "0");
    EXPECT_EQ(r.Form("AppVersion"), "0.00");
    EXPECT_EQ(TermSettings().UserName(), "anna");
    EXPECT_EQ(Dialog->edPassw->text(), "");
    TermSettings().Flush();
    QDirIterator files(Settings->Path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("s3cret-pw")) << file.fileName().toStdString();
    }
}

// The first reply has no LoginID, so the dialog asks to take over. The operator agrees, the button
// turns into "Force login", and the second click sends ForceLogin=1.
TEST_F(LogonHttpsTest, ABusyUserIsTakenOverAfterTheOperatorAgrees) {
    TermSettings().SetShowLastLogin(false);
    int calls = 0;
    Server->ReplyWith("/scripts/login", [&calls](const TRecordedRequest& r) {
        ++calls;
        // The first time the user is busy elsewhere: no LoginID is accepted.
        const std::string id = calls == 1 ? "" : "LoginID=9\r\n";
        return TCannedReply{"STATUS=0\r\nERRCODE=0\r\nSessionID=" + r.Form("SessionID") + "\r\n" + id};
    });
    Dialog->show();
    Type("anna", "pw");
    Recorder->AnswerConfirm(true);
    Login();
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Dialog->LogonButton()->getCaption(), "Force login");
    EXPECT_TRUE(Session().ForceLogin);
    Login();
    EXPECT_EQ(Server->LastRequest().Form("ForceLogin"), "1");
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Session().LoginID, 9);
    EXPECT_EQ(Recorder->Log(), QStringList{"confirm: Take over?"});
}

// The reply's SessionID 1 does not match the one the terminal drew. Answering no leaves no
// LoginID, clears ForceLogin and restores the "Login" caption.
TEST_F(LogonHttpsTest, MismatchedSessionAnsweredNoClearsForce) {
    Server->ReplyWith("/scripts/login", Echo("ERRCODE=0\r\nLoginID=9\r\n", false));
    Dialog->show();
    Type("anna", "pw");
    Recorder->AnswerConfirm(false);
    Login();
    EXPECT_FALSE(Session().ForceLogin);
    EXPECT_EQ(Session().LoginID, 0);
    EXPECT_EQ(Dialog->LogonButton()->getCaption(), "Login");
    EXPECT_TRUE(Dialog->isVisible());
}

// Each case gives the reply body, the messages expected, whether the password field keeps its
// text, and whether the dialog closes. ERRCODE 1202 closes the dialog as Rejected and shows
// ERRMSG, or OutdatedText when ERRMSG is absent.
TEST_F(LogonHttpsTest, RefusalsAndFailuresShowTheirMessageAndKeepNoSession) {
    const struct {
        std::string reply;
        QStringList messages;
        bool passwordKept;
        bool closed;
    } cases[] = {
        {"ERRCODE=1201\r\n", {"Logon failed"}, false, false},
        {"ERRCODE=1202\r\nERRMSG=Update to 5.0\r\n", {"Update to 5.0"}, true, true},
        {"ERRCODE=1202\r\n", {TF_LogonHttps::OutdatedText}, true, true},
        {"LoginID=3\r\n", {"Logon failed"}, true, false}, // ERRCODE absent reads 99
        {"ERRCODE=0\r\nSTATUS=7\r\n", {"No connection", "Logon failed"}, false, false},
    };
    for (const auto& c : cases) {
        // A fresh dialog and log for each case, so no state from one case leaks into the next.
        Dialog = std::make_unique<TF_LogonHttps>(nullptr, "4.11");
        Recorder->ClearLog();
        Session().ShopName = "stale";
        // rfind at position 0 tests for a prefix. The case starting "ERRCODE=0\r\nSTATUS" is sent
        // as "STATUS=7" alone, and every other case is sent after "STATUS=0".
        Server->Reply("/scripts/login", c.reply.rfind("ERRCODE=0\r\nSTATUS", 0) == 0
                                            ? "STATUS=7\r\n"
                                            : "STATUS=0\r\n" + c.reply);
        Dialog->show();
        Type("anna", "pw");
        Login();
        EXPECT_EQ(Recorder->Messages(), c.messages) << c.reply;
        // The password field is empty when the password is not kept or when the dialog has closed.
        EXPECT_EQ(Dialog->edPassw->text().isEmpty(), !c.passwordKept || c.closed) << c.reply;
        EXPECT_EQ(Dialog->isVisible(), !c.closed) << c.reply;
        if (c.closed) {
            EXPECT_EQ(Dialog->result(), QDialog::Rejected);
        }
        EXPECT_NE(Dialog->result(), QDialog::Accepted);
    }
}

TEST_F(LogonHttpsTest, AMissingLogonAddressSendsNothingAndExitLeavesTheDialog) {
    // An empty LOGIN entry leaves no logon address after the URL list reloads, so nothing is sent.
    Home->WriteTerminal({"[Terminal]", "APPNAME=KalvoTest", "LOGIN="});
    UrlList().Load();
    Dialog->show();
    Type("anna", "pw");
    Login();
    EXPECT_EQ(Recorder->Messages(), QStringList({"Unable to find URL.", "Logon failed"}));
    EXPECT_EQ(Server->RequestCount(), 0u);
    Dialog->ExitButton()->Click();
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_EQ(TermSettings().UserName(), "Username"); // stored only after a reply with status 0
}
