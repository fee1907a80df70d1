/*
 * Maps the printer choice and the logo files onto named values in the Printers and Parameters
 * groups of the shared branch. Most accessors go straight to the base Read and Write methods with
 * fixed defaults. Several setters also update a companion flag, so writing a file or index also
 * records that one was chosen. The sheet logo and printout printer accessors first check whether
 * the Printers group holds anything, which ties their results to what has already been written
 * there.
 */
#include "settings/RegistryPrinterCfg.h"

#include "platform/PrintCanvas.h"

namespace {
QString N(const char* name) {
    return QString::fromLatin1(name);
}
} // namespace

TRegistryPrinterCfg::TRegistryPrinterCfg(const QString& appName, unsigned access)
    : TRegistryBase(appName, access) {}

QString TRegistryPrinterCfg::ReceiptPrinterName() {
    return ReadText(PrintersKey(), N("ReceiptPrinterName"), {});
}
void TRegistryPrinterCfg::SetReceiptPrinterName(const QString& name) {
    WriteText(PrintersKey(), N("ReceiptPrinterName"), name);
}
int TRegistryPrinterCfg::ReceiptPrinterIndex() {
    return ReadInt(PrintersKey(), N("ReceiptPrinterIndex"), -1);
}
void TRegistryPrinterCfg::SetReceiptPrinterIndex(int index) {
    WriteInt(PrintersKey(), N("ReceiptPrinterIndex"), index);
}
bool TRegistryPrinterCfg::IsTillRollPrinter() {
    return ReadBool(PrintersKey(), N("IsTillRollPrinter"), false);
}
void TRegistryPrinterCfg::SetIsTillRollPrinter(bool tillRoll) {
    WriteBool(PrintersKey(), N("IsTillRollPrinter"), tillRoll);
}
bool TRegistryPrinterCfg::PrnTypeSelected() {
    return ReadBool(PrintersKey(), N("PrnTypeSelected"), false);
}
void TRegistryPrinterCfg::SetPrnTypeSelected(bool selected) {
    WriteBool(PrintersKey(), N("PrnTypeSelected"), selected);
}
// Once PrnTypeSelected is true this does nothing, so a later operator choice, even index -1, is
// kept across restarts.
void TRegistryPrinterCfg::ChoosePrinterIfNone() {
    if (PrnTypeSelected())
        return;
    SetReceiptPrinterIndex(Printers::DefaultIndex());
    SetPrnTypeSelected(true);
}

bool TRegistryPrinterCfg::SheetLogoSelected() {
    return ReadBool(PrintersKey(), N("SheetLogoSelected"), false);
}
void TRegistryPrinterCfg::SetSheetLogoSelected(bool selected) {
    WriteBool(PrintersKey(), N("SheetLogoSelected"), selected);
}

// Once Printers holds any value the logo is only peeked there, and an empty result is not stored.
// While Printers is empty the Data value is copied over, and the copy creates Printers; with
// neither group present the result is empty and nothing is written.
QString TRegistryPrinterCfg::SheetLogoFileName() {
    const QString name = N("SheetLogoFileName");
    if (KeyExists(PrintersKey()))
        return PeekText(PrintersKey(), name);
    if (!KeyExists(DataKey()))
        return QString();
    const QString file = PeekText(DataKey(), name);
    SetSheetLogoFileName(file);
    return file;
}

// Keeps SheetLogoSelected in step with the file: an empty name clears it, and any other name sets
// it.
void TRegistryPrinterCfg::SetSheetLogoFileName(const QString& name) {
    WriteText(PrintersKey(), N("SheetLogoFileName"), name);
    SetSheetLogoSelected(!name.isEmpty());
}

// ReadBool would write its default and so create Printers; the existence check keeps that from
// happening before anything else is stored there.
bool TRegistryPrinterCfg::PrintoutPrinterExist() {
    if (!KeyExists(PrintersKey()))
        return false;
    return ReadBool(PrintersKey(), N("PrintoutPrinterExist"), false);
}

void TRegistryPrinterCfg::SetPrintoutPrinterExist(bool exists) {
    if (KeyExists(PrintersKey()))
        WriteBool(PrintersKey(), N("PrintoutPrinterExist"), exists);
}

int TRegistryPrinterCfg::PrintoutPrinterIdx() {
    return ReadInt(PrintersKey(), N("PrintoutPrinterIdx"), -1);
}

// The index is written first, which creates Printers if needed, so the following
// SetPrintoutPrinterExist always finds the group and records true.
void TRegistryPrinterCfg::SetPrintoutPrinterIdx(int index) {
    WriteInt(PrintersKey(), N("PrintoutPrinterIdx"), index);
    SetPrintoutPrinterExist(true);
}

QString TRegistryPrinterCfg::SlipLogoFile() {
    return ReadText(ParametersKey(), N("PARAM_4"), {});
}

// The selected flag is set even for an empty name, unlike the sheet receipt logo below.
void TRegistryPrinterCfg::SetSlipLogoFile(const QString& name) {
    WriteText(ParametersKey(), N("PARAM_4"), name);
    SetSlipLogoSelected(true);
}

void TRegistryPrinterCfg::SetSlipLogoSelected(bool selected) {
    WriteBool(ParametersKey(), N("SlipLogoSelected"), selected);
}

QString TRegistryPrinterCfg::SheetReceiptLogoFile() const {
    return PeekText(ParametersKey(), N("PARAM_5"));
}

// An empty name only clears the flag and leaves the earlier PARAM_5 file in place, so
// SheetReceiptLogoFile still returns it.
void TRegistryPrinterCfg::SetSheetReceiptLogoFile(const QString& name) {
    if (name.isEmpty()) {
        SetSheetReceiptLogoSelected(false);
        return;
    }
    WriteText(ParametersKey(), N("PARAM_5"), name);
    SetSheetReceiptLogoSelected(true);
}

bool TRegistryPrinterCfg::SheetReceiptLogoSelected() {
    return ReadBool(ParametersKey(), N("SheetReceiptLogoSelected"), false);
}

void TRegistryPrinterCfg::SetSheetReceiptLogoSelected(bool selected) {
    WriteBool(ParametersKey(), N("SheetReceiptLogoSelected"), selected);
}

// Reads PARAM_n from Parameters, so n = 7 reads PARAM_7; missing or non-numeric text gives 0,
// which is then written back as an integer.
int TRegistryPrinterCfg::PrinterParam(int n) {
    return ReadInt(ParametersKey(), QStringLiteral("PARAM_%1").arg(n), 0);
}

// Trimmed both here and in the setter, so " host:9100 " is stored and returned as "host:9100".
QString TRegistryPrinterCfg::EscPosPrinter() {
    return ReadText(PrintersKey(), N("EscPosPrinter"), {}).trimmed();
}

void TRegistryPrinterCfg::SetEscPosPrinter(const QString& target) {
    WriteText(PrintersKey(), N("EscPosPrinter"), target.trimmed());
}
