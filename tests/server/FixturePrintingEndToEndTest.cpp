// Printing a fixture list against kalvo-server running in-process: two sets with one offer type,
// both added to the print list and printed on the PDF printer, read back as text.
#include "DialogRecorder.h"
#include "TerminalEndToEnd.h"
#include "TestHome.h"
#include "coupon/BasePanel.h"
#include "coupon/OfferTypeSelection.h"
#include "coupon/ScrollPanel.h"
#include "fixturelist/PrintFixtures.h"
#include "fixturelist/SelPrintFixtures.h"
#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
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

// Each test starts logged on under its own terminal name with these settings, needs the downloaded
// texts, and sends the PDF printer's output into PdfDir, where Pdfs() later looks for the printed
// file.
class FixturePrintingEndToEnd : public TTerminalEndToEnd {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            StartLoggedOn("KalvoPrintE2E",
                          {"STRDATA=strdata", "LEAGUEURL=leagues", "LLPRNURL=printlist",
                           "SPALLURL=specialsall", "CSURL=cs", "HFURL=hf", "ALPHACODELISTURL=alphacodes"}));
        ASSERT_NO_FATAL_FAILURE(DownloadTexts());
        Printers::SetPdfFolder(PdfDir.path());
    }
};

} // namespace

TEST_F(FixturePrintingEndToEnd, TwoSetsOfOneOfferTypePrintEveryMatchNumberAndPrice) {
    TF_SelPrintFixtures form(nullptr);
    form.show();
    // The loop below dereferences SetList() on every pass, so a missing list must end the test
    // here.
    ASSERT_TRUE(form.SetList());
    // The operator ticks one offer type in the offer type form.
    Recorder->OnModal("TF_OfferTypeSelection", [](QDialog& d) {
        auto& selection = dynamic_cast<TF_OfferTypeSelection&>(d);
        TCBOfferType* box = selection.Boxes.Find("DC");
        // An ASSERT cannot sit in a lambda that returns a value, so EXPECT is used here and the
        // null check keeps a missing box from being dereferenced.
        EXPECT_TRUE(box);
        if (box)
            box->setChecked(true);
        selection.BitBtn1->click();
        return selection.result();
    });
    form.SelectOfferTypes1->trigger();
    ASSERT_EQ(form.OfferCodes(), "DC");
    // The first two small match sets that offer it go on the list.
    std::vector<TBasePanel*> sets;
    QStringList expected;
    for (int i = 0; i < form.SetList()->RowCount() && sets.size() < 2; ++i) {
        TBasePanel* set = form.SetList()->Row(i);
        // Only rows of kind 1 whose second cell reads under 100 are tried, so a row reading 120 is
        // skipped. A set whose reply has no items is skipped below as well.
        if (set->Kind != 1 || set->CellText(1).toInt() >= 100)
            continue;
        form.ChooseSet(*set);
        const TBaseStringList reply = Connection().ReplyList();
        const int count = reply.IntValue("ITEM_COUNT");
        if (count == 0)
            continue;
        // The grid holds one row more than the reply's items, so 3 items give 4 rows.
        ASSERT_EQ(form.sgFixtures->rowCount(), count + 1);
        for (int n = 1; n <= count; ++n) {
            EXPECT_EQ(reply.Value("OTCODE", n), "DC");
            // Each item adds three strings, its event code and both odds, and every one of them
            // must turn up in the printed text.
            expected << reply.Value("EVENTCODE", n) << reply.Value("ODDS1", n) << reply.Value("ODDS2", n);
        }
        ASSERT_TRUE(form.btnAddToPrint->isEnabled());
        form.btnAddToPrint->click();
        sets.push_back(set);
    }
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_TRUE(form.PrintForm());
    EXPECT_FALSE(form.PrintForm()->PreviewImage().isNull());
    // The setup dialog is answered by selecting the PDF printer's row among Printers::Names(), so
    // the print lands in PdfDir as a file.
    Recorder->OnModal("TF_PrinterSetup", [](QDialog& d) {
        auto& setup = static_cast<TF_PrinterSetup&>(d);
        setup.lbPrinters->setCurrentRow(
            static_cast<int>(Printers::Names().indexOf(Printers::PdfPrinterName())));
        setup.btnOk->click();
        return setup.result();
    });
    form.PrintForm()->btnPrint->click();
    ASSERT_EQ(Pdfs().size(), 1);
    const QString text = PdfText(Pdfs().value(0));
    for (const QString& item : expected)
        EXPECT_TRUE(text.contains(item)) << item.toStdString();
    // The first chosen set's first cell must be printed too.
    EXPECT_TRUE(text.contains(sets[0]->CellText(0))) << text.toStdString();
}
