/*
 * Drives PrintBetReceipt end to end against a recording canvas and checks what it draws: the texts
 * in order, the X and Y of chosen items, the money rows, the logo, the Code 128 barcode and the
 * handling of a printer that fails. Fill builds a TBetSlip400 of numbered selections. SetFigures
 * sets the bet's money. SetTillRoll writes the layout switch into the printer settings. Print then
 * wraps one PrintBetReceipt call in a TCanvasScope so the receipt lands on the given canvas.
 * Texts, Find and Figures read the recorded calls back, and tests that print more than once
 * replace Canvas first so each check sees only the latest receipt.
 */
#include "receipts/BetReceipt.h"
#include "CanvasProxy.h"
#include "GlobalsFixture.h"
#include "net/AgentBaseData.h"
#include "platform/Globals.h"
#include "platform/ImageCanvas.h"
#include "platform/RecordingCanvas.h"
#include "receipts/ReceiptPrinter.h"
#include "settings/RegistryPrinterCfg.h"
#include "slip/BetSlip400.h"
#include "slip/UBBetData.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <ReadBarcode.h>

namespace {

// Captions stored under their text numbers in SetUp; every caption expected in the tests below is
// one of these strings.
const std::map<int, QString> ReceiptTexts = {
    {18, "Event"},
    {21, "Pick"},
    {22, "Odds"},
    {23, "Selections"},
    {24, "Total stake"},
    {38, "Receipt no."},
    {121, "Stake"},
    {187, "Date"},
    {218, "Possible win"},
    {219, "Stake tax"},
    {405, "Win before bonus"},
    {414, "Code"},
    {418, "Stake paid"},
    {419, "Net stake"},
    {423, "Tip"},
};

class BetReceiptTest : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        StoreTexts(ReceiptTexts);
        Session().ReceiptHeader = "Kalvo Corner Bets";
        Session().Currency = "EUR";
        // The second counter of its shop: every receipt number names the counter.
        Session().TerminalID = 2;
        Bet.DateTimeText = "13/12/2026 09:05:07";
        Bet.PreBetCode = "K7MX3P";
        Bet.WinBonusDescription = "Bonus";
        Bet.WinBeforeTaxCaption = "Before tax";
        Bet.WinTaxDescription = "Win tax";
        Bet.WinAfterTaxCaption = "After tax";
        SetFigures(0.0, 0.0, 0.0);
    }
    void TearDown() override {
        // Print resets Scope itself; this covers a print that left through an exception before
        // that reset.
        Scope.reset();
        TGlobalsFixture::TearDown();
    }

    // Writes the till-roll switch into the printer settings under the application's name; the
    // tests show the next Print following it.
    void SetTillRoll(bool tillRoll) { TRegistryPrinterCfg(ApplicationName()).SetIsTillRollPrinter(tillRoll); }
    // A stake of 10 at total odds 2.5, with the taxes and bonus given as the server sends them.
    void SetFigures(double stakeTax, double winTax, double bonus) {
        Bet.GrossStake.Value = 10.0;
        // Both taxes are stored negative, which is why their rows show a minus. For stakeTax 0.5,
        // winTax 3.5 and bonus 10: StakeTax -0.5, NetStake 9.5, GrossWin 35 and NetWin 31.5.
        Bet.StakeTax.Value = -stakeTax;
        Bet.NetStake.Value = 10.0 - stakeTax;
        Bet.MaxWin.Value = 25.0;
        Bet.WinBonus.Value = bonus;
        Bet.WinTax.Value = -winTax;
        Bet.GrossWin.Value = 25.0 + bonus;
        Bet.NetWin.Value = 25.0 + bonus - winTax;
    }
    // Rebuilds the slip with count selections numbered from 1 ("Home 1 v Away 1", event code "E1",
    // odds 2.5). Check numbers run from 1000 upward, so two selections give the check line
    // "-1000-1001-". ASSERT_TRUE here ends only Fill, not the test.
    void Fill(int count) {
        Slip.Clear();
        for (int i = 0; i < count; ++i) {
            auto s =
                std::make_unique<TBetEvent400>(QStringLiteral("Home %1 v Away %1").arg(i + 1), "League",
                                               "Match result", i + 1, QStringLiteral("E%1").arg(i + 1), i + 1,
                                               i + 1, 1, 1, "", 0, "", "1", 4, TOdds::FromDecimal(2.5), 0.0);
            s->CheckNumber = 1000 + i;
            ASSERT_TRUE(Slip.Add(s));
        }
    }
    // The receipt number defaults to 123456, which TerminalID 2 turns into "2.123456" on the page.
    // The scope exists only for this one call.
    void Print(TPrintCanvas& canvas, quint32 receipt = 123456) {
        Scope = std::make_unique<TCanvasScope>(canvas);
        PrintBetReceipt(Slip, receipt, Bet);
        Scope.reset();
    }
    QStringList Texts() const {
        QStringList out;
        for (const auto& t : Canvas.Texts())
            out << t.Text;
        return out;
    }
    // Returns the first recorded text equal to text. Throwing instead of returning a dummy makes a
    // missing text fail the test with its name.
    const TRecordingCanvas::TTextCall& Find(const QString& text) const {
        for (const auto& t : Canvas.Texts())
            if (t.Text == text)
                return t;
        throw std::runtime_error("not drawn: " + text.toStdString());
    }
    // "caption=amount" of every figure row: a sheet row is caption, currency, amount; a till-roll row is
    // a label and the currency with the amount.
    QStringList Figures() const {
        QStringList out;
        const QStringList t = Texts();
        // Starts at 1 so every hit has a caption before it. On a sheet, "Stake", "EUR", "
        // 10.00" gives "Stake=10.00". On a till roll, a text such as "EUR 10.00" loses its first
        // three characters through mid(3) and is trimmed to "10.00".
        for (qsizetype i = 1; i < t.size(); ++i) {
            if (t[i] == "EUR" && i + 1 < t.size())
                out << t[i - 1] + "=" + t[i + 1].trimmed();
            else if (t[i].startsWith("EUR "))
                out << t[i - 1] + "=" + t[i].mid(3).trimmed();
        }
        return out;
    }

    // The page is 1000 by 1400 units, so the size-8 body font fits 1000 / 8 = 125 characters on a
    // line, as long as the dashed rule expected before the code.
    TRecordingCanvas Canvas{1000, 1400};
    std::unique_ptr<TCanvasScope> Scope;
    TBetSlip400 Slip;
    TUBBetData Bet;
};

} // namespace

