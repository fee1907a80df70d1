/*
 * Drives a TScrollPanel inside a sized host widget through real mouse clicks and direct calls. It
 * checks which row stays highlighted, what the row callback sees, each row's stored fields and
 * cell geometry, and how the grid's scroll range and scroll bar grow with each added row. TList
 * owns the host, builds a panel with columns 200 and 60 pixels wide, and adds rows whose callback
 * appends "Id Selected SelectedIndex" to Clicks, so tests can read the order and state of the
 * callbacks. A row the panel refuses must leave the count and range unchanged and report
 * AllocationError, to the recorder or through a real modal box.
 */
#include "coupon/ScrollPanel.h"
#include "coupon/ScrollGrid.h"

#include "DialogRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Row height handed to the panel; the geometry and scroll-range expectations below are multiples
// of it.
constexpr int RowHeight = 20;

// Members are destroyed in reverse order, so Panel, which is parented to Host, goes before Host.
struct TList {
    QWidget Host;
    std::unique_ptr<TScrollPanel> Panel;
    QStringList Clicks;

    // The panel is expected to fill Host.rect(), so height sets the visible area the scroll tests
    // run against.
    explicit TList(int rows, int height = 200) {
        Host.resize(300, height);
        Host.show();
        // Column titles "Set" and "N" get widths 200 and 60; the leading arguments are passed as
        // they stand.
        Panel = std::make_unique<TScrollPanel>(nullptr, 0, 16, RowHeight, QStringList{"Set", "N"},
                                               std::vector<int>{200, 60}, &Host);
        for (int i = 0; i < rows; ++i)
            Add(i);
    }
    // Row i gets id 100+i, kind 1, price 1.5 and space-padded cells, which the panel trims
    // ("League 1"); the result is null when the panel refuses the row.
    TBasePanel* Add(int i) {
        return Panel->AddRow(
            {QString(" League %1 ").arg(i), QString::number(i * 3)}, 100 + i, 1, TOdds::FromDecimal(1.5),
            [this](TBasePanel& row) {
                // The entry is built when the callback runs, so clicking row 2 giving "102 1 2"
                // shows that Selected and SelectedIndex are already updated before the owner is
                // called.
                Clicks << QString("%1 %2 %3").arg(row.Id).arg(row.Selected).arg(Panel->SelectedIndex());
            });
    }
    // The click lands on the row's first cell widget, so it has to reach the row through that
    // cell.
    void Click(int index) { QTest::mouseClick(Panel->Row(index)->Cells[0], Qt::LeftButton); }
    // Both the Selected flag and a white Window colour are required, so a row that keeps one
    // without the other counts as not highlighted.
    bool Highlighted(int index) const {
        const TBasePanel* row = Panel->Row(index);
        return row->Selected && row->palette().color(QPalette::Window) == QColor(Qt::white);
    }
};

} // namespace

// After clicking 2 and then 3, row 2 is back to ButtonFace and only row 3 stays highlighted; each
// callback sees its own row already selected.
TEST(ScrollPanel, ClickingARowHighlightsItAloneThenCallsTheOwner) {
    TDialogRecorder recorder;
    TList list(5);
    list.Click(2);
    list.Click(3);
    EXPECT_EQ(list.Clicks, QStringList({"102 1 2", "103 1 3"}));
    EXPECT_FALSE(list.Highlighted(2));
    EXPECT_EQ(list.Panel->Row(2)->palette().color(QPalette::Window), TBasePanel::ButtonFace());
    EXPECT_TRUE(list.Highlighted(3));
}

// ClearHighlights resets SelectedIndex to -1, while UnHighlight only drops the row's highlight and
// leaves the index at 2; in both cases a second click on the same row must highlight it again.
TEST(ScrollPanel, ARowClickedAgainAfterLosingItsHighlightIsHighlighted) {
    TDialogRecorder recorder;
    // Both ways the coupon takes a highlight off: clearing all rows, or refusing the one row picked.
    for (bool clearAll : {true, false}) {
        TList list(5);
        list.Click(2);
        if (clearAll)
            list.Panel->ClearHighlights();
        else
            list.Panel->UnHighlight(*list.Panel->Row(2));
        EXPECT_FALSE(list.Highlighted(2));
        EXPECT_EQ(list.Panel->SelectedIndex(), clearAll ? -1 : 2);
        list.Click(2);
        EXPECT_TRUE(list.Highlighted(2)) << clearAll;
        EXPECT_EQ(list.Panel->SelectedIndex(), 2);
    }
}

