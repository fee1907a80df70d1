/*
 * Checks the registry-backed settings classes against a temporary settings store. Each test opens
 * a fresh TTempSettings, then reads or writes through TRegistryTermApp or TRegistryPrinterCfg
 * under the application name App. Stored values are inspected either through the same object or
 * through Raw, a separate QSettings view that sees what the objects left behind once they were
 * destroyed or flushed. The tests cover defaults written back on first read, coercion of text to
 * numbers, feature flags, parameter defaults, moving the sheet logo key, corrupt files, key names
 * with path parts and the first choice of printer.
 */
#include "GlobalsFixture.h"
#include "TestHome.h"
#include "platform/PrintCanvas.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Shared by every test and by Raw, so the objects under test and the raw view address the same
// settings branch.
const QString App = QStringLiteral("KalvoTest");

// A second, independent view on the same branch, as a later run of the program would have.
QSettings Raw() {
    // The organisation name here is also the directory the corrupt-file test writes its .conf file
    // into, so both reach the same stored file.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "TandrelApps", App);
}

} // namespace

// The inner scope destroys both objects before Raw reads, so the raw checks pass only if reading a
// missing value stores its default rather than merely returning it.
TEST(Registry, FirstReadsWriteEveryDefaultBack) {
    TTempSettings temp;
    {
        TRegistryTermApp term(App);
        EXPECT_EQ(term.OddsType(), 1);
        EXPECT_EQ(term.FixEntryHeight(), 20);
        EXPECT_EQ(term.ScrollBarWidth(), 15);
        EXPECT_TRUE(term.TeleAreaIntl());
        EXPECT_FALSE(term.ShowLastLogin());
        // The default is empty, yet the key is still expected to exist in storage afterwards.
        EXPECT_EQ(term.UserName(), "");
        TRegistryPrinterCfg printer(App);
        EXPECT_EQ(printer.ReceiptPrinterIndex(), -1);
        EXPECT_EQ(printer.PrintoutPrinterIdx(), -1);
    }
    QSettings raw = Raw();
    EXPECT_EQ(raw.value("Data/OddsType").toInt(), 1);
    // The boolean default true is stored as the integer 1.
    EXPECT_EQ(raw.value("Data/TeleAreaIntl").toInt(), 1);
    EXPECT_TRUE(raw.contains("Data/UserName"));
    EXPECT_EQ(raw.value("Printers/ReceiptPrinterIndex").toInt(), -1);
}

// A numeric value written as text is parsed on read, so "3" gives 3 and is stored back as an
// integer; "three" does not parse and reads as 0, not as the default -1.
TEST(Registry, IntegerStoredAsTextIsReadAndRewrittenAsInteger) {
    TTempSettings temp;
    TRegistryPrinterCfg printer(App);
    printer.WriteText(TRegistryBase::PrintersKey(), "ReceiptPrinterIndex", "3");
    EXPECT_EQ(printer.ReceiptPrinterIndex(), 3);
    // Flushing makes the rewritten value visible to the separate Raw view.
    printer.Flush();
    EXPECT_EQ(Raw().value("Printers/ReceiptPrinterIndex").toInt(), 3);
    printer.WriteText(TRegistryBase::PrintersKey(), "ReceiptPrinterIndex", "three");
    EXPECT_EQ(printer.ReceiptPrinterIndex(), 0);
}

// Only the exact text "1" turns a feature on; "0", other text, empty text and a missing entry all
// read as off.
TEST(Registry, OnlyAOneSwitchesAFeatureOn) {
    TTempSettings temp;
    TRegistryTermApp term(App);
    term.WriteParamText(TRegistryTermApp::FeatureName(1), "1");
    term.WriteParamText(TRegistryTermApp::FeatureName(2), "0");
    term.WriteParamText(TRegistryTermApp::FeatureName(4), "abc");
    term.WriteParamText(TRegistryTermApp::FeatureName(5), "");
    EXPECT_TRUE(term.IsFeatureSet(1));
    EXPECT_FALSE(term.IsFeatureSet(2));
    EXPECT_FALSE(term.IsFeatureSet(3)); // missing
    EXPECT_FALSE(term.IsFeatureSet(4));
    EXPECT_FALSE(term.IsFeatureSet(5));
}

