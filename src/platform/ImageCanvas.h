#pragma once

#include "platform/PainterCanvas.h"

#include <QImage>
#include <QList>

// A canvas that draws into a white image at a given resolution. A page ends at its lowest drawn row,
// as a roll of paper is cut there; finished pages are kept in order.
class TImageCanvas : public TPainterCanvas {
public:
    TImageCanvas(int widthDots, int heightDots, int dotsPerInch);
    ~TImageCanvas() override;

    bool BeginDoc(const QString& title) override;
    void EndDoc() override;
    void NewPage() override;
    int PageWidth() const override { return FImage.width(); }
    int PageHeight() const override { return FImage.height(); }

    const QList<QImage>& Pages() const { return FPages; }
    void ClearPages() { FPages.clear(); }

protected:
    QPaintDevice* Device() override { return &FImage; }

private:
    void FinishPage();

    QImage FImage;
    QList<QImage> FPages;
};
