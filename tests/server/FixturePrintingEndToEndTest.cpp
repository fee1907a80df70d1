// Printing a fixture list against kalvo-server running in-process: two sets with one offer type,
// both added to the print list and printed on the PDF printer, read back as text.
#include "DialogRecorder.h"
#include "TestHome.h"
#include "fixtures/BasePanel.h"
#include "fixtures/ScrollPanel.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "print/PrintFixtures.h"
#include "print/SelPrintFixtures.h"
#include "settings/AppTextStrings.h"
#include "settings/PrinterSetup.h"
#include "settings/RegistryTermApp.h"

#include "InProcessServer.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalvo_server;

namespace {

class FixturePrintingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        Server = std::make_unique<TInProcessServer>();
        Home = std::make_unique<TTestHome>(QString::fromStdString(Server->BaseUrl()));
        Home->WriteParameters(Server->ParameterLines());
        Home->WriteTerminal({"[Terminal]", "APPNAME=KalvoPrintE2E", "APPID=388", "LOGIN=login",
                             "LOGOUT=logout", "STRDATA=strdata", "LEAGUEURL=leagues", "LLPRNURL=printlist",
                             "SPALLURL=specialsall", "CSURL=cs", "HFURL=hf"});
        Settings = std::make_unique<TTempSettings>();
        Recorder = std::make_unique<TDialogRecorder>();
        Session() = TAgentBaseData();
        auto urls = std::make_unique<TUrlList>();
        urls->Load();
        SetApplicationName(urls->ApplicationName());
        InstallUrlList(std::move(urls));
        InstallTermSettings(std::make_unique<TRegistryTermApp>(ApplicationName()));
        InstallTexts(std::make_unique<TAppTextStrings>(ApplicationName()));
        InstallConnection(std::make_unique<THttpBaseConnection>());
        Session().AppVersion.SetValue(4.11);
        ASSERT_TRUE(Connection().Logon(UrlList().URL("LOGIN"), "demo", "demo1234", false));
        ASSERT_EQ(Texts().Download(std::nullopt, 1), TAppTextStrings::TDownloadResult::Downloaded);
        Printers::SetPdfFolder(PdfDir.path());
        TF_SelPrintFixtures::ChooseOfferCodes = [](QWidget*, int) { return std::optional<QString>("X"); };
    }

    void TearDown() override {
        TF_SelPrintFixtures::ChooseOfferCodes = {};
        Printers::SetPdfFolder(QString());
        ReleaseGlobals();
        Session() = TAgentBaseData();
        Recorder.reset();
        Settings.reset();
        Home.reset();
        Server.reset();
    }

    QString PdfText() const {
        const QStringList pdfs = QDir(PdfDir.path()).entryList({"*.pdf"});
        EXPECT_EQ(pdfs.size(), 1);
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", PdfDir.filePath(pdfs.value(0)), "-"});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    std::unique_ptr<TInProcessServer> Server;
    std::unique_ptr<TTestHome> Home;
    std::unique_ptr<TTempSettings> Settings;
    std::unique_ptr<TDialogRecorder> Recorder;
    QTemporaryDir PdfDir;
};

} // namespace

TEST_F(FixturePrintingEndToEnd, TwoSetsOfOneOfferTypePrintEveryMatchNumberAndPrice) {
    TF_SelPrintFixtures form(nullptr);
    form.show();
    ASSERT_TRUE(form.SetList());
    form.SelectOfferTypes1->trigger();
    EXPECT_EQ(form.OfferCodes(), "X");
    std::vector<TBasePanel*> sets;
    for (int i = 0; i < form.SetList()->RowCount(); ++i)
        if (form.SetList()->Row(i)->Kind == 1 && form.SetList()->Row(i)->CellText(1).toInt() < 100)
            sets.push_back(form.SetList()->Row(i));
    ASSERT_GE(sets.size(), 2u);
    QStringList expected;
    for (int s = 0; s < 2; ++s) {
        form.ChooseSet(*sets[s]);
        const TBaseStringList reply = Connection().ReplyList();
        const int count = reply.IntValue("ITEM_COUNT");
        ASSERT_GT(count, 0);
        ASSERT_EQ(form.sgFixtures->rowCount(), count + 1);
        for (int n = 1; n <= count; ++n) {
            EXPECT_EQ(reply.Value("OTCODE", n), "X");
            expected << reply.Value("EVENTCODE", n) << reply.Value("ODDS1", n) << reply.Value("ODDS2", n);
        }
        ASSERT_TRUE(form.btnAddToPrint->isEnabled());
        form.btnAddToPrint->click();
    }
    ASSERT_TRUE(form.PrintForm());
    EXPECT_FALSE(form.PrintForm()->PreviewImage().isNull());
    Recorder->OnModal("TF_PrinterSetup", [](QDialog& d) {
        auto& setup = static_cast<TF_PrinterSetup&>(d);
        setup.lbPrinters->setCurrentRow(
            static_cast<int>(Printers::Names().indexOf(Printers::PdfPrinterName())));
        setup.btnOk->click();
        return setup.result();
    });
    form.PrintForm()->btnPrint->click();
    const QString text = PdfText();
    for (const QString& item : expected)
        EXPECT_TRUE(text.contains(item)) << item.toStdString();
    EXPECT_TRUE(text.contains(sets[0]->CellText(0))) << text.toStdString();
}
