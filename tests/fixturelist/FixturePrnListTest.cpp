/*
 * Prints a TFixturePrnList onto a TRecordingCanvas and reads the recorded calls back to check page
 * breaks and headers, colours and font sizes, where title bands fall, how blank cells and two-up
 * rows are placed, and the question asked when layouts are mixed. Drawn replays the call log,
 * tracking the page from NewPage and the current colour from Color calls, so each TextOut becomes
 * a TDrawn with its page, position, text and colour. The fixture stores the texts the list reads
 * and sets its page label and heading prefix. Print draws with a fixed date string and then
 * decodes the canvas.
 */
#include "fixturelist/FixturePrnList.h"
#include "GlobalsFixture.h"
#include "platform/RecordingCanvas.h"

#include <QColor>

namespace {

// Each page header starts with this text, trailing spaces included; the header check appends "Page
// n" to it.
const QString Date = QStringLiteral("13/12/2026 09:05    ");

// One TextOut, together with the page and font colour that were current when it was drawn.
struct TDrawn {
    int Page;
    int X;
    int Y;
    QString Text;
    QString Color;
};

// The text a canvas received, each with the page and the font colour it was drawn in.
std::vector<TDrawn> Drawn(const TRecordingCanvas& canvas) {
    std::vector<TDrawn> out;
    // Pages count from 1, and the colour is black until the first Color call.
    int page = 1;
    QString color = QStringLiteral("#000000");
    for (const QString& call : canvas.Calls()) {
        if (call == QLatin1String("NewPage"))
            ++page;
        else if (call.startsWith(QLatin1String("Color ")))
            color = call.mid(6);
        else if (call.startsWith(QLatin1String("TextOut "))) {
            // A call reads "TextOut x,y text". The coordinates run from index 8 to the first space
            // after it, and everything past that space is the text, so spaces inside the text
            // survive. For example, "TextOut 100,40 Home v Away" gives x 100, y 40 and the text
            // "Home v Away".
            const qsizetype space = call.indexOf(u' ', 8);
            const QStringList xy = call.mid(8, space - 8).split(u',');
            out.push_back({page, xy[0].toInt(), xy[1].toInt(), call.mid(space + 1), color});
        }
    }
    return out;
}

// Each row has seven cells: the code (prefix plus 1000+i), the fixture, three prices, "1" and a
// kick-off. Codes such as C1000 and C1001 let the tests pick rows out by their leading letter.
TFixturePrnList::TGridRows OddsRows(int count, const QString& prefix = QStringLiteral("C")) {
    TFixturePrnList::TGridRows rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({prefix + QString::number(1000 + i), QStringLiteral("Home v Away"), "1.50", "3.20",
                        "4.75", "1", "13 Dec 2026, 15:00"});
    return rows;
}

// Answer callback for blocks that must not ask anything; if it is called, it fails the test and
// answers no.
bool Never(int) {
    ADD_FAILURE() << "unexpected question";
    return false;
}

class FixturePrnListTest : public TGlobalsFixture {
protected:
    // The stored "  Fixture" keeps its leading blanks so that one test can check the list trims
    // them.
    void SetUp() override {
        TGlobalsFixture::SetUp();
        StoreTexts({{17, "  Fixture"}, {22, "Odds"}, {86, "Correct score"}, {358, "Closes"}});
        List.PageLabel = QStringLiteral("Page");
        List.HeadingPrefix = QStringLiteral("Closes");
    }
    // Success is only expected, not asserted, so a failed print still decodes whatever the canvas
    // recorded.
    std::vector<TDrawn> Print() {
        EXPECT_TRUE(List.Print(Canvas, QImage(), Date));
        return Drawn(Canvas);
    }
    // The page each code was printed on.
    std::map<QString, int> PageOf(const std::vector<TDrawn>& drawn) {
        std::map<QString, int> pages;
        for (const TDrawn& d : drawn)
            pages.emplace(d.Text, d.Page);
        return pages;
    }

    TFixturePrnList List;
    // Header right-alignment is checked against the width of 1000 and every y against the height
    // of 1400.
    TRecordingCanvas Canvas{1000, 1400};
};

} // namespace

