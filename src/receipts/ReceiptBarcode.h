#pragma once

#include <QString>
#include <vector>

// A one-row barcode as bars, counted in modules (the width of the narrowest bar) from its left edge;
// how large a module is belongs to the page it is drawn on.
struct TBarcodeSymbol {
    struct TBar {
        int Start;
        int Width;
    };
    std::vector<TBar> Bars;
    int Modules = 0;
};

// Code 128 of the text. Raises Exception with the barcode library's reason when the text cannot be
// encoded.
TBarcodeSymbol Code128Symbol(const QString& text);
