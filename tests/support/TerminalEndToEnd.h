#pragma once

#include "DialogRecorder.h"
#include "InProcessServer.h"
#include "LossyProxy.h"
#include "TestHome.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// A terminal logged on as the demo operator to kalvo-server running in this process, with its own
// program folder, user settings and dialog recorder: the set-up every end-to-end test shares.
class TTerminalEndToEnd : public ::testing::Test {
protected:
    // Starts the server, writes a terminal file naming appName and mapping urlKeys ("PLACE=place";
    // LOGIN and LOGOUT always), installs the terminal's globals and logs on. Call it from SetUp under
    // ASSERT_NO_FATAL_FAILURE.
    void StartLoggedOn(const QString& appName, const QStringList& urlKeys,
                       const std::function<void(kalvo_server::TServerConfig&)>& configure = {});
    void TearDown() override;

    // The shop's own texts, as the terminal downloads them after the logon.
    void DownloadTexts();
    // The first column of every row of sql, each followed by separator.
    std::string Rows(const std::string& sql, const std::string& separator = ";");
    // Prints go to the PDF printer into a folder of the test's own.
    void PrintToPdf();
    // The same, and the customer takes a printed receipt in the choice that follows every placed bet.
    void TakePrintedReceipts();
    // The PDF files printed so far, oldest first, and one of them read back as text.
    QStringList Pdfs() const;
    QString PdfText(const QString& name) const;
    // The Code 128 barcode on the first page of a printed PDF, as a scanner reads it; empty when none.
    QString PdfBarcode(const QString& name) const;

    std::unique_ptr<TInProcessServer> Server;
    std::unique_ptr<TTestHome> Home;
    std::unique_ptr<TTempSettings> Settings;
    std::unique_ptr<TDialogRecorder> Recorder;
    QTemporaryDir PdfDir;
    // Set before StartLoggedOn: the terminal talks to the server through a proxy that can lose replies.
    bool ThroughLossyProxy = false;
    std::unique_ptr<TLossyProxy> Proxy;
};
