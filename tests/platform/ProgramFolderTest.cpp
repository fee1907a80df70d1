/*
 * Tests how the program folder is found from the folder the program runs in, and where printouts
 * go as a result. Kalvoterminal40.ini beside the program keeps that folder. Otherwise a
 * share/kalvo/terminal folder holding BtnBlank1.jpg is chosen, and with neither the program's
 * folder is kept. An installed folder sends PDF printouts under XDG_DATA_HOME, while a program
 * folder set directly gets its own printouts subfolder. The folder is global, so each test resets
 * it at the end.
 */
#include "platform/ProgramFolder.h"
#include "platform/PrintCanvas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A folder tree as a package or a build leaves it: <root>/bin for the program, and, when asked,
// <root>/share/kalvo/terminal with the button images and the configuration beside it.
struct TLayout {
    QTemporaryDir Root;

    // The path is cleaned and ends in a slash, in the same form ProgramFolder() returns.
    QString Path(const QString& relative) const {
        return QDir::cleanPath(Root.path() + u'/' + relative) + u'/';
    }
    // Creates any missing parent folders and an empty file.
    void Touch(const QString& relative) const {
        QDir().mkpath(QFileInfo(Root.path() + u'/' + relative).absolutePath());
        QFile file(Root.path() + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

struct TLookupCase {
    const char* What;
    bool ConfigurationBesideProgram;
    bool InstalledFolder;
    const char* Expected;
};

} // namespace

TEST(ProgramFolder, FoundBesideTheProgramFirstThenInTheInstalledDataFolder) {
    const TLookupCase cases[] = {
        {"a program folder of its own", true, true, "bin"},
        {"started from the menu, installed", false, true, "share/kalvo/terminal"},
        {"the build tree", false, false, "bin"},
    };
    for (const TLookupCase& c : cases) {
        TLayout layout;
        QDir().mkpath(layout.Path("bin"));
        if (c.ConfigurationBesideProgram)
            layout.Touch("bin/Kalvoterminal40.ini");
        if (c.InstalledFolder)
            layout.Touch("share/kalvo/terminal/BtnBlank1.jpg");

        LocateProgramFolder(layout.Path("bin"));

        // Each case gets a fresh tree, so files from an earlier case cannot affect the lookup.
        EXPECT_EQ(ProgramFolder(), layout.Path(QString::fromLatin1(c.Expected))) << c.What;
    }
    SetProgramFolder(QString());
}

TEST(ProgramFolder, AnInstalledFolderSendsPrintoutsToTheUsersDataFolder) {
    TLayout layout;
    layout.Touch("share/kalvo/terminal/BtnBlank1.jpg");
    QTemporaryDir userData;
    // The old value is saved so the process environment can be restored afterwards.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", userData.path().toLocal8Bit());

    LocateProgramFolder(layout.Path("bin"));
    const QString installed = Printers::PdfFolder();
    // Setting the folder directly, instead of locating it, counts as a program folder of its own.
    SetProgramFolder(layout.Path("bin"));
    const QString own = Printers::PdfFolder();

    EXPECT_EQ(installed, userData.path() + "/kalvo/printouts/");
    EXPECT_EQ(own, layout.Path("bin") + "printouts/");
    if (oldData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
    SetProgramFolder(QString());
}
