/*
 * A selection list made of a row of bold column captions above a TScrollGrid, stacked in a
 * vertical layout. Given a parent, it fills the parent's rect and follows its resizes through an
 * event filter on the parent. The single-column constructor wraps its header and width in lists
 * and passes them on to the main one. AddRow builds a TBasePanel from the cells and column widths,
 * fills in its click handler and appends it to the grid. The other methods pass straight through
 * to the grid.
 */
#include "coupon/ScrollPanel.h"

#include "coupon/ScrollGrid.h"
#include "platform/Dialogs.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

Qt::Alignment HorizontalAlignment(int alignment) {
    // 1 gives right alignment, 2 centred, and any other value left.
    if (alignment == 1)
        return Qt::AlignRight;
    if (alignment == 2)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

} // namespace

TScrollPanel::TScrollPanel(QObject* owner, int alignment, int scrollBarSize, int rowHeight,
                           const QString& header, int columnWidth, QWidget* parent)
    : TScrollPanel(owner, alignment, scrollBarSize, rowHeight, QStringList{header}, {columnWidth}, parent) {}

TScrollPanel::TScrollPanel(QObject* owner, int alignment, int scrollBarSize, int rowHeight,
                           const QStringList& headers, const std::vector<int>& columnWidths, QWidget* parent)
    : QFrame(parent), ColumnCount(static_cast<int>(columnWidths.size())), ColumnWidths(columnWidths),
      FParent(parent) {
    setObjectName(QStringLiteral("ScrollPanel"));
    // The owner decides the list's lifetime as well as its parent does.
    if (owner && owner != parent)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
    const Qt::Alignment align = HorizontalAlignment(alignment);
    HeaderPanel = new QFrame(this);
    HeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    HeaderPanel->setFrameShape(QFrame::NoFrame);
    HeaderPanel->setFixedHeight(rowHeight);
    // Captions start at x = 1, and each later one starts 2 px after the previous width: widths
    // {200, 50} put the labels at 1 and 203.
    int left = 1;
    // Only as many captions as both lists allow are made; a missing header leaves its column
    // without a caption.
    for (int i = 0; i < ColumnCount && i < headers.size(); ++i) {
        auto* label = new QLabel(headers[i], HeaderPanel);
        QFont font = label->font();
        font.setPointSize(10);
        font.setBold(true);
        label->setFont(font);
        label->setAlignment(align | Qt::AlignVCenter);
        label->setGeometry(left, 1, ColumnWidths[static_cast<size_t>(i)], rowHeight);
        left += ColumnWidths[static_cast<size_t>(i)] + 2;
        HeaderLabels.push_back(label);
    }
    Grid = new TScrollGrid(this, align, scrollBarSize, rowHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(HeaderPanel);
    layout->addWidget(Grid, 1);
    // Without a parent there is no filter, no geometry and no show; the caller has to place and
    // show the panel.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        show();
    }
}

TScrollPanel::~TScrollPanel() {
    // FParent is a QPointer and becomes null once the parent is destroyed, so the filter is
    // removed only from a parent that still exists.
    if (FParent)
        FParent->removeEventFilter(this);
}

bool TScrollPanel::eventFilter(QObject* watched, QEvent* event) {
    // Every resize of the parent is followed, so the panel keeps filling it.
    if (watched == FParent && event->type() == QEvent::Resize)
        setGeometry(FParent->rect());
    // Events are passed on, never consumed.
    return QFrame::eventFilter(watched, event);
}

TBasePanel* TScrollPanel::AddRow(const QStringList& cells, int id, int kind, const TOdds& price,
                                 TBasePanel::TRowClick onClick) {
    // If building the row throws a std::exception, the message is shown, nullptr is returned and
    // no row is appended.
    try {
        auto row = std::make_unique<TBasePanel>(cells, ColumnWidths, Grid->Alignment, Grid->RowHeight, id,
                                                kind, price);
        // The handler is set before Append; Append then makes the row's click highlight the row
        // first and call this handler after.
        row->OnRowClick = std::move(onClick);
        return &Grid->Append(std::move(row));
    } catch (const std::exception&) {
        Dialogs::ShowMessage(QString::fromLatin1(AllocationError));
        return nullptr;
    }
}

int TScrollPanel::RowCount() const {
    return Grid->RowCount();
}

TBasePanel* TScrollPanel::Row(int index) const {
    return Grid->Row(index);
}

void TScrollPanel::Highlight(TBasePanel& row) {
    Grid->Highlight(row);
}

void TScrollPanel::UnHighlight(TBasePanel& row) {
    Grid->UnHighlight(row);
}

void TScrollPanel::ClearHighlights() {
    Grid->ClearHighlights();
}

int TScrollPanel::SelectedIndex() const {
    // -1 when no row is selected.
    return Grid->SelectedIndex;
}
