#pragma once

#include "platform/PrintCanvas.h"

#include <QStringList>
#include <vector>

// A canvas that draws nothing and remembers every call, with fixed font metrics so that printed
// layouts can be asserted exactly:
//   text width  = number of characters × font size (bold or not)
//   text height = 2 × font size
// The page is 1000 × 1400 units unless the constructor says otherwise.
class TRecordingCanvas : public TPrintCanvas {
public:
    struct TTextCall {
        int X;
        int Y;
        QString Text;
        QString FontName;
        int FontSize;
        bool Bold;
        int Page;
    };

    explicit TRecordingCanvas(int pageWidth = 1000, int pageHeight = 1400);

    bool BeginDoc(const QString& title) override;
    void EndDoc() override;
    void NewPage() override;
    int PageWidth() const override { return FPageWidth; }
    int PageHeight() const override { return FPageHeight; }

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

    // Every call in order, one readable line each ("TextOut 10,20 Total").
    const QStringList& Calls() const { return FCalls; }
    // Just the text placed, in order, with its position, font and page.
    const std::vector<TTextCall>& Texts() const { return FTexts; }
    int Pages() const { return FPage; }
    bool InDocument() const { return FInDoc; }
    int DocumentsEnded() const { return FEnded; }
    // Lets a test make BeginDoc fail, as a printer that is offline would.
    void FailBeginDoc(bool fail) { FFailBegin = fail; }

private:
    int FPageWidth;
    int FPageHeight;
    QString FFontName = QStringLiteral("Arial");
    int FFontSize = 10;
    bool FBold = false;
    bool FInDoc = false;
    bool FFailBegin = false;
    int FPage = 0;
    int FEnded = 0;
    QStringList FCalls;
    std::vector<TTextCall> FTexts;
};
