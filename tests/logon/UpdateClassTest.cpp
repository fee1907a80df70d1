/*
 * Tests the updater check against the fixture's fake server. Install writes an uninstall.ini
 * holding the installed version and the address to ask, plus an updater script. Each test then
 * builds a TUpdateClass on that folder and calls Check. A newer version in the reply must start
 * the updater. Equal, older, unreadable or unreachable versions must not, and whether the script
 * ran is seen from the file it leaves beside itself.
 */
#include "logon/UpdateClass.h"
#include "ClosedPort.h"
#include "GlobalsFixture.h"
#include "LocaleScope.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

class UpdateClassTest : public TGlobalsFixture {
protected:
    // An installation in the temp program folder whose updater leaves a mark when it runs.
    void Install(const QString& version, const QString& updateUrl) {
        Home->WriteFile("uninstall.ini",
                        "AppName=Kalvo388\r\nappversion=" + version + "\r\nUpdateURL=" + updateUrl + "\r\n");
        // The script writes a file named updated into its own folder, so UpdaterRan finds it there
        // whatever the current directory is.
        Home->WriteFile(TUpdateClass::UpdaterName, "#!/bin/sh\necho ran > \"$(dirname \"$0\")/updated\"\n");
        // Owner-only read, write and execute are set so the script can be started as a program.
        QFile::setPermissions(Home->Path() + TUpdateClass::UpdaterName,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool UpdaterRan() const { return QFile::exists(Home->Path() + "updated"); }
    QString VersionUrl() const { return Server->BaseUrl() + "/version.txt"; }
};

TEST_F(UpdateClassTest, NewerServerVersionRunsTheUpdater) {
    Install("4.11", VersionUrl());
    Server->Reply("/version.txt", "4.12\r\nnotes");
    TUpdateClass update(Home->Path());
    EXPECT_DOUBLE_EQ(update.InstalledVersion(), 4.11);
    EXPECT_EQ(update.ApplicationName(), "Kalvo388");
    EXPECT_TRUE(update.Check());
    EXPECT_TRUE(UpdaterRan());
    EXPECT_EQ(update.UpdaterPath(), Home->Path() + TUpdateClass::UpdaterName);
}

TEST_F(UpdateClassTest, SameOlderOrUnreadableVersionsStartNoUpdate) {
    // With the C locale the decimal mark is the point, so the reply 4,12 is checked as a version
    // that cannot be read.
    const TLocaleScope c(QLocale::c());
    const struct {
        const char* reply;
        const char* installed;
    } cases[] = {{"4.11", "4.11"},
                 {"4,12", "4.11"},
                 {"<html><body>Not here<br>4.12</body></html>", "4.11"},
                 {"", "4.11"},
                 {"5.0", "6.0"}};
    // Every case reinstalls into the same folder, rewriting uninstall.ini before its Check.
    for (const auto& c : cases) {
        Install(c.installed, VersionUrl());
        Server->Reply("/version.txt", c.reply);
        TUpdateClass update(Home->Path());
        EXPECT_FALSE(update.Check()) << c.reply;
        EXPECT_FALSE(UpdaterRan()) << c.reply;
    }
    // None of these outcomes may be reported: a version that is not newer passes silently.
    EXPECT_TRUE(Recorder->Messages().isEmpty());
}

TEST_F(UpdateClassTest, NoInstallationFileSendsNothing) {
    TUpdateClass update(Home->Path());
    EXPECT_EQ(update.InstalledVersion(), 0.0);
    // Without uninstall.ini the installed version reads 0, and Check gives up before any request
    // reaches the server.
    EXPECT_FALSE(update.Check());
    EXPECT_EQ(Server->RequestCount(), 0u);
}

TEST_F(UpdateClassTest, AnUnreachableAddressOrAMissingUpdaterIsReportedAndNoUpdateRuns) {
    const TClosedPort closed;
    Install("4.11", closed.BaseUrl() + "/version.txt");
    TUpdateClass unreachable(Home->Path());
    EXPECT_FALSE(unreachable.Check());
    EXPECT_EQ(Recorder->Messages(), QStringList{"An Error occured, the Connection failed."});

    // Cleared so the empty-log check below sees only what the missing-updater run records.
    Recorder->ClearLog();
    Install("4.11", VersionUrl());
    QFile::remove(Home->Path() + TUpdateClass::UpdaterName);
    Server->Reply("/version.txt", "4.12");
    TUpdateClass missing(Home->Path());
    EXPECT_FALSE(missing.Check());
    // A newer version with no updater fails with a non-zero error code but, unlike the failed
    // connection, records no message.
    EXPECT_NE(missing.ErrorCode(), 0);
    EXPECT_TRUE(Recorder->Messages().isEmpty());
}
