/*
 * Gives each end-to-end test a terminal logged on to an in-process server. StartLoggedOn starts
 * the server and optionally a lossy proxy, then writes the program folder's parameter and terminal
 * files. Next it installs temporary settings, the dialog recorder, the terminal globals and an
 * HTTP connection, and finally logs on as demo. The remaining helpers send prints to a PDF folder
 * and read the PDFs back as text through pdftotext, or as a barcode through pdftoppm and ZXing.
 * TearDown undoes the set-up roughly in reverse, with the server going last.
 */
#include "TerminalEndToEnd.h"
#include "GlobalsFixture.h"
#include "TestDatabase.h"

#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "platform/TerminalButton.h"
#include "receipts/SelectReceiptType.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <ReadBarcode.h>

void TTerminalEndToEnd::StartLoggedOn(const QString& appName, const QStringList& urlKeys,
                                      const std::function<void(kalvo_server::TServerConfig&)>& configure) {
    Server = std::make_unique<TInProcessServer>(configure);
    Home = std::make_unique<TTestHome>(QString::fromStdString(Server->BaseUrl()));
    if (ThroughLossyProxy)
        Proxy = std::make_unique<TLossyProxy>(Server->Port());
    // This overwrites the default parameter file TTestHome wrote, so the server's own lines,
    // carrying the proxy address when there is one, are what the terminal reads.
    Home->WriteParameters(Server->ParameterLines(Proxy ? Proxy->BaseUrl() : std::string()));
    QStringList terminal = {"[Terminal]", "APPNAME=" + appName, "APPID=388", "LOGIN=login", "LOGOUT=logout"};
    // The caller's urlKeys are appended after the fixed keys of the terminal section.
    Home->WriteTerminal(terminal + urlKeys);
    Settings = std::make_unique<TTempSettings>();
    Recorder = std::make_unique<TDialogRecorder>();
    Session() = TAgentBaseData();
    InstallTerminalGlobals();
    InstallConnection(std::make_unique<THttpBaseConnection>());
    TermSettings().WriteParamText("MINSTAKE_PARAM", "1.00");
    Session().AppVersion.SetValue(4.11);
    // The logon goes to the URL the terminal file maps LOGIN to; a true result alone is not
    // enough, because the session must also hold a positive login ID.
    ASSERT_TRUE(Connection().Logon(UrlList().URL("LOGIN"), "demo", "demo1234", false));
    ASSERT_GT(Session().LoginID, 0);
}

void TTerminalEndToEnd::TearDown() {
    // PdfDir lives longer than TearDown, so the printers are unhooked from it first.
    Printers::SetPdfFolder(QString());
    ReleaseTerminalGlobals();
    Recorder.reset();
    Settings.reset();
    Home.reset();
    // The proxy, which forwards to the server's port, is dropped before the server.
    Proxy.reset();
    Server.reset();
}

void TTerminalEndToEnd::DownloadTexts() {
    ASSERT_EQ(Texts().Download(std::nullopt, 1), TAppTextStrings::TDownloadResult::Downloaded);
}

std::string TTerminalEndToEnd::Rows(const std::string& sql, const std::string& separator) {
    return JoinedRows(Server->Pool(), sql, separator);
}

void TTerminalEndToEnd::PrintToPdf() {
    Printers::SetPdfFolder(PdfDir.path());
    TRegistryPrinterCfg printer(ApplicationName());
    // The receipt printer is chosen by its position in Printers::Names(), which must match the
    // printer settings' index.
    printer.SetReceiptPrinterIndex(static_cast<int>(Printers::Names().indexOf(Printers::PdfPrinterName())));
    printer.SetPrnTypeSelected(true);
}

void TTerminalEndToEnd::TakePrintedReceipts() {
    PrintToPdf();
    // Once registered, the script answers every receipt-type dialog: it checks that printing is
    // offered, selects it and confirms with OK.
    Recorder->OnModal("TF_SelectReceiptType", [](QDialog& d) {
        auto& choice = dynamic_cast<TF_SelectReceiptType&>(d);
        EXPECT_TRUE(choice.rbPrint->isEnabled());
        choice.rbPrint->click();
        choice.OkButton()->Click();
        return choice.result();
    });
}

QStringList TTerminalEndToEnd::Pdfs() const {
    return QDir(PdfDir.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

QString TTerminalEndToEnd::PdfText(const QString& name) const {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", PdfDir.filePath(name), "-"});
    // Waits up to 30 seconds; a timeout fails the test, but whatever output arrived is still
    // returned.
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QString TTerminalEndToEnd::PdfBarcode(const QString& name) const {
    QTemporaryDir pages;
    QProcess pdftoppm;
    // Renders only the first page at 300 dpi in gray; -singlefile writes it to page.png with no
    // page-number suffix.
    pdftoppm.start("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", PdfDir.filePath(name),
                                pages.filePath("page")});
    EXPECT_TRUE(pdftoppm.waitForFinished(30000));
    // Eight-bit grayscale gives one luminance byte per pixel to match ImageFormat::Lum, and
    // bytesPerLine passes the row stride, which can exceed the width.
    const QImage page = QImage(pages.filePath("page.png")).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const ZXing::Result result =
        ZXing::ReadBarcode({page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum,
                            static_cast<int>(page.bytesPerLine())},
                           hints);
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}
