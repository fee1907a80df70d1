/*
 * Draws receipts through a print canvas while the receipt printer from the registry settings is
 * selected. The constructor selects that printer and makes the canvas; the destructor ends any
 * open document and selects the earlier printer again. Each drawing call opens the document on
 * demand and moves the public Y down by what it drew, so callers call in page order. SaveY and
 * RestoreY let two columns share a height. Widths are measured in printer dots and column
 * positions in average character widths.
 */
#include "receipts/ReceiptPrinter.h"

#include "platform/Exceptions.h"
#include "platform/PrintCanvas.h"
#include "receipts/ReceiptBarcode.h"
#include "settings/RegistryPrinterCfg.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int HeaderFontSize = 15;
// Quiet zone on each side of a barcode, in modules, so a scanner finds where the symbol starts.
constexpr int BarcodeQuietModules = 10;
// Bars are at least this many modules tall; Barcode also keeps them at least three text lines
// tall.
constexpr int BarcodeHeightModules = 20;
// Keeps a module near 0.25 mm on a till roll and near 0.5 mm on a sheet.
constexpr int PageWidthPerModule = 400;

const QString HeaderFontName = QStringLiteral("Fixedsys");
// The sample holds 52 letters, and AverageCharWidth divides its width by that count.
const QString AverageCharSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

} // namespace

TReceiptPrinter::TReceiptPrinter(const QString& appName)
    : FConfig(std::make_unique<TRegistryPrinterCfg>(appName)) {
    Printers::SetEscPosTarget(FConfig->EscPosPrinter());
    // The earlier selection is kept so that the destructor, or a failing canvas creation, can put
    // it back.
    PreviousPrinterIndex = Printers::SelectedIndex();
    Printers::Select(FConfig->ReceiptPrinterIndex());
    try {
        FCanvas = Printers::CreateCanvas(Printers::SelectedIndex());
    } catch (...) {
        Printers::Select(PreviousPrinterIndex);
        throw;
    }
    FCanvas->SetFontName(FFontName);
    FCanvas->SetFontSize(FFontSize);
    PageWidth = FCanvas->PageWidth();
    PageHeight = FCanvas->PageHeight();
}

TReceiptPrinter::~TReceiptPrinter() {
    try {
        EndDocument();
    } catch (const Exception&) {
        // Whoever printed has seen the failure from EndDocument or from a drawing operation already.
    }
    // Releases the canvas first, while the receipt printer is still the selected one.
    FCanvas.reset();
    Printers::Select(PreviousPrinterIndex);
}

void TReceiptPrinter::StartDocument() {
    if (FPrinting)
        return;
    if (!FCanvas->BeginDoc(QStringLiteral("Receipt")))
        throw Exception(QStringLiteral("The printer %1 cannot print the receipt").arg(PrinterName()));
    FPrinting = true;
}

void TReceiptPrinter::EndDocument() {
    if (!FPrinting)
        return;
    // Cleared before EndDoc, so an EndDoc that raises is not tried again by the destructor.
    FPrinting = false;
    FCanvas->EndDoc();
}

bool TReceiptPrinter::IsTillRoll() {
    return FConfig->IsTillRollPrinter();
}

int TReceiptPrinter::LogoPosition() {
    return FConfig->PrinterParam(IsTillRoll() ? 8 : 7);
}

QString TReceiptPrinter::PrinterName() const {
    const QStringList names = Printers::Names();
    int index = Printers::SelectedIndex();
    // An out-of-range selection falls back to the default index; an index past the list gives an
    // empty name.
    if (index < 0 || index >= names.size())
        index = Printers::DefaultIndex();
    return index < names.size() ? names[index] : QString();
}

void TReceiptPrinter::SetFontName(const QString& name) {
    FFontName = name;
    FCanvas->SetFontName(name);
}

void TReceiptPrinter::SetFontSize(int points) {
    FFontSize = points;
    FCanvas->SetFontSize(points);
}

int TReceiptPrinter::AverageCharWidth() {
    // Kept at least 1, since ColumnRow divides by it.
    return std::max(1, FCanvas->TextWidth(AverageCharSample) / 52);
}

int TReceiptPrinter::LineHeight() {
    return FCanvas->TextHeight(QStringLiteral("WWW"));
}

int TReceiptPrinter::AlignedX(int width, int alignment) const {
    // A text at least as wide as the page starts at the left edge whatever the alignment. Width
    // 200 centred on a 576-dot page starts at 188.
    if (width >= PageWidth)
        return 0;
    if (alignment == AlignCentre)
        return (PageWidth - width) / 2;
    if (alignment == AlignRight)
        return PageWidth - width;
    return 0;
}

void TReceiptPrinter::Line(const QString& text, int alignment) {
    StartDocument();
    FCanvas->TextOut(AlignedX(FCanvas->TextWidth(text), alignment), Y, text);
    Y += LineHeight();
}

void TReceiptPrinter::Lines(const QStringList& lines, int alignment) {
    for (const QString& line : lines)
        Line(line, alignment);
}

void TReceiptPrinter::TextAt(const QString& text, int x) {
    TextAtPoint(text, x, Y);
}

void TReceiptPrinter::TextAtColumn(const QString& text, int column, int y) {
    TextAtPoint(text, column * AverageCharWidth(), y);
}

void TReceiptPrinter::TextAtPoint(const QString& text, int x, int y) {
    StartDocument();
    FCanvas->TextOut(x, y, text);
}

void TReceiptPrinter::RuleLine(QChar character) {
    const int width = std::max(1, FCanvas->TextWidth(QString(character)));
    // Repeats the character as often as it fits across the page: a 12-dot dash on 576 dots gives
    // 48.
    Line(QString(PageWidth / width, character), AlignLeft);
}

