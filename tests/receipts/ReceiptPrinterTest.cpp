/*
 * Exercises TReceiptPrinter's drawing calls on a recording canvas whose simple metrics turn every
 * expected X and Y into character arithmetic. SetUp binds Canvas through a TCanvasScope for the
 * whole test and creates the data folder that logos are loaded from. Each printer is built from
 * the application's name and reads its settings, logos included, from the registry printer
 * configuration. The last two tests check that the receipt printer is selected only while a
 * TReceiptPrinter lives and that the earlier selection comes back, also when the document cannot
 * begin.
 */
#include "receipts/ReceiptPrinter.h"
#include "CanvasProxy.h"
#include "GlobalsFixture.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "platform/RecordingCanvas.h"
#include "settings/RegistryPrinterCfg.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <functional>

namespace {

// The recording canvas: a character is as wide as the font size, a line twice as high.
class ReceiptPrinterTest : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        Scope = std::make_unique<TCanvasScope>(Canvas);
        QDir().mkpath(DataFolder());
    }
    void TearDown() override {
        Scope.reset();
        // Clears the printer selection so a Select made by one test does not carry into the next.
        Printers::Select(-1);
        TGlobalsFixture::TearDown();
    }

    QString DataFolder() const { return Home->Path() + "data"; }
    void SaveImage(const QString& name, int width, int height) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        ASSERT_TRUE(image.save(DataFolder() + "/" + name));
    }
    // "x,y text" for every text drawn.
    QStringList Drawn() const {
        QStringList out;
        for (const auto& t : Canvas.Texts())
            out << QStringLiteral("%1,%2 %3").arg(t.X).arg(t.Y).arg(t.Text);
        return out;
    }
    QStringList Calls(const QString& prefix) const {
        return Canvas.Calls().filter(QRegularExpression("^" + prefix));
    }

    TRecordingCanvas Canvas{1000, 1400};
    std::unique_ptr<TCanvasScope> Scope;
};

} // namespace

