/*
 * A raised row panel of text cells that carries an id, a kind and a price, and reports a left
 * click through its Clicked callback. Cells are laid out left to right starting 3 pixels in. The
 * cells ignore the mouse, so the panel itself receives the release.
 */
#include "coupon/BasePanel.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

TBasePanel::TBasePanel(const QStringList& cells, const std::vector<int>& columnWidths,
                       Qt::Alignment alignment, int rowHeight, int id, int kind, const TOdds& price)
    : CellCount(static_cast<int>(cells.size())), Id(id), Kind(kind), Price(price) {
    setObjectName(QStringLiteral("Row"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setFixedHeight(rowHeight);
    SetColour(ButtonFace());
    int left = 3;
    for (int i = 0; i < CellCount; ++i) {
        // Each cell is 6 pixels narrower than its column and is followed by a 2-pixel gap. With
        // widths {100, 50}, the cells sit at x=3 (width 94) and x=99 (width 44). columnWidths
        // needs at least one entry per cell, or at() throws.
        const int width = columnWidths.at(static_cast<size_t>(i)) - 6;
        auto* label = new QLabel(cells[i].trimmed(), this);
        label->setObjectName(QStringLiteral("Cell%1").arg(i));
        label->setToolTip(label->text());
        label->setAlignment(alignment | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = label->font();
        font.setPointSize(8);
        label->setFont(font);
        label->setGeometry(left, 3, width, rowHeight - 6);
        left += width + 2;
        Cells.push_back(label);
    }
}

QString TBasePanel::CellText(int index) const {
    // An index out of range gives an empty string instead of throwing.
    if (index < 0 || index >= CellCount)
        return QString();
    return Cells[static_cast<size_t>(index)]->text();
}

QColor TBasePanel::ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}

void TBasePanel::SetColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void TBasePanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Only a left-button release that is still over the panel counts, so a press dragged off and
    // released outside does not fire Clicked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Clicked)
        Clicked(*this);
}