// The 250 rows must span at least three pages. Each page needs its header at y 5 and at least two
// rows at x 100, with nothing at or below 1400, and the whole printout must hold exactly 250
// codes.
TEST_F(FixturePrnListTest, RowsRunOverPagesWithHeaderAndNumber) {
    ASSERT_TRUE(List.AddOddsBlock(QStringLiteral("  Premier"), OddsRows(250), Never));
    const std::vector<TDrawn> drawn = Print();
    ASSERT_GE(Canvas.Pages(), 3);
    for (int page = 1; page <= Canvas.Pages(); ++page) {
        const QString header = Date + "Page " + QString::number(page);
        std::vector<TDrawn> rows;
        bool hasHeader = false;
        for (const TDrawn& d : drawn) {
            if (d.Page != page)
                continue;
            // The header's x treats each character as PrintLineSize wide, 1000 - 50 -
            // PrintLineSize * length, so the header ends 50 from the right edge.
            hasHeader |= d.Text == header && d.Y == 5 &&
                         d.X == 1000 - 50 - TFixturePrnList::PrintLineSize * header.size();
            // Row codes are drawn at x 100 and start with C; "Code" is excluded because the column
            // heading starts with C as well.
            if (d.X == 100 && d.Text.startsWith(u'C') && d.Text != "Code")
                rows.push_back(d);
            EXPECT_LT(d.Y, 1400) << d.Text.toStdString();
        }
        EXPECT_TRUE(hasHeader) << "page " << page;
        ASSERT_GE(rows.size(), 2u) << "page " << page;
    }
    int printed = 0;
    for (const TDrawn& d : drawn)
        printed += d.X == 100 && d.Text.startsWith(u'C') && d.Text != "Code";
    EXPECT_EQ(printed, 250) << "no row is lost or doubled at a page break";
}

// The list hangs in the shop: type large enough for arm's length, dark on light, every row alike.
TEST_F(FixturePrnListTest, ThePrintoutIsDarkTypeOnLightBandsInReadableSizes) {
    ASSERT_TRUE(List.AddOddsBlock(QStringLiteral("Premier"), OddsRows(40), Never));
    Print();
    // Every font colour must have a grey value under 80, every brush colour one over 190, and
    // every font size at least 10, with at least one size set.
    int sizes = 0;
    for (const QString& call : Canvas.Calls()) {
        SCOPED_TRACE(call.toStdString());
        // "Color " and "Brush " are both six characters long, so mid(6) yields the colour text in
        // either branch.
        if (call.startsWith(QLatin1String("Color ")))
            EXPECT_LT(qGray(QColor(call.mid(6)).rgb()), 80);
        else if (call.startsWith(QLatin1String("Brush #")))
            EXPECT_GT(qGray(QColor(call.mid(6)).rgb()), 190);
        else if (call.startsWith(QLatin1String("Size "))) {
            EXPECT_GE(call.mid(5).toInt(), 10);
            ++sizes;
        }
    }
    EXPECT_GT(sizes, 0);
}

// With a 5-row second block, its title and first row stay on page 1. With 300 rows, they move to
// page 2 together, while the first block's last row, A1004, stays on page 1.
TEST_F(FixturePrnListTest, ATitleBandThatCannotEndItsBlockOnThePageMovesToTheNext) {
    struct TCase {
        int Second;
        int ExpectedPage;
    };
    // Each case clears the list and replaces the canvas, because Drawn counts pages from the start
    // of the call log.
    for (const TCase c : {TCase{5, 1}, TCase{300, 2}}) {
        List.Clear();
        Canvas = TRecordingCanvas(1000, 1400);
        List.AddOddsBlock(QStringLiteral("First"), OddsRows(5, "A"), Never);
        List.AddOddsBlock(QStringLiteral("Second"), OddsRows(c.Second, "B"), Never);
        const auto pages = PageOf(Print());
        EXPECT_EQ(pages.at("Second"), c.ExpectedPage) << c.Second;
        EXPECT_EQ(pages.at("B1000"), c.ExpectedPage) << c.Second;
        EXPECT_EQ(pages.at("A1004"), 1);
    }
}

// One event row gives three list rows: the title, a heading whose column 1 reads "Fixture" without
// the leading blanks, and the event. The event's four empty cells, columns 3 to 6, hold single
// spaces and print as four " " texts.
TEST_F(FixturePrnListTest, EmptyCellsOfAnEventRowPrintAsBlanks) {
    List.AddOddsBlock(QStringLiteral("Set"), {{"2001", "Home v Away", "1.50", "", "", "", ""}}, Never);
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(List.Cell(1, 1), "Fixture") << "leading blanks of the heading go";
    for (int c = 3; c < 7; ++c)
        EXPECT_EQ(List.Cell(2, c), " ") << c;
    int blanks = 0;
    for (const TDrawn& d : Print())
        blanks += d.Text == " ";
    EXPECT_EQ(blanks, 4);
}

