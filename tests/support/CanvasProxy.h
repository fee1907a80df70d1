#pragma once

#include "platform/PrintCanvas.h"

#include <memory>
#include <vector>

// Lets a test keep the canvas a printout draws on: the printer list hands out proxies to a canvas the
// test owns, so what was drawn can be read after the printing object is gone. Remembers the printer
// index of every canvas asked for.
class TCanvasProxy : public TPrintCanvas {
public:
    explicit TCanvasProxy(TPrintCanvas& target) : FTarget(target) {}

    bool BeginDoc(const QString& title) override { return FTarget.BeginDoc(title); }
    void EndDoc() override { FTarget.EndDoc(); }
    void NewPage() override { FTarget.NewPage(); }
    int PageWidth() const override { return FTarget.PageWidth(); }
    int PageHeight() const override { return FTarget.PageHeight(); }
    void SetFontName(const QString& name) override { FTarget.SetFontName(name); }
    void SetFontSize(int points) override { FTarget.SetFontSize(points); }
    void SetFontBold(bool bold) override { FTarget.SetFontBold(bold); }
    void SetFontColor(const QColor& color) override { FTarget.SetFontColor(color); }
    void SetBrushColor(const QColor& color) override { FTarget.SetBrushColor(color); }
    void SetBrushClear() override { FTarget.SetBrushClear(); }
    int TextWidth(const QString& text) override { return FTarget.TextWidth(text); }
    int TextHeight(const QString& text) override { return FTarget.TextHeight(text); }
    void TextOut(int x, int y, const QString& text) override { FTarget.TextOut(x, y, text); }
    void FillRect(const QRect& rect) override { FTarget.FillRect(rect); }
    void StretchDraw(const QRect& rect, const QImage& picture) override {
        FTarget.StretchDraw(rect, picture);
    }

private:
    TPrintCanvas& FTarget;
};

// Puts canvas behind every printer while it lives.
class TCanvasScope {
public:
    explicit TCanvasScope(TPrintCanvas& canvas) {
        Printers::SetCanvasFactory([this, &canvas](int index) {
            Indexes.push_back(index);
            return std::make_unique<TCanvasProxy>(canvas);
        });
    }
    ~TCanvasScope() { Printers::SetCanvasFactory({}); }
    TCanvasScope(const TCanvasScope&) = delete;
    TCanvasScope& operator=(const TCanvasScope&) = delete;

    std::vector<int> Indexes;
};