TEST_F(BetReceiptTest, SheetReceiptListsHeaderSelectionsFiguresAndCode) {
    Fill(2);
    Print(Canvas);
    // A 40-dash separator follows the header, each selection and the check line.
    const QString dashes(40, u'-');
    const QStringList selection1 = {
        "Home 1 v Away 1", "   Match result", "E1 League", "1", "2.50", "   ", dashes};
    const QStringList selection2 = {
        "Home 2 v Away 2", "   Match result", "E2 League", "1", "2.50", "   ", dashes};
    const QStringList expected = QStringList{"Kalvo Corner Bets",
                                             "Date",
                                             "13/12/2026 09:05:07",
                                             "Receipt no.",
                                             "2.123456",
                                             dashes,
                                             "Event",
                                             "Pick",
                                             "Odds"} +
                                 selection1 + selection2 +
                                 QStringList{"-1000-1001-",  dashes, "Stake",      "EUR", "     10.00",
                                             "Possible win", "EUR",  "     25.00", " ",   QString(125, u'-'),
                                             "Code: K7MX3P", " ",    "2.123456"};
    EXPECT_EQ(Texts(), expected);
    // Columns at 1, 41 and 61 average characters (8 units at size 8).
    EXPECT_EQ(Find("E1 League").X, 8);
    // 61 characters in at 8 units each gives 488.
    EXPECT_EQ(Find("2.50").X, 488);
    EXPECT_EQ(Find("13/12/2026 09:05:07").X, 27 * 8);
    // One print opens and ends exactly one document.
    EXPECT_EQ(Canvas.DocumentsEnded(), 1);
}

// Each money line names its own figure, once: the stake paid and what plays after stake tax, the win
// before the bonus, the win before tax (bonus included) and what is left after tax. Both layouts.
TEST_F(BetReceiptTest, EachMoneyLineNamesItsOwnFigure) {
    struct TCase {
        const char* Name;
        double StakeTax, WinTax, Bonus;
        QStringList Rows;
    };
    // Rows are written as Figures renders them. In "bonus and win tax", GrossWin is 25 + 10 = 35
    // before tax and 35 - 3.5 = 31.50 after it.
    const TCase cases[] = {
        {"plain", 0, 0, 0, {"Stake=10.00", "Possible win=25.00"}},
        {"stake tax",
         0.5,
         0,
         0,
         {"Stake paid=10.00", "Stake tax=-0.50", "Net stake=9.50", "Possible win=25.00"}},
        {"bonus without win tax",
         0,
         0,
         10,
         {"Stake=10.00", "Win before bonus=25.00", "Bonus=10.00", "Possible win=35.00"}},
        {"bonus and win tax",
         0,
         3.5,
         10,
         {"Stake=10.00", "Win before bonus=25.00", "Bonus=10.00", "Before tax=35.00", "Win tax=-3.50",
          "After tax=31.50"}},
        {"win tax without bonus",
         0,
         2.5,
         0,
         {"Stake=10.00", "Before tax=25.00", "Win tax=-2.50", "After tax=22.50"}},
    };
    Fill(1);
    // Layout is the outer loop, so every case runs once on each layout.
    for (const bool tillRoll : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (tillRoll ? " on a till roll" : " on a sheet"));
            // A fresh canvas for every case keeps earlier receipts out of Figures.
            Canvas = TRecordingCanvas(1000, 1400);
            SetTillRoll(tillRoll);
            SetFigures(c.StakeTax, c.WinTax, c.Bonus);
            Print(Canvas);
            EXPECT_EQ(Figures(), c.Rows);
        }
    }
}

