/*
 * Implements the drawing calls with a QPainter on the device a subclass supplies. Font and colour
 * setters store their state and push it into the painter only while it is active. BeginPainting
 * reapplies that state, so settings made between pages carry over. Draw calls do nothing without
 * an active painter; otherwise they record their lowest row for cutting the page.
 */
#include "platform/PainterCanvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <algorithm>

namespace {

// Receipts were laid out for the Windows "Fixedsys" font, which Linux does not have: any fixed-pitch
// face keeps their columns, a proportional fallback would not.
void SetFamily(QFont& font, const QString& name) {
    if (name.compare(QStringLiteral("Fixedsys"), Qt::CaseInsensitive) == 0) {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                          QStringLiteral("Monospace")});
        font.setStyleHint(QFont::TypeWriter);
        return;
    }
    font.setFamilies({name});
    font.setStyleHint(QFont::AnyStyle);
}

} // namespace

TPainterCanvas::TPainterCanvas() : FFont(QStringLiteral("Arial"), 10) {}

bool TPainterCanvas::BeginPainting() {
    // The used height restarts at zero for each page begun.
    if (!FPainter.begin(Device()))
        return false;
    ApplyFont();
    FUsedHeight = 0;
    return true;
}

void TPainterCanvas::EndPainting() {
    if (FPainter.isActive())
        FPainter.end();
}

void TPainterCanvas::ApplyFont() {
    if (FPainter.isActive()) {
        FPainter.setFont(FFont);
        FPainter.setPen(FFontColor);
    }
}

void TPainterCanvas::MarkUsed(int bottom) {
    FUsedHeight = std::max(FUsedHeight, bottom);
}

void TPainterCanvas::SetFontName(const QString& name) {
    SetFamily(FFont, name);
    ApplyFont();
}

void TPainterCanvas::SetFontSize(int points) {
    // A size of zero or below becomes 1 point.
    FFont.setPointSize(points > 0 ? points : 1);
    ApplyFont();
}

void TPainterCanvas::SetFontBold(bool bold) {
    FFont.setBold(bold);
    ApplyFont();
}

void TPainterCanvas::SetFontColor(const QColor& color) {
    FFontColor = color;
    ApplyFont();
}

void TPainterCanvas::SetBrushColor(const QColor& color) {
    FBrushColor = color;
    FBrushClear = false;
}

void TPainterCanvas::SetBrushClear() {
    FBrushClear = true;
}

int TPainterCanvas::TextWidth(const QString& text) {
    return QFontMetrics(FFont, Device()).horizontalAdvance(text);
}

int TPainterCanvas::TextHeight(const QString& text) {
    // The font's line height, the same for any text.
    return QFontMetrics(FFont, Device()).height();
}

void TPainterCanvas::TextOut(int x, int y, const QString& text) {
    if (!FPainter.isActive())
        return;
    const QFontMetrics metrics(FFont, Device());
    // With a set brush, text gets a background box as wide as its advance and one line high.
    if (!FBrushClear)
        FPainter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), FBrushColor);
    // Text is placed by its top-left corner, like the canvases receipts were designed on.
    FPainter.drawText(x, y + metrics.ascent(), text);
    // Text at y 100 with a 20-row line marks row 120.
    MarkUsed(y + metrics.height());
}

void TPainterCanvas::FillRect(const QRect& rect) {
    if (!FPainter.isActive())
        return;
    // A clear brush fills white rather than leaving the area untouched.
    FPainter.fillRect(rect, FBrushClear ? QColor(Qt::white) : FBrushColor);
    // QRect::bottom() is the last row inside, so +1 marks the row below, as for text.
    MarkUsed(rect.bottom() + 1);
}

void TPainterCanvas::StretchDraw(const QRect& rect, const QImage& picture) {
    if (!FPainter.isActive() || picture.isNull())
        return;
    FPainter.drawImage(rect, picture);
    MarkUsed(rect.bottom() + 1);
}