void TReceiptPrinter::HeaderLine(const QString& text, int alignment) {
    const QString name = FFontName;
    const int size = FFontSize;
    SetFontName(HeaderFontName);
    SetFontSize(HeaderFontSize);
    // A header stands out on the receipt; the body font goes back to regular with the size.
    FCanvas->SetFontBold(true);
    // The bold header's height is measured before the line is drawn and added again after it, so a
    // header takes its line plus that much blank below.
    const int height = FCanvas->TextHeight(text);
    Line(text, alignment);
    Y += height;
    FCanvas->SetFontBold(false);
    // Name and size go back through the setters, so the tracked values and the canvas stay in
    // step.
    SetFontName(name);
    SetFontSize(size);
}

void TReceiptPrinter::ColumnRow(const QStringList& texts, const TColumnWidths& widths, bool rightHalf) {
    const int average = AverageCharWidth();
    // The right half starts the cursor at half the page width in average characters, for example
    // 24 when 48 fit.
    int cursor = rightHalf ? (PageWidth / average) / 2 : 0;
    const int count = std::min(static_cast<int>(texts.size()), MaxColumns);
    for (int i = 0; i < count; ++i) {
        const int width = widths[static_cast<size_t>(i)];
        int column = 0;
        // A width of 0 or less moves the cursor by its size and starts the text one column past
        // it. A positive width ends the text width columns past the moved cursor, so it is
        // right-aligned. Cursor 0 and width 20 put a 5-character text at column 36.
        if (width <= 0) {
            cursor += std::abs(width);
            column = cursor + 1;
        } else {
            cursor += width + 1;
            column = cursor + width - FCanvas->TextWidth(texts[i]) / average;
        }
        TextAtColumn(texts[i], column, Y);
    }
    Y += FCanvas->TextHeight(QStringLiteral("WWWW"));
}

void TReceiptPrinter::ProportionalRow(const QStringList& texts, const QList<double>& fractions) {
    const int count = static_cast<int>(std::min(texts.size(), fractions.size()));
    for (int i = 0; i < count; ++i) {
        // A negative fraction puts the text against the right edge; otherwise it starts at that
        // share of the page, 0.5 being the middle.
        const int x = fractions[i] < 0 ? PageWidth - FCanvas->TextWidth(texts[i])
                                       : static_cast<int>(fractions[i] * PageWidth);
        TextAtPoint(texts[i], x, Y);
    }
    Y += LineHeight();
}

void TReceiptPrinter::Picture(const QImage& picture, int alignment) {
    if (picture.isNull() || picture.width() <= 0)
        throw Exception(QStringLiteral("The picture is empty"));
    StartDocument();
    int width = picture.width();
    int height = picture.height();
    // Pictures wider than the page shrink to the page width, keeping their aspect; 64-bit
    // arithmetic keeps the product from overflowing. For example, 800 by 200 on 576 dots becomes
    // 576 by 144.
    if (width > PageWidth) {
        height = static_cast<int>(static_cast<qint64>(height) * PageWidth / width);
        width = PageWidth;
    }
    const int x = AlignedX(width, alignment);
    FCanvas->StretchDraw(QRect(x, Y, width, height), picture);
    Y += height;
}

int TReceiptPrinter::Logo(int kind, const QString& folder) {
    bool wanted = false;
    int alignment = AlignLeft;
    if (kind == TillRollLogo) {
        LogoFile = FConfig->SlipLogoFile();
        alignment = FConfig->PrinterParam(9);
        wanted = !LogoFile.isEmpty();
    } else {
        LogoFile = FConfig->SheetReceiptLogoFile();
        alignment = FConfig->PrinterParam(6);
        // A sheet logo needs both a file name and the selected flag; a till-roll logo needs only
        // the file name.
        wanted = !LogoFile.isEmpty() && FConfig->SheetReceiptLogoSelected();
    }
    if (!wanted)
        return Y;
    QString path = folder;
    // Adds a slash only when the folder lacks one, so an empty folder leaves the file name as it
    // is.
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    const QImage picture(path + LogoFile);
    if (picture.isNull()) {
        // A file that cannot be loaded switches the logo off in the settings, and the receipt goes
        // on without a picture.
        SwitchLogoOff();
        return Y;
    }
    Picture(picture, alignment);
    return Y;
}

void TReceiptPrinter::SwitchLogoOff() {
    FConfig->SetSlipLogoSelected(false);
    LogoFile.clear();
    FConfig->SetSheetLogoFileName(QString());
}

void TReceiptPrinter::Barcode(const QString& text, int alignment) {
    const TBarcodeSymbol symbol = Code128Symbol(text);
    const int fullModules = symbol.Modules + 2 * BarcodeQuietModules;
    // Starts at PageWidth/400 dots per module but not below 2, then narrows while the symbol with
    // its quiet zones is wider than the page, down to 1. For a 576-dot page and a 68-module
    // symbol, 576/400 is 1, so the module is 2; the 88 modules take 176 dots, which fit.
    int module = std::max(2, PageWidth / PageWidthPerModule);
    while (module > 1 && fullModules * module > PageWidth)
        --module;
    const int height = std::max(BarcodeHeightModules * module, 3 * LineHeight());
    // The first bar starts after the left quiet zone, inside the aligned span of the whole symbol.
    const int left = AlignedX(fullModules * module, alignment) + BarcodeQuietModules * module;

    StartDocument();
    FCanvas->SetBrushColor(Qt::black);
    for (const TBarcodeSymbol::TBar& bar : symbol.Bars)
        FCanvas->FillRect(QRect(left + bar.Start * module, Y, bar.Width * module, height));
    FCanvas->SetBrushClear();
    Y += height;
    // The text goes beneath the bars in the body font, since the symbol is made without its own
    // digits.
    Line(text, alignment);
}
