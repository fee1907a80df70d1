/*
 * Keeps real widgets only for the rows of a long list that lie in the scroll area's viewport. Each
 * slot pairs a widget with the row index it shows, or -1 when free. SetRows and SetRowBand set the
 * geometry. Update frees slots that left the visible band and reuses them for newly visible rows,
 * creating widgets only when none is free. Every move of the vertical bar runs Update. The bind
 * callback fills a widget for its row, and Refresh and RefreshAll run it again when row data
 * changes.
 */
#include "coupon/VisibleRowPool.h"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

TVisibleRowPool::TVisibleRowPool(QScrollArea& area, TCreate create, TBind bind)
    : FArea(area), FCreate(std::move(create)), FBind(std::move(bind)) {
    QObject::connect(FArea.verticalScrollBar(), &QScrollBar::valueChanged, &FArea, [this] { Update(); });
}

void TVisibleRowPool::SetRows(int count, int firstTop, int rowHeight) {
    FCount = std::max(0, count);
    FFirstTop = firstTop;
    // At least 1, so the row divisions in VisibleBand never divide by zero.
    FRowHeight = std::max(1, rowHeight);
}

void TVisibleRowPool::SetRowBand(int left, int width) {
    FLeft = left;
    FWidth = width;
}

std::pair<int, int> TVisibleRowPool::VisibleBand() const {
    // {0, -1} makes Update's loop over the band run zero times, so every slot is freed and hidden.
    if (FCount == 0)
        return {0, -1};
    const int top = FArea.verticalScrollBar()->value();
    const int bottom = top + std::max(FArea.viewport()->height(), FRowHeight);
    // With rows from FFirstTop 20, height 30 and the bar at 100, first is (100-20)/30 = 2. A
    // 200-high viewport gives bottom 300 and last (300-20)/30+1 = 10. Both are clamped into
    // 0..FCount-1.
    const int first = std::clamp((top - FFirstTop) / FRowHeight, 0, FCount - 1);
    // One row more below the fold, so a small scroll shows a bound row before the next update.
    const int last = std::clamp((bottom - FFirstTop) / FRowHeight + 1, 0, FCount - 1);
    return {first, last};
}

void TVisibleRowPool::Place(TSlot& slot, int index) {
    slot.Index = index;
    slot.Widget->setGeometry(FLeft, RowTop(index), FWidth, FRowHeight);
    FBind(slot.Widget, index);
    slot.Widget->show();
}

void TVisibleRowPool::Update() {
    const auto [first, last] = VisibleBand();
    std::vector<TSlot*> free;
    for (TSlot& slot : FSlots) {
        if (!slot.Widget)
            continue;
        if (slot.Index < first || slot.Index > last || slot.Index >= FCount) {
            slot.Index = -1;
            free.push_back(&slot);
        } else if (slot.Widget->width() != FWidth) {
            Place(slot, slot.Index);
        }
    }
    for (int index = first; index <= last; ++index) {
        if (Shown(index))
            continue;
        if (free.empty()) {
            // New widgets are parented to the area's content widget and only ever hidden, never
            // deleted, by the pool.
            FSlots.push_back({FCreate(FArea.widget()), -1});
            Place(FSlots.back(), index);
            // The vector may have moved its slots; the free list points into it.
            free.clear();
            for (TSlot& slot : FSlots)
                if (slot.Widget && slot.Index == -1)
                    free.push_back(&slot);
            continue;
        }
        Place(*free.back(), index);
        free.pop_back();
    }
    for (TSlot* slot : free)
        slot->Widget->hide();
}

void TVisibleRowPool::Refresh(int index) {
    for (TSlot& slot : FSlots)
        if (slot.Widget && slot.Index == index)
            FBind(slot.Widget, index);
}

void TVisibleRowPool::RefreshAll() {
    for (TSlot& slot : FSlots)
        if (slot.Widget && slot.Index >= 0)
            FBind(slot.Widget, slot.Index);
}

void TVisibleRowPool::EnsureVisible(int index) {
    if (index < 0 || index >= FCount)
        return;
    // Asks for the row's vertical centre with half a row of margin, so the whole row comes into
    // view. Update still runs when the bar did not move and no valueChanged signal came.
    FArea.ensureVisible(FLeft, RowTop(index) + FRowHeight / 2, 0, FRowHeight / 2);
    Update();
}

QWidget* TVisibleRowPool::Shown(int index) const {
    for (const TSlot& slot : FSlots)
        if (slot.Widget && slot.Index == index)
            return slot.Widget;
    return nullptr;
}
