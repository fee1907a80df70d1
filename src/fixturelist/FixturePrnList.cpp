/*
 * Collects fixture rows for a printed list and draws them on a print canvas, as a preview slice or
 * as paged print. Rows are stored column by column in FCells, with a kind (Title, Heading or
 * Event) in FKinds. The Add*Block methods fill them under one of two layouts, odds list or two-up,
 * and switching layout asks for confirmation and clears the list. DrawSteps walks FCursor through
 * the rows, drawing titles and headings as shaded bands and events as lines, while FY tracks the
 * vertical position. When printing, Capacity, RowsLeft, BandWithinReach and KeepTogether decide
 * where pages break.
 */
#include "fixturelist/FixturePrnList.h"

#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "settings/AppTextStrings.h"

#include <QColor>

namespace {

// Dark type on a pale band: bright colours and white type fade on a shop's laser printer.
const QColor BandShade(214, 234, 214);
const QColor Ink(Qt::black);
constexpr int PreviewBandSize = 8;
constexpr int PreviewLineSize = 6;
constexpr int TextLeft = 100;
constexpr int HeaderRightMargin = 50;
constexpr int HeaderAdvance = 13;
constexpr int RowPixels = 13;

QString T(int n) {
    return Texts().Text(n);
}

QString TrimLeft(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.mid(i);
}

// A short row gives an empty string for a missing column instead of reading past its end.
QString CellOf(const QStringList& row, int column) {
    return row.value(column);
}

int Trunc(double v) {
    return static_cast<int>(v);
}

} // namespace

// The two counters, headings apart from events and titles, feed NextPreviewHeight.
void TFixturePrnList::AddRow(FixturePrnItemType kind, const std::array<QString, Columns>& cells) {
    for (int c = 0; c < Columns; ++c)
        FCells[c].append(cells[c]);
    FKinds.push_back(kind);
    if (kind == FixturePrnItemType::Heading)
        ++FHeadingRows;
    else
        ++FEventAndTitleRows;
}

// A blank rather than nothing keeps the printed columns of a row apart.
void TFixturePrnList::AddEvent(std::array<QString, Columns> cells) {
    // Columns 0 to 2 are kept as given, even when empty.
    for (int c = 3; c < Columns; ++c)
        if (cells[c].isEmpty())
            cells[c] = QStringLiteral(" ");
    AddRow(FixturePrnItemType::Event, cells);
}

void TFixturePrnList::AddHeading(const std::array<QString, Columns>& cells) {
    AddRow(FixturePrnItemType::Heading, cells);
}

void TFixturePrnList::AddTitle(const QString& text) {
    // The title text sits in cell 1, where band drawing reads it; the other cells are empty.
    AddRow(FixturePrnItemType::Title, {QString(), text});
}

// The two layouts never mix in one list. If rows of the other layout are held, confirm is asked
// with text number question; on yes the list is cleared first, on no nothing changes and false is
// returned. An empty list takes either layout.
bool TFixturePrnList::TakeLayout(TLayout layout, int question, const TConfirm& confirm) {
    const TLayout other = layout == TwoUp ? OddsList : TwoUp;
    if (FLayout == other) {
        if (!confirm(question))
            return false;
        Clear();
    }
    FLayout = layout;
    return true;
}

bool TFixturePrnList::AddOddsBlock(const QString& title, const TGridRows& rows, const TConfirm& confirm) {
    if (!TakeLayout(OddsList, 359, confirm))
        return false;
    AddTitle(TrimLeft(title));
    // The seven captions line up with cells 0 to 6 as DrawEventRow places them.
    AddHeading({QStringLiteral("Code"), TrimLeft(T(17)), T(64), T(63), T(6), T(92), T(71)});
    for (const QStringList& r : rows) {
        std::array<QString, Columns> cells;
        for (int c = 0; c < Columns; ++c)
            cells[c] = CellOf(r, c);
        AddEvent(cells);
    }
    return true;
}

bool TFixturePrnList::AddTwoUpBlock(const QString& title, const TGridRows& rows, const TConfirm& confirm) {
    if (!TakeLayout(TwoUp, 360, confirm))
        return false;
    AddTitle(title);
    // A grid row is classed by its cells: a value in column 2 makes an event, otherwise a value in
    // column 3 makes a heading carrying it in cell 6, otherwise column 0 becomes a title.
    for (const QStringList& r : rows) {
        if (!CellOf(r, 2).isEmpty())
            AddEvent({QString(), CellOf(r, 1), CellOf(r, 2)});
        else if (!CellOf(r, 3).isEmpty())
            AddHeading({QString(), CellOf(r, 0), QString(), QString(), QString(), QString(), CellOf(r, 3)});
        else
            AddTitle(CellOf(r, 0));
    }
    return true;
}