// A bet sold from a customer's pre-bet code prints that code; any other bet has no pre-bet line.
TEST_F(BetReceiptTest, OnlyABetFromAPreBetCodePrintsTheCode) {
    Fill(1);
    for (const bool tillRoll : {false, true}) {
        SCOPED_TRACE(tillRoll ? "till roll" : "sheet");
        SetTillRoll(tillRoll);
        Canvas = TRecordingCanvas(1000, 1400);
        // Set again on each pass because the second half of the previous pass cleared it.
        Bet.PreBetCode = "K7MX3P";
        Print(Canvas);
        // filter matches substrings, so any drawn text containing "Code" counts; exactly this one
        // must appear, and after clearing none.
        EXPECT_EQ(Texts().filter("Code").join("|"), "Code: K7MX3P");
        Canvas = TRecordingCanvas(1000, 1400);
        Bet.PreBetCode.clear();
        Print(Canvas);
        EXPECT_EQ(Texts().filter("Code").join("|"), "");
    }
}

TEST_F(BetReceiptTest, ElevenSelectionsGoSideBySideOnASheet) {
    // Ten selections still use the column layout, with a Pick heading at column 41.
    Fill(10);
    Print(Canvas);
    EXPECT_EQ(Find("Home 10 v Away 10").X, 8);
    EXPECT_EQ(Find("Pick").X, 41 * 8);

    Canvas = TRecordingCanvas(1000, 1400);
    Fill(11);
    Print(Canvas);
    const auto& first = Find("Home 1 v Away 1, Match result");
    const auto& second = Find("Home 2 v Away 2, Match result");
    const auto& eleventh = Find("Home 11 v Away 11, Match result");
    EXPECT_EQ(first.X, 8);
    // Half the page in characters plus one: 1000 / 8 = 125, then / 2 = 62 in integer division, + 1
    // = 63, * 8 = 504.
    EXPECT_EQ(second.X, (1000 / 8 / 2 + 1) * 8);
    EXPECT_EQ(second.Y, first.Y);
    EXPECT_EQ(eleventh.X, 8);
    // Side by side, the pick and odds move onto a Tip line and the Pick heading is dropped.
    EXPECT_EQ(Find("Tip: 1  2.50").X, 8);
    EXPECT_FALSE(Texts().contains("Pick"));
    // The check line starts below the eleventh selection, alone in its row.
    EXPECT_GT(Find(TBetReceipt::CheckLine(Slip, false)).Y, eleventh.Y);
}

TEST_F(BetReceiptTest, TillRollBreaksTheCheckLineAtItsFirstMarkerOnly) {
    SetTillRoll(true);
    Fill(16);
    // The till-roll form of the line for 16 check numbers holds two backslash markers.
    const QString line = TBetReceipt::CheckLine(Slip, true);
    EXPECT_EQ(line.count(u'\\'), 2);
    Print(Canvas);
    // The first eight numbers take 8 * 5 + 1 = 41 characters, up to the first marker.
    const QString before = "-1000-1001-1002-1003-1004-1005-1006-1007-";
    const auto& first = Find(before);
    // The + 1 skips the first marker itself; the rest keeps the second marker as plain text.
    const QString after = line.mid(before.size() + 1);
    const auto& second = Find(after);
    EXPECT_EQ(after.count(u'\\'), 1);
    // Centred: (1000 - 41 * 8) / 2 = 336.
    EXPECT_EQ(first.X, (1000 - static_cast<int>(before.size()) * 8) / 2);
    // One line lower, which is 16 units at font size 8.
    EXPECT_EQ(second.Y, first.Y + 16);
    EXPECT_EQ(TBetReceipt::CheckLine(Slip, false).count(u'\\'), 0);
}

