/*
 * Shows a list of fixture rows in a scroll area but keeps widgets only for rows near the view. The
 * rows' state lives in FRows, and TVisibleRowPool creates TFixtureRowView widgets and binds each
 * one to the row at its index. Clicks come back from the widgets through FHandlers, which write
 * the new check state into the row, call the owner's handler and then redraw the row. The event
 * filter catches resizes of the host and re-lays out the scroll area, the header and the pool.
 */
#include "coupon/BaseFixtureEventList.h"

#include "coupon/BaseFixtureSelectionHeader.h"
#include "coupon/FixtureEvent.h"
#include "coupon/FixtureSelectionHeader.h"
#include "coupon/VisibleRowPool.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

TBaseFixtureEventList::TBaseFixtureEventList(QObject* owner, QWidget* host, int rowHeight, int scrollBarWidth,
                                             TOutcomeHandler mouseDown, TOutcomeHandler mouseUp,
                                             TOutcomeHandler click)
    : TBaseFixtureEventList(false, owner, host, rowHeight, scrollBarWidth, std::move(mouseDown),
                            std::move(mouseUp), std::move(click)) {}

// Row height is kept at 4 or more and the scroll bar width at 0 or more, because both feed the
// widths, steps and row positions below.
TBaseFixtureEventList::TBaseFixtureEventList(bool coupon, QObject* owner, QWidget* host, int rowHeight,
                                             int scrollBarWidth, TOutcomeHandler mouseDown,
                                             TOutcomeHandler mouseUp, TOutcomeHandler click)
    : QObject(owner), FCoupon(coupon), FHost(host), FRowHeight(std::max(4, rowHeight)),
      FScrollBarWidth(std::max(0, scrollBarWidth)) {
    FHandlers.BoxDown = [this, down = std::move(mouseDown)](int row, int tag) {
        if (ValidRow(row) && down)
            down(row, tag);
    };
    // The row's state is updated before the caller's handler runs, so the handler sees the new
    // check. The row is redrawn afterwards in case the handler changed it.
    FHandlers.BoxClicked = [this, click = std::move(click)](int row, int tag, bool checked) {
        if (!ValidRow(row))
            return;
        Row(row).Box(tag).Checked = checked;
        if (click)
            click(row, tag);
        RefreshRow(row);
    };
    // The row is redrawn on release even when no handler was given.
    FHandlers.BoxUp = [this, up = std::move(mouseUp)](int row, int tag) {
        if (ValidRow(row) && up)
            up(row, tag);
        RefreshRow(row);
    };

    FScrollBox = new QScrollArea(host);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FScrollBox->verticalScrollBar()->setFixedWidth(FScrollBarWidth);
    // One arrow step scrolls exactly one row.
    FScrollBox->verticalScrollBar()->setSingleStep(FRowHeight);
    FContent = new QWidget;
    FContent->setObjectName(QStringLiteral("Rows"));
    FContent->setAutoFillBackground(true);
    QPalette p = FContent->palette();
    p.setColor(QPalette::Window, Qt::white);
    FContent->setPalette(p);
    FScrollBox->setWidget(FContent);
    if (coupon)
        FHeader = new TFixtureSelectionHeader(FContent);
    else
        FHeader = new TBaseFixtureSelectionHeader(FContent);
    // Given the scroll area, the pool makes a row widget for a free slot and binds a widget to the
    // row at an index.
    FPool = std::make_unique<TVisibleRowPool>(
        *FScrollBox, [this](QWidget* content) { return new TFixtureRowView(content, FCoupon, FHandlers); },
        [this](QWidget* widget, int index) { static_cast<TFixtureRowView*>(widget)->Bind(Row(index)); });
    host->installEventFilter(this);
    Relayout();
    FScrollBox->show();
}

TBaseFixtureEventList::~TBaseFixtureEventList() {
    if (FHost)
        FHost->removeEventFilter(this);
    // The pool is released first, while the scroll area it was built on still exists.
    FPool.reset();
    delete FScrollBox.data();
}

