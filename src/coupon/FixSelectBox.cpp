/*
 * A check box with a fixed tag, also stored as its "Tag" property, that calls optional callbacks
 * on left-button press and release around Qt's own handling and colours its background through the
 * palette.
 */
#include "coupon/FixSelectBox.h"

#include <QMouseEvent>
#include <QPointer>

TFixSelectBox::TFixSelectBox(int tag, QWidget* parent) : QCheckBox(parent), FTag(tag) {
    setProperty("Tag", tag);
    setAutoFillBackground(true);
    // A key press would change the box without the press that guards a pick.
    setFocusPolicy(Qt::NoFocus);
}

void TFixSelectBox::SetColour(const QColor& colour) {
    if (palette().color(QPalette::Window) == colour)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

void TFixSelectBox::mousePressEvent(QMouseEvent* event) {
    // A callback may destroy this box; the guarded pointer then reads null, so the base handler
    // (on press) or the callback (on release) is skipped.
    QPointer<TFixSelectBox> self(this);
    if (event->button() == Qt::LeftButton && OnMouseDown)
        OnMouseDown();
    if (self)
        QCheckBox::mousePressEvent(event);
}

void TFixSelectBox::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<TFixSelectBox> self(this);
    QCheckBox::mouseReleaseEvent(event);
    if (self && event->button() == Qt::LeftButton && OnMouseUp)
        OnMouseUp();
}