TEST_F(ReceiptPrinterTest, LineOperationsPlaceTextAndAdvance) {
    struct TCase {
        const char* Name;
        std::function<void(TReceiptPrinter&)> Draw;
        QStringList Texts;
        int YAfter;
    };
    // At the default size of 10, 101 characters are 1010 wide, so right alignment would start
    // below zero; the case expects 0 instead.
    const QString wide(101, u'w');
    // At size 10, "abc" is 30 wide: centred at (1000 - 30) / 2 = 485 and right-aligned at 970.
    // Each line moves Y down 20 from its start at 1.
    const TCase cases[] = {
        {"left", [](TReceiptPrinter& p) { p.Line("abc"); }, {"0,1 abc"}, 21},
        {"centre", [](TReceiptPrinter& p) { p.Line("abc", 1); }, {"485,1 abc"}, 21},
        {"right", [](TReceiptPrinter& p) { p.Line("abc", 2); }, {"970,1 abc"}, 21},
        {"wider than the page", [&](TReceiptPrinter& p) { p.Line(wide, 2); }, {"0,1 " + wide}, 21},
        {"lines",
         [](TReceiptPrinter& p) {
             // Each line is right-aligned, one below the other.
             p.Lines({"a", "b"}, 2);
         },
         {"990,1 a", "990,21 b"},
         41},
        {"label and value",
         [](TReceiptPrinter& p) {
             // TextAt draws without moving down, so the right-aligned value shares its row at 1000
             // - 4 * 10 = 960.
             p.TextAt("Stake", 0);
             p.Line("5.00", 2);
         },
         {"0,1 Stake", "960,1 5.00"},
         21},
        {"at point and column",
         [](TReceiptPrinter& p) {
             // Neither call moves Y, which stays at 1; column 3 is 3 * 10 = 30 across.
             p.TextAtPoint("p", 7, 9);
             p.TextAtColumn("c", 3, 40);
         },
         {"7,9 p", "30,40 c"},
         1},
        {"rule", [](TReceiptPrinter& p) { p.RuleLine(u'-'); }, {"0,1 " + QString(100, u'-')}, 21},
        {"header takes twice its height",
         [](TReceiptPrinter& p) {
             // "Head" is drawn at header size 15, at (1000 - 60) / 2 = 470. The line takes 2 * 30
             // = 60, so the body resumes at 61.
             p.HeaderLine("Head", 1);
             p.Line("x");
         },
         {"470,1 Head", "0,61 x"},
         81},
        {"columns",
         [](TReceiptPrinter& p) {
             // Column 0 lands one character in, at 10.
             p.ColumnRow({"A", "B"}, {0, -26});
         },
         {"10,1 A", "270,1 B"},
         21},
        {"columns in the right half",
         [](TReceiptPrinter& p) { p.ColumnRow({"A"}, {0}, true); },
         {"510,1 A"},
         21},
        {"right-aligned column", [](TReceiptPrinter& p) { p.ColumnRow({"abc"}, {5}); }, {"80,1 abc"}, 21},
        {"proportional",
         [](TReceiptPrinter& p) {
             // 0.25 of the 1000 width puts "a" at 250. Here -1 ends "bb" at the right edge, 1000 -
             // 20 = 980.
             p.ProportionalRow({"a", "bb"}, {0.25, -1});
         },
         {"250,1 a", "980,1 bb"},
         21},
        {"saved position",
         [](TReceiptPrinter& p) {
             // RestoreY goes back to the Y saved before "a", so "b" is drawn on the same row.
             p.SaveY();
             p.Line("a");
             p.RestoreY();
             p.Line("b", 2);
         },
         {"0,1 a", "990,1 b"},
         21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Canvas = TRecordingCanvas(1000, 1400);
        TReceiptPrinter printer(ApplicationName());
        c.Draw(printer);
        EXPECT_EQ(Drawn(), c.Texts);
        EXPECT_EQ(printer.Y, c.YAfter);
    }
}

TEST_F(ReceiptPrinterTest, HeaderLineIsBoldAndGivesTheBodyFontBack) {
    TReceiptPrinter printer(ApplicationName());
    printer.SetFontSize(8);
    printer.HeaderLine("Shop", 0);
    printer.Line("body");
    ASSERT_EQ(Canvas.Texts().size(), 2u);
    // The header switches to bold Fixedsys 15, and the next body line is back in Arial at the size
    // set before.
    EXPECT_EQ(Canvas.Texts()[0].FontName, "Fixedsys");
    EXPECT_EQ(Canvas.Texts()[0].FontSize, 15);
    EXPECT_TRUE(Canvas.Texts()[0].Bold);
    EXPECT_EQ(Canvas.Texts()[1].FontName, "Arial");
    EXPECT_EQ(Canvas.Texts()[1].FontSize, 8);
    EXPECT_FALSE(Canvas.Texts()[1].Bold);
}

TEST_F(ReceiptPrinterTest, LogosAreScaledToThePageAndAligned) {
    struct TCase {
        int Width, Height, Alignment;
        QString Drawn;
        int YAfter;
    };
    // Wider logos shrink to the 1000 width and keep their ratio: 3000x1000 becomes 1000 by 333 in
    // integer arithmetic. Narrower ones keep their size and sit left, centred at (1000 - 200) / 2
    // = 400, or right at 800. Logo returns the Y below the image, its height + 1.
    const TCase cases[] = {
        {2000, 400, 1, "StretchDraw 0,1 1000x200 image", 201},
        {3000, 1000, 2, "StretchDraw 0,1 1000x333 image", 334},
        {200, 100, 0, "StretchDraw 0,1 200x100 image", 101},
        {200, 100, 1, "StretchDraw 400,1 200x100 image", 101},
        {200, 100, 2, "StretchDraw 800,1 200x100 image", 101},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Drawn.toStdString());
        Canvas = TRecordingCanvas(1000, 1400);
        SaveImage("roll.png", c.Width, c.Height);
        TRegistryPrinterCfg config(ApplicationName());
        config.SetSlipLogoFile("roll.png");
        // PARAM_9 holds the till-roll logo's alignment, 0, 1 or 2.
        config.WriteInt(config.ParametersKey(), "PARAM_9", c.Alignment);
        TReceiptPrinter printer(ApplicationName());
        EXPECT_EQ(printer.Logo(TReceiptPrinter::TillRollLogo, DataFolder()), c.YAfter);
        EXPECT_EQ(Calls("StretchDraw"), QStringList{c.Drawn});
    }
}