bool TFixturePrnList::AddPriceBlock(const QString& title, const TGridRows& rows, int offerKind,
                                    const TConfirm& confirm) {
    if (!TakeLayout(OddsList, 359, confirm))
        return false;
    AddTitle(title);
    // Offer kind 3 takes caption text 86 for the name column, and any other kind takes 87.
    AddHeading({QString(), T(offerKind == 3 ? 86 : 87), T(22)});
    for (const QStringList& r : rows)
        AddEvent({QString(), CellOf(r, 0), CellOf(r, 1)});
    return true;
}

void TFixturePrnList::Clear() {
    for (QStringList& column : FCells)
        column.clear();
    FKinds.clear();
    FLayout = Empty;
    FEventAndTitleRows = 0;
    FHeadingRows = 0;
    FY = 5;
}

// Each call grows the counters and returns a height at 13 pixels a row, so repeated calls keep
// growing it. Two-up, with 10 events or titles and 4 headings, becomes 12 and 6 and returns
// (12+6/2)*13 = 195. The odds list, from 10 and 4, gives (11+4)*13 = 195.
int TFixturePrnList::NextPreviewHeight() {
    if (FLayout == TwoUp) {
        FEventAndTitleRows += 2;
        FHeadingRows += 2;
        return (FEventAndTitleRows + FHeadingRows / 2) * RowPixels;
    }
    FEventAndTitleRows += 1;
    return (FEventAndTitleRows + FHeadingRows) * RowPixels;
}

// --- drawing ---------------------------------------------------------------------------------------

void TFixturePrnList::SetTextFont(int size, bool bold, const QColor& color) {
    FCanvas->SetFontSize(size);
    FCanvas->SetFontBold(bold);
    FCanvas->SetFontColor(color);
}

int TFixturePrnList::TextHeightAt(int size) {
    FCanvas->SetFontSize(size);
    return FCanvas->TextHeight(QStringLiteral("WWWWWWWWWWWWWWWWWW"));
}

// Band and line heights are measured on a run of W's at each font size, so they follow the
// canvas's font. FLastBandWasTitle starts true, as if a title had just been drawn.
void TFixturePrnList::StartDrawing(TPrintCanvas& canvas, bool printed) {
    FCanvas = &canvas;
    FWidth = canvas.PageWidth();
    FCursor = 0;
    FBandSize = printed ? PrintBandSize : PreviewBandSize;
    FLineSize = printed ? PrintLineSize : PreviewLineSize;
    FBandHeight = TextHeightAt(FBandSize);
    FLineHeight = TextHeightAt(FLineSize);
    SetTextFont(FLineSize, false, Ink);
    FCanvas->SetBrushClear();
    FLastBandWasTitle = true;
}

// The visible range is held only during this call, for DrawEventRow's RowInView check, and is then
// reset so printing draws every row.
void TFixturePrnList::DrawPreview(TPrintCanvas& canvas, int visibleTop, int visibleBottom) {
    if (FKinds.empty())
        return;
    StartDrawing(canvas, false);
    FVisibleTop = visibleTop;
    FVisibleBottom = visibleBottom;
    FY = 5;
    DrawSteps(false);
    FVisibleTop = 0;
    FVisibleBottom = INT_MAX;
    FCanvas = nullptr;
}

// The row at FCursor is always drawn as a band first. Each pass counts a step, and when paged a
// step beyond FFit starts a page. Bands advance FCursor through DrawBandRow; event rows advance it
// by one, or up to two in two-up.
void TFixturePrnList::DrawSteps(bool paged) {
    DrawBandRow(FCursor);
    FSteps = 0;
    while (FCursor < Count()) {
        FCanvas->SetFontColor(Ink);
        ++FSteps;
        if (paged && FSteps > FFit)
            NewPage();
        if (IsBand(FCursor)) {
            if (paged)
                KeepTogether();
            DrawBandRow(FCursor);
            continue;
        }
        if (FLayout == TwoUp)
            DrawTwoUpLine();
        else
            DrawEventRow(FCursor++);
    }
}