// For row 1 of three, Tag is its index and Id is 100+1. The first cell takes 3 pixels off each
// side of its 200-wide column (width 194) and of the 20-high row (height 14). The row starts one
// RowHeight down, below the header, and Row(3) is past the end, so it is null.
TEST(ScrollPanel, RowsCarryTheirCellsIdKindAndPrice) {
    TDialogRecorder recorder;
    TList list(3);
    const TBasePanel& row = *list.Panel->Row(1);
    EXPECT_EQ(row.Tag(), 1);
    EXPECT_EQ(row.Id, 101);
    EXPECT_EQ(row.Kind, 1);
    EXPECT_EQ(row.Price.GetText(), "1.50");
    EXPECT_EQ(row.CellCount, 2);
    EXPECT_EQ(row.CellText(0), "League 1");
    EXPECT_EQ(row.Cells[0]->toolTip(), "League 1");
    EXPECT_EQ(row.Cells[0]->geometry(), QRect(3, 3, 194, 14));
    EXPECT_EQ(row.Cells[1]->geometry(), QRect(199, 3, 54, 14));
    EXPECT_EQ(row.geometry().top(), RowHeight);
    EXPECT_EQ(list.Panel->Row(3), nullptr);
    EXPECT_EQ(list.Panel->HeaderLabels[1]->geometry(), QRect(203, 1, 60, RowHeight));
    EXPECT_EQ(list.Panel->geometry(), list.Host.rect());
}

// With no rows the range is already one RowHeight, and each added row adds 20, so eight rows give
// 160. The scroll bar's maximum grows by the same 20 and steps one row at a time.
TEST(ScrollPanel, TheScrollRangeGrowsOneRowAtATime) {
    TDialogRecorder recorder;
    TList list(0, 100);
    EXPECT_EQ(list.Panel->Grid->ScrollRange(), RowHeight);
    std::vector<int> ranges;
    for (int i = 0; i < 8; ++i) {
        list.Add(i);
        ranges.push_back(list.Panel->Grid->ScrollRange());
    }
    EXPECT_EQ(ranges, (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160}));
    QScrollBar* bar = list.Panel->Grid->verticalScrollBar();
    const int maximum = bar->maximum();
    list.Add(8);
    EXPECT_EQ(bar->maximum(), maximum + RowHeight);
    EXPECT_EQ(bar->singleStep(), RowHeight);
}

// Three cells for a two-column panel make AddRow return null; the count stays 2, the range stays
// 40, and the message goes only to the recorder.
TEST(ScrollPanel, ARowThatCannotBeMadeIsReportedAndLeavesTheList) {
    TDialogRecorder recorder;
    TList list(2);
    EXPECT_EQ(list.Panel->AddRow({"a", "b", "c"}, 1, 1, TOdds(), nullptr), nullptr);
    EXPECT_EQ(list.Panel->RowCount(), 2);
    EXPECT_EQ(list.Panel->Grid->ScrollRange(), 2 * RowHeight);
    EXPECT_EQ(recorder.Messages(), QStringList({TScrollPanel::AllocationError}));
}

// Without a TDialogRecorder the box is real: the zero-delay timer fires inside its modal loop,
// reads the text and accepts it, so that AddRow can return.
TEST(ScrollPanel, TheFailureMessageRunsAsARealModalBox) {
    TList list(1);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    EXPECT_EQ(list.Panel->AddRow({"a", "b", "c"}, 1, 1, TOdds(), nullptr), nullptr);
    EXPECT_EQ(shown, TScrollPanel::AllocationError);
    EXPECT_EQ(list.Panel->RowCount(), 1);
}
