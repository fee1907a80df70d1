#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <climits>
#include <functional>
#include <vector>

class TPrintCanvas;

enum class FixturePrnItemType { Event = 0, Heading = 1, Title = 2 };

// The rows a shop prints as a fixture list, in seven text columns, with the two layouts they are
// drawn in (odds list, two-up list) and the paging of a printout. Knows nothing of widgets, so the
// layout and the page breaks are tested on a recording canvas.
class TFixturePrnList {
public:
    static constexpr int Columns = 7;
    // Point sizes of a printed list: it hangs on the shop's wall and is read at arm's length. The
    // preview keeps smaller type so that its rows match the preview's fixed row height.
    static constexpr int PrintBandSize = 13;
    static constexpr int PrintLineSize = 10;
    enum TLayout { Empty = 0, OddsList = 1, TwoUp = 4 };
    // Rows 1 to the last of a string grid: the cells of each row.
    using TGridRows = std::vector<QStringList>;
    // Asked before a block of the other layout replaces what is listed; false adds nothing.
    using TConfirm = std::function<bool(int textNumber)>;

    int Count() const { return static_cast<int>(FKinds.size()); }
    FixturePrnItemType Kind(int row) const { return FKinds[row]; }
    QString Cell(int row, int column) const { return FCells[column][row]; }
    int Layout() const { return FLayout; }

    // Each gives false when the operator kept the list of the other layout.
    bool AddOddsBlock(const QString& title, const TGridRows& rows, const TConfirm& confirm);
    bool AddTwoUpBlock(const QString& title, const TGridRows& rows, const TConfirm& confirm);
    bool AddPriceBlock(const QString& title, const TGridRows& rows, int offerKind, const TConfirm& confirm);
    void Clear();

    // Grows a little with every call, leaving blank space under the rows of a preview.
    int NextPreviewHeight();
    // The whole list on one image: no page header, no breaks; colours run through the whole list.
    // Rows outside visibleTop..visibleBottom are laid out but not drawn.
    void DrawPreview(TPrintCanvas& canvas, int visibleTop = 0, int visibleBottom = INT_MAX);
    // A document of pages; the logo, when not null, goes on the first page only. False when the
    // printer would not start the document.
    bool Print(TPrintCanvas& canvas, const QImage& logo, const QString& printDate);

    // Pages of the last printout.
    int Pages() const { return FPage; }

    QString PageLabel;
    QString HeadingPrefix;

private:
    void AddRow(FixturePrnItemType kind, const std::array<QString, Columns>& cells);
    void AddEvent(std::array<QString, Columns> cells);
    void AddHeading(const std::array<QString, Columns>& cells);
    void AddTitle(const QString& text);
    bool TakeLayout(TLayout layout, int question, const TConfirm& confirm);

    void StartDrawing(TPrintCanvas& canvas, bool printed);
    void DrawSteps(bool paged);
    void DrawBandRow(int row);
    void DrawOddsBand(int row);
    void DrawTwoUpBand(int row);
    void DrawEventRow(int row);
    void DrawTwoUpLine();
    void DrawCentred(int left, int width, const QString& text);
    bool RowInView() const { return FY + FBandHeight >= FVisibleTop && FY <= FVisibleBottom; }
    void SetTextFont(int size, bool bold, const QColor& color);
    int TextHeightAt(int size);

    void StartPage();
    void NewPage();
    void DrawPageHeader();
    int Capacity() const;
    int RowsLeft() const;
    bool BandWithinReach() const;
    void KeepTogether();
    bool IsBand(int row) const { return FKinds[row] != FixturePrnItemType::Event; }

    std::array<QStringList, Columns> FCells;
    std::vector<FixturePrnItemType> FKinds;
    TLayout FLayout = Empty;
    int FEventAndTitleRows = 0;
    int FHeadingRows = 0;

    // Drawing state, valid while a preview or document is drawn.
    TPrintCanvas* FCanvas = nullptr;
    int FCursor = 0;
    int FY = 5;
    int FBandHeight = 0;
    int FLineHeight = 0;
    int FBandSize = 0;
    int FLineSize = 0;
    int FFit = 0;
    int FSteps = 0;
    int FUsable = 0;
    int FWidth = 0;
    int FPage = 0;
    bool FLastBandWasTitle = true;
    int FVisibleTop = 0;
    int FVisibleBottom = INT_MAX;
    QString FPrintDate;
};