TEST_F(ReceiptPrinterTest, SheetLogoNeedsItsSwitchAndUsesItsOwnAlignment) {
    SaveImage("sheet.png", 100, 50);
    TRegistryPrinterCfg config(ApplicationName());
    // PARAM_5 and PARAM_6 give the sheet logo's file and alignment; 2 places the 100-wide image at
    // 1000 - 100 = 900.
    config.WriteText(config.ParametersKey(), "PARAM_5", "sheet.png");
    config.WriteInt(config.ParametersKey(), "PARAM_6", 2);
    config.SetSheetReceiptLogoSelected(false);
    {
        TReceiptPrinter printer(ApplicationName());
        printer.Logo(TReceiptPrinter::SheetLogo, DataFolder());
    }
    EXPECT_TRUE(Calls("StretchDraw").isEmpty());
    config.SetSheetReceiptLogoSelected(true);
    TReceiptPrinter printer(ApplicationName());
    printer.Logo(TReceiptPrinter::SheetLogo, DataFolder());
    EXPECT_EQ(Calls("StretchDraw"), QStringList{"StretchDraw 900,1 100x50 image"});
}

TEST_F(ReceiptPrinterTest, ALogoThatCannotBeLoadedIsSwitchedOffWithoutAMessage) {
    TRegistryPrinterCfg config(ApplicationName());
    config.SetSlipLogoFile("gone.png");
    config.SetSheetLogoFileName("sheet.png");
    TReceiptPrinter printer(ApplicationName());
    // Nothing is drawn, so Y stays at its start of 1.
    EXPECT_EQ(printer.Logo(TReceiptPrinter::TillRollLogo, DataFolder()), 1);
    EXPECT_TRUE(Calls("StretchDraw").isEmpty());
    EXPECT_TRUE(printer.LogoFile.isEmpty());
    // A till-roll file that will not load also switches off the sheet logo and clears its file
    // name in the settings.
    EXPECT_FALSE(config.ReadBool(config.ParametersKey(), "SlipLogoSelected", true));
    EXPECT_FALSE(config.SheetLogoSelected());
    EXPECT_TRUE(config.SheetLogoFileName().isEmpty());
    EXPECT_TRUE(Recorder->Log().isEmpty());
}

TEST_F(ReceiptPrinterTest, PrintsOnTheReceiptPrinterAndSelectsThePreviousOneAfterwards) {
    // Index 0 is the receipt printer; 2 is the one selected before.
    TRegistryPrinterCfg(ApplicationName()).SetReceiptPrinterIndex(0);
    Printers::Select(2);
    {
        TReceiptPrinter printer(ApplicationName());
        EXPECT_EQ(Printers::SelectedIndex(), 0);
        printer.Line("x");
    }
    // The scope saw exactly one print, on printer 0.
    EXPECT_EQ(Scope->Indexes, std::vector<int>{0});
    EXPECT_EQ(Canvas.DocumentsEnded(), 1);
    EXPECT_EQ(Printers::SelectedIndex(), 2);
}

TEST_F(ReceiptPrinterTest, APrinterThatFailsStillGetsThePreviousPrinterSelectedAgain) {
    TRegistryPrinterCfg(ApplicationName()).SetReceiptPrinterIndex(0);
    Printers::Select(2);
    Canvas.FailBeginDoc(true);
    // With BeginDoc failing, the printer throws Exception, yet printer 2 is selected again
    // afterwards and no document is left open.
    EXPECT_THROW(
        {
            TReceiptPrinter printer(ApplicationName());
            printer.Line("x");
        },
        Exception);
    EXPECT_EQ(Printers::SelectedIndex(), 2);
    EXPECT_FALSE(Canvas.InDocument());
}
