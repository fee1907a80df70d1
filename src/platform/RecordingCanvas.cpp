/*
 * Implements the recording canvas. Every override appends one readable line to FCalls, and TextOut
 * also stores a TTextCall holding the font state and page at that moment. BeginDoc, EndDoc and
 * NewPage keep the document state in FInDoc, FPage and FEnded. The metrics depend only on the font
 * size.
 */
#include "platform/RecordingCanvas.h"

TRecordingCanvas::TRecordingCanvas(int pageWidth, int pageHeight)
    : FPageWidth(pageWidth), FPageHeight(pageHeight) {}

bool TRecordingCanvas::BeginDoc(const QString& title) {
    FCalls << QStringLiteral("BeginDoc %1").arg(title);
    // A failed begin is still logged but opens no document, leaving FInDoc and FPage as they were.
    if (FFailBegin)
        return false;
    FInDoc = true;
    // Pages are counted from 1 again in each document.
    FPage = 1;
    return true;
}

void TRecordingCanvas::EndDoc() {
    FCalls << QStringLiteral("EndDoc");
    // An EndDoc outside a document, after a failed begin or a second EndDoc, is logged but not
    // counted.
    if (FInDoc)
        ++FEnded;
    FInDoc = false;
}

void TRecordingCanvas::NewPage() {
    FCalls << QStringLiteral("NewPage");
    // Not checked against FInDoc: the page count grows outside a document too.
    ++FPage;
}

void TRecordingCanvas::SetFontName(const QString& name) {
    FFontName = name;
    FCalls << QStringLiteral("Font %1").arg(name);
}

void TRecordingCanvas::SetFontSize(int points) {
    FFontSize = points;
    FCalls << QStringLiteral("Size %1").arg(points);
}

void TRecordingCanvas::SetFontBold(bool bold) {
    FBold = bold;
    FCalls << QStringLiteral("Bold %1").arg(bold ? 1 : 0);
}

void TRecordingCanvas::SetFontColor(const QColor& color) {
    // Colours are only logged; TTextCall does not keep them.
    FCalls << QStringLiteral("Color %1").arg(color.name());
}

void TRecordingCanvas::SetBrushColor(const QColor& color) {
    FCalls << QStringLiteral("Brush %1").arg(color.name());
}

void TRecordingCanvas::SetBrushClear() {
    FCalls << QStringLiteral("Brush clear");
}

int TRecordingCanvas::TextWidth(const QString& text) {
    // "Total" at size 12 is 5 × 12 = 60; bold makes no difference.
    return static_cast<int>(text.size()) * FFontSize;
}

int TRecordingCanvas::TextHeight(const QString&) {
    // Size 12 gives 24, whatever the text.
    return 2 * FFontSize;
}

void TRecordingCanvas::TextOut(int x, int y, const QString& text) {
    FCalls << QStringLiteral("TextOut %1,%2 %3").arg(x).arg(y).arg(text);
    // The font is copied now, so later font calls do not change what this entry records.
    FTexts.push_back({x, y, text, FFontName, FFontSize, FBold, FPage});
}

void TRecordingCanvas::FillRect(const QRect& rect) {
    FCalls << QStringLiteral("FillRect %1,%2 %3x%4")
                  .arg(rect.x())
                  .arg(rect.y())
                  .arg(rect.width())
                  .arg(rect.height());
}

void TRecordingCanvas::StretchDraw(const QRect& rect, const QImage& picture) {
    FCalls << QStringLiteral("StretchDraw %1,%2 %3x%4 %5")
                  .arg(rect.x())
                  .arg(rect.y())
                  .arg(rect.width())
                  .arg(rect.height())
                  .arg(picture.isNull() ? QStringLiteral("null") : QStringLiteral("image"));
}