bool TBaseFixtureEventList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FHost && event->type() == QEvent::Resize)
        Relayout();
    return QObject::eventFilter(watched, event);
}

int TBaseFixtureEventList::RowWidth() const {
    // Leaves room for the scroll bar and 6 more pixels: a 400-pixel area with a 20-pixel bar gives
    // rows 374 pixels wide.
    return FScrollBox ? std::max(0, FScrollBox->width() - FScrollBarWidth - 6) : 0;
}

void TBaseFixtureEventList::Relayout() {
    if (!FHost || !FScrollBox)
        return;
    FScrollBox->setGeometry(1, 1, FHost->width(), std::max(0, FHost->height() - 1));
    FHeader->setGeometry(0, 0, RowWidth(), FRowHeight);
    FHeader->LayoutColumns(RowWidth(), FRowHeight);
    FPool->SetRowBand(0, RowWidth());
    UpdateContent();
    FPool->Update();
}

void TBaseFixtureEventList::UpdateContent() {
    // The content reaches the bottom of the last row, so the scroll range covers every row,
    // including rows that have no widget.
    FPool->SetRows(RowCount(), RowTop(0), FRowHeight);
    FContent->resize(std::max(0, FScrollBox->width() - FScrollBarWidth), RowTop(RowCount()));
}

bool TBaseFixtureEventList::InView(int index) const {
    const int top = FScrollBox->verticalScrollBar()->value();
    // A row counts as in view while its top is at most one row below the visible bottom. Scrolled
    // to 0 with a 300-pixel viewport and 30-pixel rows, rows starting at up to 330 qualify.
    return RowTop(index) <= top + FScrollBox->viewport()->height() + FRowHeight;
}

TBaseFixtureEvent& TBaseFixtureEventList::AddEvent(const TEventDataClass& event, const TBetSlip400& slip) {
    const int index = RowCount();
    if (FCoupon)
        FRows.push_back(std::make_unique<TFixtureEvent>(index));
    else
        FRows.push_back(std::make_unique<TBaseFixtureEvent>(index, true));
    // Fill swallows its own failures, so the row is always added and indexed, even when its event
    // is bad.
    FRows.back()->Fill(event, slip);
    UpdateContent();
    // Rows below the view get their widgets when they are scrolled to.
    if (InView(index))
        FPool->Update();
    return *FRows.back();
}

void TBaseFixtureEventList::ClearRows() {
    FRows.clear();
    SelectionCount = 0;
    UpdateContent();
    FPool->Update();
}

void TBaseFixtureEventList::ResetSelections() {
    for (const auto& row : FRows)
        row->Reset();
    SelectionCount = 0;
    // Every shown widget is redrawn, because every row's state has changed.
    FPool->RefreshAll();
}

void TBaseFixtureEventList::ResetRow(int index) {
    if (!ValidRow(index))
        return;
    Row(index).Reset();
    RefreshRow(index);
}

void TBaseFixtureEventList::LockRow(int index) {
    if (!ValidRow(index))
        return;
    Row(index).Lock();
    RefreshRow(index);
}

void TBaseFixtureEventList::RestoreRow(int index, const TBetSlip400& slip) {
    if (!ValidRow(index))
        return;
    Row(index).RestoreFromSlip(slip);
    RefreshRow(index);
}

void TBaseFixtureEventList::RefreshRow(int index) {
    if (ValidRow(index))
        FPool->Refresh(index);
}

void TBaseFixtureEventList::EnsureRowVisible(int index) {
    FPool->EnsureVisible(index);
}

TFixtureRowView* TBaseFixtureEventList::ShownRow(int index) const {
    return static_cast<TFixtureRowView*>(FPool->Shown(index));
}

int TBaseFixtureEventList::ShownRowWidgets() const {
    return FPool->WidgetCount();
}
