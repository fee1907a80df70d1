#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class TPrintCanvas;
class TRegistryPrinterCfg;

// The one way receipts reach paper: selects the receipt printer of the settings for its lifetime and
// draws line by line down the page, Y being the top of the next line in printer dots. One object per
// receipt; the document ends and the printer selected before is selected again when it goes, however
// printing went.
class TReceiptPrinter {
public:
    enum TAlignment { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };
    enum TLogoKind { TillRollLogo = 0, SheetLogo = 1 };
    enum TLogoPlace { LogoTop = 0, LogoBottom = 1 };
    static constexpr int MaxColumns = 15;
    // Column widths in average characters: 0 or less a left-aligned column that far on, more than 0 a
    // right-aligned column of that width.
    using TColumnWidths = std::array<int, MaxColumns>;

    explicit TReceiptPrinter(const QString& appName);
    ~TReceiptPrinter();
    TReceiptPrinter(const TReceiptPrinter&) = delete;
    TReceiptPrinter& operator=(const TReceiptPrinter&) = delete;

    // Every drawing operation starts the document; raises Exception when the printer refuses it.
    void StartDocument();
    // Hands the page to the printer; raises Exception when a printer reached directly cannot take it.
    void EndDocument();
    bool IsTillRoll();
    int LogoPosition();
    QString PrinterName() const;

    void SetFontName(const QString& name);
    void SetFontSize(int points);
    void SaveY() { SavedY = Y; }
    void RestoreY() { Y = SavedY; }
    int AverageCharWidth();

    void Line(const QString& text, int alignment = AlignLeft);
    void Lines(const QStringList& lines, int alignment = AlignLeft);
    void TextAt(const QString& text, int x);
    void TextAtColumn(const QString& text, int column, int y);
    void TextAtPoint(const QString& text, int x, int y);
    void RuleLine(QChar character);
    void HeaderLine(const QString& text, int alignment = AlignLeft);
    void ColumnRow(const QStringList& texts, const TColumnWidths& widths, bool rightHalf = false);
    // A fraction below 0 puts the text against the right edge.
    void ProportionalRow(const QStringList& texts, const QList<double>& fractions);
    void Picture(const QImage& picture, int alignment);
    // Draws the till-roll or sheet logo from folder when the settings want one; a logo that cannot be
    // loaded is switched off in the settings and the receipt goes on without it. Returns Y.
    int Logo(int kind, const QString& folder);
    // The text as a Code 128 barcode with the text itself below it.
    void Barcode(const QString& text, int alignment = AlignCentre);

    TRegistryPrinterCfg& Config() { return *FConfig; }

    int Y = 1;
    int SavedY = 1;
    int PreviousPrinterIndex = -1;
    QString LogoFile;
    int PageWidth = 0;
    int PageHeight = 0;

private:
    int LineHeight();
    int AlignedX(int width, int alignment) const;
    void SwitchLogoOff();

    std::unique_ptr<TRegistryPrinterCfg> FConfig;
    std::unique_ptr<TPrintCanvas> FCanvas;
    bool FPrinting = false;
    // The canvas cannot tell its font, so the header line's switch and return are tracked here.
    QString FFontName = QStringLiteral("Arial");
    int FFontSize = 10;
};
