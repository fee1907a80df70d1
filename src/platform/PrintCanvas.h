#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// What printed output draws on: the printer's canvas in device units (pixels of the printer).
// Layout code works against this interface so tests can record a page line by line.
class TPrintCanvas {
public:
    virtual ~TPrintCanvas() = default;

    virtual bool BeginDoc(const QString& title) = 0;
    virtual void EndDoc() = 0;
    virtual void NewPage() = 0;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;

    virtual void SetFontName(const QString& name) = 0;
    virtual void SetFontSize(int points) = 0;
    virtual void SetFontBold(bool bold) = 0;
    virtual void SetFontColor(const QColor& color) = 0;
    // A clear brush draws text without a background.
    virtual void SetBrushColor(const QColor& color) = 0;
    virtual void SetBrushClear() = 0;

    virtual int TextWidth(const QString& text) = 0;
    virtual int TextHeight(const QString& text) = 0;
    virtual void TextOut(int x, int y, const QString& text) = 0;
    virtual void FillRect(const QRect& rect) = 0;
    virtual void StretchDraw(const QRect& rect, const QImage& picture) = 0;
};

// The printers an operator can choose from: the system's printers in the order the system lists them,
// then "PDF file", which writes each document as a numbered PDF into a folder, then the ESC/POS
// till-roll printer when one is configured. Chosen by index, as the settings store keeps an index;
// the extra printers come last so that the system printers keep their indexes.
namespace Printers {

QString PdfPrinterName();
QStringList Names();
// The system's default printer, or the PDF printer on a machine without printers.
int DefaultIndex();
// The printer the next printout goes to, as an index into Names(); -1 means the default printer.
int SelectedIndex();
void Select(int index);
// A canvas for the printer at index; an index out of range falls back to the default printer.
std::unique_ptr<TPrintCanvas> CreateCanvas(int index);

// Folder of the PDF printer (default: the program folder's "printouts" folder, or the user's
// kalvo/printouts data folder when the program folder is the installed, shared one).
QString PdfFolder();
void SetPdfFolder(const QString& folder);

// The ESC/POS printer: a device file ("/dev/usb/lp0") or "host[:port]" (port 9100 when left out);
// empty when the shop has none.
QString EscPosTarget();
void SetEscPosTarget(const QString& target);
QString EscPosPrinterName();

// The system's printers as CUPS reports them and the name of its default one (empty when none).
struct TSystemPrinters {
    QStringList Names;
    QString Default;
};
// Tests stand in for CUPS here; an empty source brings the system's printers back.
void SetSystemPrintersSource(std::function<TSystemPrinters()> source);

// Tests put their own canvases behind CreateCanvas; an empty factory brings the real printers back.
using TCanvasFactory = std::function<std::unique_ptr<TPrintCanvas>(int index)>;
void SetCanvasFactory(TCanvasFactory factory);

} // namespace Printers
