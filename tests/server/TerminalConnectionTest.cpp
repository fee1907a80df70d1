#include "ServerFixture.h"

#include "params/TextTable.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"

// The terminal's own connection class against the server.
class TerminalConnection : public TServerFixture {};

// The terminal's own connection against the real server: logon, a session request, the texts.
TEST_F(TerminalConnection, LogsOnAsksForParametersAndTextsAndLogsOut) {
    const QString base = QString::fromStdString(BaseUrl());
    TAgentBaseData& session = Session();
    session.Clear();
    session.AppVersion.SetValue(4.11);
    THttpBaseConnection connection;

    ASSERT_TRUE(connection.Logon(base + "/scripts/login", "demo", "demo1234", false));
    EXPECT_GT(session.LoginID, 0);
    EXPECT_EQ(session.TerminalID, 1);
    EXPECT_FALSE(session.ForceLogin);
    EXPECT_TRUE(connection.IsActivated());

    ASSERT_TRUE(connection.PostForm(base + "/scripts/termparams"));
    EXPECT_EQ(connection.ReplyList().IntValue("MAXFOLDS"), 10);

    ASSERT_TRUE(connection.GetTexts(base + "/scripts/strdata", 1, 1));
    EXPECT_EQ(connection.ReplyList().Value("TEXTSTRING(52)"), "Login");
    // The logon named the texts' version, so a terminal that holds them downloads nothing.
    EXPECT_EQ(connection.ReplyList().IntValue("VERSION"), session.StringVersion);

    connection.Logout(base + "/scripts/logout", session.LoginID);
    EXPECT_FALSE(connection.PostForm(base + "/scripts/termparams"));
    EXPECT_EQ(connection.StatusCode(), 103);
    session.Clear();
}
