/*
 * Implements a painter canvas on a QPrinter, and the Printers functions that list the printer
 * choices and build a canvas for one. The choice list is the system printers, then the PDF
 * printer, then the ESC/POS printer when a target is set. Select, SelectedIndex, DefaultIndex and
 * CreateCanvas all use indexes into that list. File-level state holds the PDF folder override, the
 * ESC/POS target and the selected index. It also holds two test hooks: a factory that replaces
 * CreateCanvas, and a source that replaces the system printer query.
 */
#include "platform/QPrinterCanvas.h"

#include "platform/EscPosCanvas.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

TQPrinterCanvas::TQPrinterCanvas(const QString& printerName, const QString& pdfFile)
    : FPrinter(QPrinter::HighResolution) {
    if (!pdfFile.isEmpty()) {
        FPrinter.setOutputFormat(QPrinter::PdfFormat);
        FPrinter.setOutputFileName(pdfFile);
        // A PDF is fixed at 300 dpi, so PageWidth and PageHeight come out in those pixels.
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
    // A second BeginDoc on an open document returns true and keeps the first title.
    if (Painting())
        return true;
    FPrinter.setDocName(title);
    return BeginPainting();
}

void TQPrinterCanvas::EndDoc() {
    EndPainting();
}

void TQPrinterCanvas::NewPage() {
    FPrinter.newPage();
}

int TQPrinterCanvas::PageWidth() const {
    // The paintable rectangle, without margins, in device pixels at the printer's current
    // resolution.
    return FPrinter.pageLayout().paintRectPixels(FPrinter.resolution()).width();
}

int TQPrinterCanvas::PageHeight() const {
    return FPrinter.pageLayout().paintRectPixels(FPrinter.resolution()).height();
}

namespace Printers {
namespace {

QString PdfDir;
QString EscPos;
int Selected = -1;
TCanvasFactory Factory;
std::function<TSystemPrinters()> SystemSource;

TSystemPrinters SystemPrinters() {
    if (SystemSource)
        return SystemSource();
    return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}

// Receipts are numbered on from the highest number in the folder, so none is ever overwritten and
// they sort in the order they were printed.
QString NextPdfFile() {
    const QDir folder(PdfFolder());
    // Static so the pattern is built once; names that match the glob but not this pattern, such as
    // "print-a.pdf", are skipped.
    static const QRegularExpression numbered(QStringLiteral("^print-(\\d+)\\.pdf$"));
    int highest = 0;
    for (const QString& name : folder.entryList({QStringLiteral("print-*.pdf")}, QDir::Files)) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    // With print-0007.pdf and print-12.pdf present, highest is 12 and the result is
    // print-0013.pdf; past 9999 the number simply grows wider.
    return PdfFolder() + QStringLiteral("print-%1.pdf").arg(highest + 1, 4, 10, QLatin1Char('0'));
}

} // namespace

QString PdfPrinterName() {
    return QStringLiteral("PDF file");
}

QString EscPosPrinterName() {
    // The target is part of the name, so CreateCanvas, which compares names, finds it only for the
    // current target.
    return QStringLiteral("ESC/POS till-roll (%1)").arg(EscPos);
}

void SetSystemPrintersSource(std::function<TSystemPrinters()> source) {
    SystemSource = std::move(source);
}

QStringList Names() {
    QStringList names = SystemPrinters().Names;
    names << PdfPrinterName();
    // Without a target, the list ends with the PDF printer.
    if (!EscPos.isEmpty())
        names << EscPosPrinterName();
    return names;
}

int DefaultIndex() {
    const TSystemPrinters system = SystemPrinters();
    const qsizetype at = system.Default.isEmpty() ? -1 : system.Names.indexOf(system.Default);
    // With names {A, B}: a default of "B" gives 1, while an empty or unlisted default gives 2, the
    // PDF printer's place right after the system names.
    return at >= 0 ? static_cast<int>(at) : static_cast<int>(system.Names.size()); // the PDF printer when none
}

int SelectedIndex() {
    // -1 until Select is called; Select stores any index unchecked, and CreateCanvas falls back to
    // the default for out-of-range ones.
    return Selected;
}

void Select(int index) {
    Selected = index;
}

QString PdfFolder() {
    if (!PdfDir.isEmpty())
        return PdfDir;
    // The installed folder belongs to every user and is not written to, so printouts go to the
    // user's data location.
    if (ProgramFolderIsInstalled())
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/kalvo/printouts/");
    return ProgramFolder() + QStringLiteral("printouts/");
}

void SetPdfFolder(const QString& folder) {
    PdfDir = folder;
    // An empty folder clears the override instead of becoming "/".
    if (!PdfDir.isEmpty() && !PdfDir.endsWith(u'/'))
        PdfDir += u'/';
}

QString EscPosTarget() {
    return EscPos;
}

void SetEscPosTarget(const QString& target) {
    // A target of only whitespace becomes empty and counts as no ESC/POS printer.
    EscPos = target.trimmed();
}

void SetCanvasFactory(TCanvasFactory factory) {
    Factory = std::move(factory);
}

std::unique_ptr<TPrintCanvas> CreateCanvas(int index) {
    // A set factory takes over entirely, including the handling of out-of-range indexes.
    if (Factory)
        return Factory(index);
    const QStringList names = Names();
    if (index < 0 || index >= names.size())
        index = DefaultIndex();
    if (names[index] == PdfPrinterName()) {
        // The folder may not exist yet, and NextPdfFile numbers from what is in it.
        QDir().mkpath(PdfFolder());
        return std::make_unique<TQPrinterCanvas>(QString(), NextPdfFile());
    }
    if (!EscPos.isEmpty() && names[index] == EscPosPrinterName())
        return std::make_unique<TEscPosCanvas>(EscPos);
    // Any other name is passed on as a system printer name.
    return std::make_unique<TQPrinterCanvas>(names[index]);
}

} // namespace Printers
