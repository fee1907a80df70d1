#pragma once

#include "platform/PrintCanvas.h"

#include <QFont>
#include <QPainter>

class QPaintDevice;

// The drawing half of a canvas on a Qt paint device (a printer, a PDF, an image): fonts, colours, text,
// rectangles and pictures. Subclasses own the device and decide what a document and a page are.
class TPainterCanvas : public TPrintCanvas {
public:
    TPainterCanvas();

    void SetFontName(const QString& name) override;
    void SetFontSize(int points) override;
    void SetFontBold(bool bold) override;
    void SetFontColor(const QColor& color) override;
    void SetBrushColor(const QColor& color) override;
    void SetBrushClear() override;

    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;
    void TextOut(int x, int y, const QString& text) override;
    void FillRect(const QRect& rect) override;
    void StretchDraw(const QRect& rect, const QImage& picture) override;

    // The lowest device row drawn on since the page began; a roll of paper is cut below it.
    int UsedHeight() const { return FUsedHeight; }

protected:
    virtual QPaintDevice* Device() = 0;
    // Starts painting on the device with the current font; false when the device refuses.
    bool BeginPainting();
    void EndPainting();
    bool Painting() const { return FPainter.isActive(); }
    void ResetUsedHeight() { FUsedHeight = 0; }

private:
    void ApplyFont();
    void MarkUsed(int bottom);

    QPainter FPainter;
    QFont FFont;
    QColor FFontColor = Qt::black;
    QColor FBrushColor = Qt::white;
    bool FBrushClear = true;
    int FUsedHeight = 0;
};
