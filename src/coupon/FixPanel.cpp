/*
 * A frameless panel that paints its own background, starts with tag 0 and changes its window
 * colour only when the new colour differs.
 */
#include "coupon/FixPanel.h"

TFixPanel::TFixPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    SetTag(0);
}

void TFixPanel::SetColour(const QColor& colour) {
    if (palette().color(QPalette::Window) == colour)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}