void TFixturePrnList::DrawBandRow(int row) {
    if (FLayout == TwoUp)
        DrawTwoUpBand(row);
    else
        DrawOddsBand(row);
    // A heading sets this false and a title sets it true; two-up KeepTogether reads it.
    FLastBandWasTitle = FKinds[row] != FixturePrnItemType::Heading;
    FCursor = row + 1;
}

void TFixturePrnList::DrawOddsBand(int row) {
    FCanvas->SetBrushColor(BandShade);
    // A heading is a line-high strip with its cells drawn bold at the event columns. A title is a
    // taller strip at band size carrying only cell 1.
    if (FKinds[row] == FixturePrnItemType::Heading) {
        FCanvas->FillRect(QRect(15, FY, FWidth - 30, FLineHeight));
        SetTextFont(FLineSize, true, Ink);
        FCanvas->SetBrushClear();
        DrawEventRow(row);
    } else {
        FCanvas->FillRect(QRect(15, FY, FWidth - 30, FBandHeight));
        SetTextFont(FBandSize, true, Ink);
        FCanvas->SetBrushClear();
        FCanvas->TextOut(TextLeft, FY, Cell(row, 1));
        FY += FBandHeight;
    }
    SetTextFont(FLineSize, false, Ink);
}

void TFixturePrnList::DrawTwoUpBand(int row) {
    const double v = FWidth - 200;
    FCanvas->SetBrushColor(BandShade);
    FCanvas->FillRect(QRect(15, FY, FWidth - 30, FBandHeight));
    SetTextFont(FBandSize, true, Ink);
    FCanvas->SetBrushClear();
    FCanvas->TextOut(15, FY, Cell(row, 1));
    if (FKinds[row] == FixturePrnItemType::Heading)
        FCanvas->TextOut(Trunc(200 + 0.55 * v), FY, HeadingPrefix + QLatin1Char(' ') + Cell(row, 6));
    FY += FBandHeight;
    SetTextFont(FLineSize, false, Ink);
}

void TFixturePrnList::DrawCentred(int left, int width, const QString& text) {
    // Text 30 wide in a box at 500 of width 80 starts at 525; text wider than the box starts left
    // of it.
    FCanvas->TextOut(left + (width - FCanvas->TextWidth(text)) / 2, FY, text);
}

void TFixturePrnList::DrawEventRow(int row) {
    if (!RowInView()) {
        FY += FLineHeight;
        return;
    }
    const double v = FWidth - 200;
    FCanvas->TextOut(TextLeft, FY, Cell(row, 0));
    FCanvas->TextOut(TextLeft + FCanvas->TextWidth(QStringLiteral("wwwwwww")), FY, Cell(row, 1));
    // The match's two sides take the widest column: a customer finds a match by its names.
    const double oddsLefts[] = {0.46, 0.54, 0.62};
    // Odds cells 2 to 4 are centred at 46%, 54% and 62% of v past TextLeft, each 8% wide. With
    // FWidth 1200, cell 2 fills 560..640.
    for (int c = 2; c <= 4; ++c)
        DrawCentred(Trunc(TextLeft + oddsLefts[c - 2] * v), Trunc(0.08 * v), Cell(row, c));
    DrawCentred(Trunc(TextLeft + 0.70 * v), Trunc(0.05 * v), Cell(row, 5));
    DrawCentred(Trunc(TextLeft + 0.75 * v), Trunc(0.22 * v), Cell(row, 6));
    FY += FLineHeight;
}

// Two events share a line; a band that follows the left one closes the line and is drawn with it.
void TFixturePrnList::DrawTwoUpLine() {
    const double v = FWidth - 200;
    const int half = FWidth / 2;
    const int nameToPrice = Trunc(0.17 * v) + 15;
    // The left event ends near the page centre: with FWidth 1200, v is 1000, half 600, nameToPrice
    // 170+15 = 185 and left 600-160-170+15 = 285.
    const int left = half - 2 * Trunc(0.08 * v) - Trunc(0.17 * v) + 15;
    FCanvas->TextOut(left, FY, Cell(FCursor, 1));
    FCanvas->TextOut(left + nameToPrice, FY, Cell(FCursor, 2));
    ++FCursor;
    if (FCursor >= Count())
        return;
    if (IsBand(FCursor)) {
        // The left event's line is closed before the band, so the band is drawn below it.
        FY += FLineHeight;
        DrawBandRow(FCursor);
        return;
    }
    FCanvas->TextOut(half + 15, FY, Cell(FCursor, 1));
    FCanvas->TextOut(half + 15 + nameToPrice, FY, Cell(FCursor, 2));
    ++FCursor;
    FY += FLineHeight;
}

