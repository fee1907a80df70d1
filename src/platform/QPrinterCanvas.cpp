#include "platform/QPrinterCanvas.h"

#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QPrinterInfo>

TQPrinterCanvas::TQPrinterCanvas(const QString& printerName, const QString& pdfFile)
    : FPrinter(QPrinter::HighResolution), FFont(QStringLiteral("Arial"), 10) {
    if (!pdfFile.isEmpty()) {
        FPrinter.setOutputFormat(QPrinter::PdfFormat);
        FPrinter.setOutputFileName(pdfFile);
        FPrinter.setResolution(300);
    } else {
        FPrinter.setPrinterName(printerName);
    }
}

TQPrinterCanvas::~TQPrinterCanvas() {
    // A receipt object ends its document when it goes, so nothing half-printed stays in the spooler.
    EndDoc();
}

bool TQPrinterCanvas::BeginDoc(const QString& title) {
    if (FPainter.isActive())
        return true;
    FPrinter.setDocName(title);
    if (!FPainter.begin(&FPrinter))
        return false;
    ApplyFont();
    return true;
}

void TQPrinterCanvas::EndDoc() {
    if (FPainter.isActive())
        FPainter.end();
}

void TQPrinterCanvas::NewPage() {
    FPrinter.newPage();
}

int TQPrinterCanvas::PageWidth() const {
    return FPrinter.pageLayout().paintRectPixels(FPrinter.resolution()).width();
}

int TQPrinterCanvas::PageHeight() const {
    return FPrinter.pageLayout().paintRectPixels(FPrinter.resolution()).height();
}

void TQPrinterCanvas::ApplyFont() {
    if (FPainter.isActive()) {
        FPainter.setFont(FFont);
        FPainter.setPen(FFontColor);
    }
}

void TQPrinterCanvas::SetFontName(const QString& name) {
    FFont.setFamily(name);
    ApplyFont();
}

void TQPrinterCanvas::SetFontSize(int points) {
    FFont.setPointSize(points > 0 ? points : 1);
    ApplyFont();
}

void TQPrinterCanvas::SetFontBold(bool bold) {
    FFont.setBold(bold);
    ApplyFont();
}

void TQPrinterCanvas::SetFontColor(const QColor& color) {
    FFontColor = color;
    ApplyFont();
}

void TQPrinterCanvas::SetBrushColor(const QColor& color) {
    FBrushColor = color;
    FBrushClear = false;
}

void TQPrinterCanvas::SetBrushClear() {
    FBrushClear = true;
}

int TQPrinterCanvas::TextWidth(const QString& text) {
    return QFontMetrics(FFont, &FPrinter).horizontalAdvance(text);
}

int TQPrinterCanvas::TextHeight(const QString& text) {
    return QFontMetrics(FFont, &FPrinter).height();
}

void TQPrinterCanvas::TextOut(int x, int y, const QString& text) {
    if (!FPainter.isActive())
        return;
    const QFontMetrics metrics(FFont, &FPrinter);
    if (!FBrushClear)
        FPainter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), FBrushColor);
    // Text is placed by its top-left corner, like the canvases receipts were designed on.
    FPainter.drawText(x, y + metrics.ascent(), text);
}

void TQPrinterCanvas::FillRect(const QRect& rect) {
    if (FPainter.isActive())
        FPainter.fillRect(rect, FBrushClear ? QColor(Qt::white) : FBrushColor);
}

void TQPrinterCanvas::StretchDraw(const QRect& rect, const QImage& picture) {
    if (FPainter.isActive() && !picture.isNull())
        FPainter.drawImage(rect, picture);
}

namespace Printers {
namespace {
QString PdfDir;
}

QString PdfPrinterName() {
    return QStringLiteral("PDF file");
}

QStringList Names() {
    QStringList names = QPrinterInfo::availablePrinterNames();
    names << PdfPrinterName();
    return names;
}

int DefaultIndex() {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    const qsizetype at = names.indexOf(QPrinterInfo::defaultPrinterName());
    return at >= 0 ? static_cast<int>(at) : static_cast<int>(names.size()); // the PDF printer when none
}

QString PdfFolder() {
    return PdfDir.isEmpty() ? ProgramFolder() + QStringLiteral("printouts/") : PdfDir;
}

void SetPdfFolder(const QString& folder) {
    PdfDir = folder;
    if (!PdfDir.isEmpty() && !PdfDir.endsWith(u'/'))
        PdfDir += u'/';
}

std::unique_ptr<TPrintCanvas> CreateCanvas(int index) {
    const QStringList names = Names();
    if (index < 0 || index >= names.size())
        index = DefaultIndex();
    if (names[index] == PdfPrinterName()) {
        QDir().mkpath(PdfFolder());
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        return std::make_unique<TQPrinterCanvas>(QString(),
                                                 PdfFolder() + QStringLiteral("print-") + stamp + ".pdf");
    }
    return std::make_unique<TQPrinterCanvas>(names[index]);
}

} // namespace Printers
