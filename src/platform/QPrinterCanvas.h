#pragma once

#include "platform/PrintCanvas.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

// TPrintCanvas on a QPrinter: a system printer by name, or a PDF file when a file name is given.
class TQPrinterCanvas : public TPrintCanvas {
public:
    explicit TQPrinterCanvas(const QString& printerName, const QString& pdfFile = QString());
    ~TQPrinterCanvas() override;

    bool BeginDoc(const QString& title) override;
    void EndDoc() override;
    void NewPage() override;
    int PageWidth() const override;
    int PageHeight() const override;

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

    QPrinter& Printer() { return FPrinter; }

private:
    void ApplyFont();

    QPrinter FPrinter;
    QPainter FPainter;
    QFont FFont;
    QColor FFontColor = Qt::black;
    QColor FBrushColor = Qt::white;
    bool FBrushClear = true;
};