// Unlike the Data keys, parameter defaults are returned without being written: StakeTax "",
// MinStake 0 and MaxFolds 10. "2.50" is taken as the minimum stake, while the unparsable "x"
// leaves MaxFolds at 10 rather than 0.
TEST(Registry, StoredParametersHaveDefaultsUntilADownloadWritesThem) {
    TTempSettings temp;
    TRegistryTermApp term(App);
    EXPECT_EQ(term.StakeTax(), "");
    EXPECT_EQ(term.MinStake().GetValue(), 0.0);
    EXPECT_EQ(term.MaxFolds(), 10);
    term.WriteParamText("MINSTAKE_PARAM", "2.50");
    term.WriteParamText("MAXFOLD_PARAM", "x");
    EXPECT_EQ(term.MinStake().AsText().trimmed(), "2.50");
    EXPECT_EQ(term.MaxFolds(), 10);
    EXPECT_FALSE(term.ValueExists(TRegistryBase::ParametersKey(), "STAKETAX_PARAM")); // no default written
}

// A logo name set only under Data is found and written under Printers, and a new
// TRegistryPrinterCfg built afterwards reads it from there.
TEST(Registry, SheetLogoUnderDataMovesToPrintersOnFirstRead) {
    TTempSettings temp;
    {
        QSettings raw = Raw();
        raw.setValue("Data/SheetLogoFileName", "/logos/sheet.jpg");
    }
    TRegistryPrinterCfg printer(App);
    EXPECT_EQ(printer.SheetLogoFileName(), "/logos/sheet.jpg");
    EXPECT_TRUE(printer.SheetLogoSelected());
    printer.Flush();
    EXPECT_EQ(Raw().value("Printers/SheetLogoFileName").toString(), "/logos/sheet.jpg");
    EXPECT_EQ(TRegistryPrinterCfg(App).SheetLogoFileName(), "/logos/sheet.jpg");
}

// With the name under neither key it reads empty, and unlike the other defaults not even the
// Printers key gets created.
TEST(Registry, SheetLogoWithNeitherKeyIsEmptyAndWritesNothing) {
    TTempSettings temp;
    TRegistryPrinterCfg printer(App);
    EXPECT_EQ(printer.SheetLogoFileName(), "");
    EXPECT_FALSE(printer.KeyExists(TRegistryBase::PrintersKey()));
}

// An empty name keeps the earlier path but clears the selected flag, so the last chosen file
// survives deselection.
TEST(Registry, SheetReceiptLogoEmptyNameKeepsFileButClearsFlag) {
    TTempSettings temp;
    TRegistryPrinterCfg printer(App);
    EXPECT_EQ(printer.SheetReceiptLogoFile(), "");
    printer.SetSheetReceiptLogoFile("/l/a.jpg");
    EXPECT_TRUE(printer.SheetReceiptLogoSelected());
    printer.SetSheetReceiptLogoFile("");
    EXPECT_EQ(printer.SheetReceiptLogoFile(), "/l/a.jpg");
    EXPECT_FALSE(printer.SheetReceiptLogoSelected());
}

// Setting the exist flag does not create the Printers key; once the index write has created it,
// the flag reads true.
TEST(Registry, PrintoutPrinterExistNeedsThePrintersKey) {
    TTempSettings temp;
    TRegistryPrinterCfg printer(App);
    EXPECT_FALSE(printer.PrintoutPrinterExist());
    printer.SetPrintoutPrinterExist(true);
    EXPECT_FALSE(printer.KeyExists(TRegistryBase::PrintersKey()));
    printer.SetPrintoutPrinterIdx(2);
    EXPECT_TRUE(printer.PrintoutPrinterExist());
    EXPECT_EQ(printer.PrintoutPrinterIdx(), 2);
}

