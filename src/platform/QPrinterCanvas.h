#pragma once

#include "platform/PainterCanvas.h"

#include <QPrinter>

// A canvas on a QPrinter: a system printer by name, or a PDF file when a file name is given.
class TQPrinterCanvas : public TPainterCanvas {
public:
    explicit TQPrinterCanvas(const QString& printerName, const QString& pdfFile = QString());
    ~TQPrinterCanvas() override;

    bool BeginDoc(const QString& title) override;
    void EndDoc() override;
    void NewPage() override;
    int PageWidth() const override;
    int PageHeight() const override;

    QPrinter& Printer() { return FPrinter; }

protected:
    QPaintDevice* Device() override { return &FPrinter; }

private:
    QPrinter FPrinter;
};
