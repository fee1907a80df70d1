/*
 * A scroll area whose content widget stacks fixed-height row panels one under another. Append
 * hands each row to the content widget, places it by its index, sends its clicks to Highlight and
 * then to the row's own handler, and grows the content height. Highlight, UnHighlight and
 * ClearHighlights keep one remembered SelectedIndex. Each resize stretches the content and every
 * row to the viewport width.
 */
#include "coupon/ScrollGrid.h"

#include "coupon/BasePanel.h"

#include <QScrollBar>

TScrollGrid::TScrollGrid(QWidget* parent, Qt::Alignment alignment, int scrollBarSize, int rowHeight)
    : QScrollArea(parent), Alignment(alignment), RowHeight(std::max(1, rowHeight)) {
    setObjectName(QStringLiteral("Grid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setFixedWidth(scrollBarSize);
    verticalScrollBar()->setSingleStep(RowHeight);
    verticalScrollBar()->setTracking(true);
    auto* content = new QWidget;
    // The content starts one row tall, before any row exists.
    content->resize(0, RowHeight);
    setWidget(content);
}

TBasePanel& TScrollGrid::Append(std::unique_ptr<TBasePanel> row) {
    // Once released, the panel is kept alive by its Qt parent, the content widget; Rows holds
    // plain pointers.
    TBasePanel* panel = row.release();
    // The tag is set before the push, so it equals the row's index: the first row gets 0.
    panel->SetTag(RowCount());
    panel->setParent(widget());
    // Row i sits at y = i × RowHeight; the third row (index 2) with height 30 sits at y = 60.
    panel->setGeometry(0, RowCount() * RowHeight, viewport()->width(), RowHeight);
    panel->Clicked = [this](TBasePanel& clicked) {
        Highlight(clicked);
        if (clicked.OnRowClick)
            clicked.OnRowClick(clicked);
    };
    Rows.push_back(panel);
    // The range grows a row at a time, once the rows no longer fit it.
    if (ScrollRange() < RowHeight * RowCount())
        widget()->resize(widget()->width(), ScrollRange() + RowHeight);
    panel->show();
    return *panel;
}

TBasePanel* TScrollGrid::Row(int index) const {
    if (index < 0 || index >= RowCount())
        return nullptr;
    return Rows[static_cast<size_t>(index)];
}

int TScrollGrid::ScrollRange() const {
    return widget()->height();
}

void TScrollGrid::Highlight(TBasePanel& row) {
    // The colour is set even on a row that is already selected.
    row.SetColour(Qt::white);
    if (row.Selected)
        return;
    row.Selected = true;
    // A row whose highlight was taken off alone is still the remembered one; it must not undo itself.
    if (TBasePanel* previous = Row(SelectedIndex); previous && previous != &row)
        UnHighlight(*previous);
    SelectedIndex = row.Tag();
}

void TScrollGrid::UnHighlight(TBasePanel& row) {
    row.Selected = false;
    row.SetColour(TBasePanel::ButtonFace());
}

void TScrollGrid::ClearHighlights() {
    for (TBasePanel* row : Rows)
        UnHighlight(*row);
    // -1 means no row is selected; Row(-1) returns nullptr, so the next Highlight has no earlier
    // row to clear.
    SelectedIndex = -1;
}

void TScrollGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    FitRowsToWidth();
}

void TScrollGrid::FitRowsToWidth() {
    const int width = viewport()->width();
    // Only the width follows the viewport; the height stays as Append grew it.
    widget()->resize(width, widget()->height());
    for (TBasePanel* row : Rows)
        row->resize(width, RowHeight);
}