// A settings file of broken bytes must not stop construction: every read falls back to its default
// and features stay off.
TEST(Registry, CorruptOrUnreadableSettingsFileGivesDefaults) {
    TTempSettings temp;
    QDir().mkpath(temp.Path() + "/TandrelApps");
    QFile file(temp.Path() + "/TandrelApps/" + App + ".conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Control bytes, stray NULs and a cut-off variant: sizeof keeps the NULs without the terminator.
    static const char corrupt[] =
        "[Data\x01\xff\nOddsType=\x02zz\n\x00\x00[[[=]]\nFixEntryHeight=@Variant(\x7f\x01\n";
    file.write(corrupt, sizeof corrupt - 1);
    file.close();
    TRegistryTermApp term(App);
    EXPECT_EQ(term.OddsType(), 1);
    EXPECT_EQ(term.ScrollBarWidth(), 15);
    EXPECT_FALSE(term.IsFeatureSet(1));
}

// A parameter name with slashes and .. must not land on Data/OddsType, so OddsType keeps its
// default 1 after writing 3.
TEST(Registry, ServerNamesCannotReachAnotherKey) {
    TTempSettings temp;
    TRegistryTermApp term(App);
    term.WriteParamText("PARAM_9/../../Data/OddsType", "3");
    EXPECT_EQ(term.OddsType(), 1);
}

// Holds the printer list and default the printer source returns, and the receipt printer index
// ChoosePrinterIfNone should leave; an index past the list means the PDF printer.
struct FirstPrinterCase {
    const char* name;
    QStringList system;
    QString systemDefault;
    int stored;     // -2: nothing chosen yet
    int expected;
};

class FirstPrinter : public ::testing::TestWithParam<FirstPrinterCase> {
protected:
    // Resets the printer source, whose lambda captures the current case by reference, so it is not
    // called after the case is gone.
    ~FirstPrinter() override { Printers::SetSystemPrintersSource({}); }
};

TEST_P(FirstPrinter, ChoosesAPrinterTheShopCanUseAndKeepsAnExistingChoice) {
    const FirstPrinterCase& c = GetParam();
    TTempSettings temp;
    Printers::SetSystemPrintersSource([&c] { return Printers::TSystemPrinters{c.system, c.systemDefault}; });
    // Seeds an existing choice in its own object, destroyed before the choice is made through
    // another.
    if (c.stored != -2) {
        TRegistryPrinterCfg printer(App);
        printer.SetPrnTypeSelected(true);
        printer.SetReceiptPrinterIndex(c.stored);
    }
    // The choice is made through a temporary and checked through a new object, so it must be
    // stored, not only held.
    TRegistryPrinterCfg(App).ChoosePrinterIfNone();
    TRegistryPrinterCfg printer(App);
    EXPECT_TRUE(printer.PrnTypeSelected());
    EXPECT_EQ(printer.ReceiptPrinterIndex(), c.expected);
    // Names lists the system printers first and the PDF printer after them: with {"Office"} and no
    // default, index 1 is the PDF printer.
    EXPECT_EQ(Printers::Names().value(c.expected), c.expected < c.system.size() ? c.system.value(c.expected)
                                                                                 : Printers::PdfPrinterName());
}

// TakesTheDefaultPrinter expects 1 because "Counter" is second in the list; KeepsAnExistingChoice
// stores 0 and expects 0 although the default sits at index 1.
INSTANTIATE_TEST_SUITE_P(
    Registry, FirstPrinter,
    ::testing::Values(FirstPrinterCase{"NoPrintersTakesThePdfPrinter", {}, {}, -2, 0},
                      FirstPrinterCase{"TakesTheDefaultPrinter", {"Office", "Counter"}, "Counter", -2, 1},
                      FirstPrinterCase{"NoDefaultTakesThePdfPrinter", {"Office"}, {}, -2, 1},
                      FirstPrinterCase{"KeepsAnExistingChoice", {"Office", "Counter"}, "Counter", 0, 0}),
    [](const ::testing::TestParamInfo<FirstPrinterCase>& info) { return std::string(info.param.name); });