TEST_F(BetReceiptTest, TillRollReceiptPutsLabelsLeftAndValuesRight) {
    SetTillRoll(true);
    Fill(1);
    Print(Canvas);
    const auto& label = Find("Receipt no.");
    const auto& value = Find("2.123456");
    // On a till roll the label starts at the page edge, not one character in as on a sheet.
    EXPECT_EQ(label.X, 0);
    // "2.123456" has 8 characters, so right-aligned it starts at 1000 - 64 = 936.
    EXPECT_EQ(value.X, 1000 - 8 * 8);
    EXPECT_EQ(value.Y, label.Y);
    EXPECT_EQ(value.FontName, "Fixedsys");
    EXPECT_EQ(Find("Pick: 1     2.50").X, 0);
    // The 17-character shop name at header size 15, centred: (1000 - 255) / 2 = 372.
    EXPECT_EQ(Find("Kalvo Corner Bets").X, (1000 - 17 * 15) / 2);
}

TEST_F(BetReceiptTest, LogoGoesAtTopOrBottomAndNowhereForOtherPositions) {
    // The logo is read from the data folder under the fixture's home path.
    QDir().mkpath(Home->Path() + "data");
    QImage logo(100, 40, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(Home->Path() + "data/logo.png"));
    TRegistryPrinterCfg config(ApplicationName());
    config.SetSheetReceiptLogoFile("logo.png");
    Fill(1);
    for (int position : {0, 1, 2}) {
        SCOPED_TRACE(position);
        Canvas = TRecordingCanvas(1000, 1400);
        // PARAM_7 holds the position. With 0 the logo is drawn at 0,1 before any text, with 1 it
        // is drawn after the first text somewhere else, and with 2 it is not drawn.
        config.WriteInt(config.ParametersKey(), "PARAM_7", position);
        Print(Canvas);
        const QStringList calls = Canvas.Calls();
        const auto drawn = std::find_if(calls.begin(), calls.end(),
                                        [](const QString& c) { return c.startsWith("StretchDraw"); });
        const auto firstText = std::find_if(calls.begin(), calls.end(),
                                            [](const QString& c) { return c.startsWith("TextOut"); });
        if (position == 2) {
            EXPECT_EQ(drawn, calls.end());
            continue;
        }
        ASSERT_NE(drawn, calls.end());
        // Both iterators point into the same list, so comparing them gives the order of the calls.
        EXPECT_EQ(drawn < firstText, position == 0);
        EXPECT_EQ(drawn->startsWith("StretchDraw 0,1 "), position == 0);
    }
}

TEST_F(BetReceiptTest, TheBarcodeReadsBackAsTheCounterAndReceiptNumber) {
    Fill(3);
    struct TCase {
        bool TillRoll;
        int Width, Height, Dpi;
    };
    // The barcode is rendered as a real raster per layout: a 1240 by 1754 sheet at 150 dpi and a
    // 576-wide, 4000-high roll at 203 dpi. It must decode at both resolutions.
    for (const TCase& c : {TCase{false, 1240, 1754, 150}, TCase{true, 576, 4000, 203}}) {
        SCOPED_TRACE(c.TillRoll);
        SetTillRoll(c.TillRoll);
        TImageCanvas image(c.Width, c.Height, c.Dpi);
        Print(image, 40012345);
        ASSERT_EQ(image.Pages().size(), 1);
        // Grayscale8 gives one byte per pixel, which ZXing reads as Lum. bytesPerLine goes in as
        // the row stride because Qt pads each scanline to 32 bits.
        const QImage page = image.Pages().front().convertToFormat(QImage::Format_Grayscale8);
        // Set KALVO_RECEIPT_PNG_DIR to keep the rendered pages for inspection.
        if (const QByteArray dir = qgetenv("KALVO_RECEIPT_PNG_DIR"); !dir.isEmpty())
            page.save(QString::fromLocal8Bit(dir) + (c.TillRoll ? "/till-roll.png" : "/sheet.png"));
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::Code128);
        const ZXing::Result result =
            ZXing::ReadBarcode({page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(page.bytesPerLine())},
                               hints);
        ASSERT_TRUE(result.isValid());
        // Terminal 2, a dot, then receipt 40012345, the same text as the printed receipt number.
        EXPECT_EQ(result.text(), L"2.40012345");
    }
}

TEST_F(BetReceiptTest, APrinterThatFailsIsReportedToTheOperator) {
    Fill(1);
    // BeginDoc fails, so nothing reaches the page and the failure becomes one operator message
    // through the recorder.
    Canvas.FailBeginDoc(true);
    Print(Canvas);
    ASSERT_EQ(Recorder->Messages().size(), 1);
    EXPECT_TRUE(Recorder->Messages()[0].startsWith("The receipt could not be printed: The printer "));
    EXPECT_TRUE(Canvas.Texts().empty());

    // The same through the real message box, answered from inside its own modal loop.
    Recorder.reset();
    QString shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    answer.start(10);
    Print(Canvas);
    EXPECT_TRUE(shown.startsWith("The receipt could not be printed: ")) << shown.toStdString();
}