// --- pages -----------------------------------------------------------------------------------------

bool TFixturePrnList::Print(TPrintCanvas& canvas, const QImage& logo, const QString& printDate) {
    // An empty list prints nothing and still reports success, and a failed BeginDoc returns false
    // before drawing.
    if (FKinds.empty())
        return true;
    if (!canvas.BeginDoc(QStringLiteral("Fixtures")))
        return false;
    FPrintDate = printDate;
    StartDrawing(canvas, true);
    FPage = 1;
    FY = 5;
    DrawPageHeader();
    FY += HeaderAdvance;
    const int reserve = FLineHeight + 10;
    if (!logo.isNull()) {
        const int height = canvas.PageHeight() / 10;
        // The logo is scaled to a tenth of the page height, keeping its aspect. FY then moves
        // below it, replacing the header advance.
        const int width = logo.height() > 0 ? logo.width() * height / logo.height() : 0;
        canvas.StretchDraw(QRect(0, 0, width, height), logo);
        FY = height + 5;
    }
    FUsable = canvas.PageHeight() - FY - reserve;
    FFit = Capacity();
    DrawSteps(true);
    canvas.EndDoc();
    FCanvas = nullptr;
    return true;
}

void TFixturePrnList::DrawPageHeader() {
    SetTextFont(FLineSize, false, Ink);
    FCanvas->SetBrushColor(Qt::white);
    const QString text = FPrintDate + PageLabel + QLatin1Char(' ') + QString::number(FPage);
    FCanvas->TextOut(FWidth - HeaderRightMargin - FCanvas->TextWidth(text), 5, text);
    FCanvas->SetBrushClear();
}

void TFixturePrnList::NewPage() {
    FCanvas->NewPage();
    ++FPage;
    FY = FLineHeight + 5;
    DrawPageHeader();
    FY += HeaderAdvance;
    // FSteps restarts at 1 because the step that caused the break belongs to the new page.
    FSteps = 1;
    FUsable = FCanvas->PageHeight() - FY;
    FFit = Capacity();
}

int TFixturePrnList::Capacity() const {
    int space = FCanvas->PageHeight() - FY - FBandHeight;
    int counted = 0;
    for (int row = FCursor + 1; row < Count() && space > FLineHeight; ++row) {
        space -= FKinds[row] == FixturePrnItemType::Title ? FBandHeight : FLineHeight;
        ++counted;
    }
    if (space > FLineHeight)
        counted += space / FLineHeight;
    return counted;
}

int TFixturePrnList::RowsLeft() const {
    // Two-up, headings take a line each and other rows pair up: 3 headings and 5 others give 3+3 =
    // 6.
    if (FLayout != TwoUp)
        return Count() - FCursor;
    int headings = 0, others = 0;
    for (int row = FCursor; row < Count(); ++row)
        (FKinds[row] == FixturePrnItemType::Heading ? headings : others) += 1;
    return headings + (others + 1) / 2;
}

// Seeks a band among the rows this page can still take, skipping the current and next row. Two-up,
// each step covers a pair starting at FCursor+2i.
bool TFixturePrnList::BandWithinReach() const {
    if (FLayout != TwoUp) {
        for (int row = FCursor + 2; row <= FCursor + FFit - 1 && row < Count(); ++row)
            if (IsBand(row))
                return true;
        return false;
    }
    for (int i = 1; i <= FFit - 1; ++i) {
        const int row = FCursor + 2 * i;
        if (row >= Count())
            return false;
        if (IsBand(row) || (row + 1 < Count() && IsBand(row + 1)))
            return true;
    }
    return false;
}

// A block should not begin near the foot of a page when it cannot end there.
void TFixturePrnList::KeepTogether() {
    // A title always qualifies; two-up, so does any band after a heading. The page breaks at once
    // past FUsable. Otherwise it breaks only when the rest does not fit, no band comes up on this
    // page and more than three steps are already on it.
    const FixturePrnItemType kind = FKinds[FCursor];
    const bool applies = FLayout == TwoUp ? kind == FixturePrnItemType::Title || !FLastBandWasTitle
                                          : kind == FixturePrnItemType::Title;
    if (!applies)
        return;
    if (FY >= FUsable) {
        NewPage();
        return;
    }
    if (FFit < RowsLeft() && !BandWithinReach() && FSteps > 3)
        NewPage();
}
