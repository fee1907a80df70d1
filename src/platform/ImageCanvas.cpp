/*
 * Draws on one reusable white image and copies out its used top part as each page ends, so a page
 * is only as long as what was drawn.
 */
#include "platform/ImageCanvas.h"

namespace {
constexpr double InchesPerMetre = 1.0 / 0.0254;
}

TImageCanvas::TImageCanvas(int widthDots, int heightDots, int dotsPerInch)
    : FImage(widthDots, heightDots, QImage::Format_RGB32) {
    // Font sizes are points: the image must know its resolution to turn them into dots.
    const int dotsPerMetre = static_cast<int>(dotsPerInch * InchesPerMetre + 0.5);
    FImage.setDotsPerMeterX(dotsPerMetre);
    FImage.setDotsPerMeterY(dotsPerMetre);
}

TImageCanvas::~TImageCanvas() {
    EndPainting();
}

bool TImageCanvas::BeginDoc(const QString& title) {
    if (Painting())
        return true;
    FImage.fill(Qt::white);
    return BeginPainting();
}

void TImageCanvas::FinishPage() {
    // Keeps at least one row, so a blank page is never a zero-height image; drawing past the
    // bottom is cut at the image height.
    const int used = std::max(1, std::min(UsedHeight(), FImage.height()));
    EndPainting();
    FPages << FImage.copy(0, 0, FImage.width(), used);
}

void TImageCanvas::EndDoc() {
    if (Painting())
        FinishPage();
}

void TImageCanvas::NewPage() {
    if (!Painting())
        return;
    FinishPage();
    FImage.fill(Qt::white);
    BeginPainting();
}