// A first-cell-only row with a kick-off becomes a Title followed by a Heading. The three unnamed
// rows become Events, and "Golden boot", which has no time, is a Title alone, so five grid rows
// give six list rows.
TEST_F(FixturePrnListTest, TwoUpGridRowsBecomeEventsHeadingsAndTitles) {
    List.AddTwoUpBlock(QStringLiteral("Outrights"),
                       {{"Champions", "", "", "20 Dec 2026, 15:00"},
                        {"", "Rovers", "3.50", ""},
                        {"", "Celtic", "5.00", ""},
                        {"", "United", "7.00", ""},
                        {"Golden boot", "", "", ""}},
                       Never);
    ASSERT_EQ(List.Count(), 6);
    const FixturePrnItemType kinds[] = {FixturePrnItemType::Title, FixturePrnItemType::Heading,
                                        FixturePrnItemType::Event, FixturePrnItemType::Event,
                                        FixturePrnItemType::Event, FixturePrnItemType::Title};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(List.Kind(row), kinds[row]) << row;
    const std::vector<TDrawn> drawn = Print();
    const auto at = [&](const QString& text) {
        for (const TDrawn& d : drawn)
            if (d.Text == text)
                return d;
        ADD_FAILURE() << text.toStdString();
        return TDrawn{};
    };
    // V = 800, H = 500: the left event at 500 - 2*64 - 136 + 15, the right at 515.
    EXPECT_EQ(at("Closes 20 Dec 2026, 15:00").X, 200 + 440);
    EXPECT_EQ(at("Champions").X, 15);
    EXPECT_EQ(at("Rovers").X, 251);
    EXPECT_EQ(at("3.50").X, 251 + 151);
    EXPECT_EQ(at("Celtic").X, 515);
    // Events pair up two to a line: Rovers and Celtic share a y, and United starts the next line.
    // The Golden boot band comes one line further down, even though United had no partner.
    EXPECT_EQ(at("Celtic").Y, at("Rovers").Y) << "two events to a line";
    // The recording canvas's lines are twice the point size high.
    const int line = 2 * TFixturePrnList::PrintLineSize;
    EXPECT_EQ(at("United").Y, at("Rovers").Y + line);
    EXPECT_EQ(at("Golden boot").Y, at("United").Y + line) << "a band closes the line of a lone event";
}

// Each case starts the list with one layout and adds a block in another. The callback records the
// number it is asked with (0 if it is not asked) and returns Yes or No. No returns false and
// leaves Count unchanged; Yes empties the list, so the new block's title is in row 0. Prices after
// odds ask nothing.
TEST_F(FixturePrnListTest, MixingLayoutsAsksFirstAndNoKeepsTheList) {
    struct TCase {
        bool TwoUpFirst;
        int Adding; // 1 odds, 4 two-up, 3 prices
        int Question;
        bool Yes;
    };
    const TCase cases[] = {{false, 4, 360, false}, {false, 4, 360, true}, {true, 1, 359, false},
                           {true, 1, 359, true},   {true, 3, 359, true},  {false, 3, 0, false}};
    for (const TCase& c : cases) {
        List.Clear();
        if (c.TwoUpFirst)
            List.AddTwoUpBlock("Winners", {{"", "Rovers", "3.50", ""}}, Never);
        else
            List.AddOddsBlock("Set", OddsRows(2), Never);
        const int before = List.Count();
        int asked = 0;
        const auto answer = [&](int n) {
            asked = n;
            return c.Yes;
        };
        const TFixturePrnList::TGridRows rows = {{"a", "b", "c", "d"}};
        const bool added = c.Adding == 4   ? List.AddTwoUpBlock("New", rows, answer)
                           : c.Adding == 1 ? List.AddOddsBlock("New", rows, answer)
                                           : List.AddPriceBlock("New", rows, 3, answer);
        EXPECT_EQ(asked, c.Question) << c.Adding;
        // Nothing asked means the block goes in without a question.
        const bool expectAdded = c.Question == 0 || c.Yes;
        EXPECT_EQ(added, expectAdded);
        if (!expectAdded) {
            EXPECT_EQ(List.Count(), before);
        } else if (c.Question != 0) {
            EXPECT_EQ(List.Cell(0, 1), "New") << "Yes starts a fresh list";
        }
    }
}
