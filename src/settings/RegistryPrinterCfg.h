#pragma once

#include "settings/RegistryBase.h"

// The printer choice and the logos of receipts and printouts. Created where needed and dropped
// afterwards; every instance reads and writes the same branch.
class TRegistryPrinterCfg : public TRegistryBase {
public:
    explicit TRegistryPrinterCfg(const QString& appName, unsigned access = FullAccess);

    QString ReceiptPrinterName();
    void SetReceiptPrinterName(const QString& name);
    int ReceiptPrinterIndex();
    void SetReceiptPrinterIndex(int index);
    bool IsTillRollPrinter();
    void SetIsTillRollPrinter(bool tillRoll);
    bool PrnTypeSelected();
    void SetPrnTypeSelected(bool selected);
    // A new installation has no receipt printer, which leaves it SMS receipts only. The first start
    // takes the system's default printer, else the PDF file printer, and keeps that choice.
    void ChoosePrinterIfNone();

    bool SheetLogoSelected();
    void SetSheetLogoSelected(bool selected);
    // Older versions kept the sheet logo under Data; the first read moves it to Printers.
    QString SheetLogoFileName();
    void SetSheetLogoFileName(const QString& name);

    // Only meaningful once a printer has been chosen: nothing is read or written before Printers exists.
    bool PrintoutPrinterExist();
    void SetPrintoutPrinterExist(bool exists);
    int PrintoutPrinterIdx();
    void SetPrintoutPrinterIdx(int index);

    QString SlipLogoFile();
    void SetSlipLogoFile(const QString& name);
    void SetSlipLogoSelected(bool selected);
    QString SheetReceiptLogoFile() const;
    void SetSheetReceiptLogoFile(const QString& name);
    bool SheetReceiptLogoSelected();
    void SetSheetReceiptLogoSelected(bool selected);

    // n = 6, 7, 8, 9.
    int PrinterParam(int n);

    // The ESC/POS till-roll printer: a device file or "host[:port]"; empty when the shop has none.
    QString EscPosPrinter();
    void SetEscPosPrinter(const QString& target);
};
