#include "receipts/ReceiptBarcode.h"

#include "platform/Exceptions.h"

#include <cmath>
#include <memory>
#include <zint.h>

namespace {

struct TZintDelete {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

TBarcodeSymbol Code128Symbol(const QString& text) {
    std::unique_ptr<zint_symbol, TZintDelete> symbol(ZBarcode_Create());
    if (!symbol)
        throw Exception(QStringLiteral("The barcode library is out of memory"));
    symbol->symbology = BARCODE_CODE128;
    // The digits are printed by the receipt itself, in its own font.
    symbol->show_hrt = 0;
    const QByteArray data = text.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size()),
        0);
    if (result >= ZINT_ERROR || !symbol->vector || symbol->width <= 0)
        throw Exception(QStringLiteral("The barcode of %1 cannot be made: %2")
                            .arg(text, QString::fromLatin1(symbol->errtxt)));

    // The vector output is scaled; its total width against the symbol's module count gives the scale.
    const double unit = symbol->vector->width / symbol->width;
    TBarcodeSymbol bars;
    bars.Modules = symbol->width;
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next)
        bars.Bars.push_back({static_cast<int>(std::lround(rect->x / unit)),
                             static_cast<int>(std::lround(rect->width / unit))});
    return bars;
}
