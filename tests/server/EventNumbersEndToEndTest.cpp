// Fast keyboard entry against kalvo-server running in-process: a customer makes a pre-bet code on the
// shop's web page, the operator loads it, adds a match by its number, types a stake and presses
// Enter, all without the mouse.
#include "DialogRecorder.h"
#include "KeyInput.h"
#include "TerminalEndToEnd.h"
#include "TestHome.h"
#include "coupon/EventNumbers.h"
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

#include "InProcessServer.h"
#include "storage/Database.h"
#include "storage/DatabasePool.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <httplib.h>

using namespace kalvo_server;

namespace {

class EventNumbersEndToEnd : public TTerminalEndToEnd {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            StartLoggedOn("KalvoKeysE2E", {"PLACE=place", "STRDATA=strdata", "ALPHACODELISTURL=alphacodes",
                                           "EVENTLISTURL=eventlist", "PREBETEVENTLISTURL=prebetevents"}));
        ASSERT_NO_FATAL_FAILURE(DownloadTexts());
    }

    void TearDown() override {
        Form.reset();
        TTerminalEndToEnd::TearDown();
    }

    // The page's radio group of a match answered with one of its outcomes.
    std::string Pick(const std::string& match, int outcomeCode) {
        const std::string row = Rows("SELECT 'm' || e.id || '=' || o.id FROM events e JOIN outcomes o ON "
                                     "o.event_id = e.id AND o.bet_type = 1 WHERE e.event_code = '" +
                                     match + "' AND o.outcome_code = " + std::to_string(outcomeCode));
        return row.substr(0, row.size() - 1);
    }

    std::string MakeCode(const std::string& form) {
        httplib::Client client(Server->BaseUrl());
        const auto made = client.Post("/web/prebet", form, "application/x-www-form-urlencoded");
        EXPECT_TRUE(made && made->status == 303);
        if (!made)
            return {};
        const auto page = client.Get(made->get_header_value("Location"));
        if (!page)
            return {};
        const std::size_t from = page->body.find("<b>", page->body.find("id=\"prebet-code\"")) + 3;
        return page->body.substr(from, page->body.find("</b>", from) - from);
    }

    static QWidget* Focus() { return QApplication::focusWidget(); }
    static void Key(int key, const QString& text) { TypeKey(Focus(), key, text); }
    static void Type(const QString& text) { TypeText(Focus(), text); }

    std::unique_ptr<TF_EventNumbers> Form;
};

TEST_F(EventNumbersEndToEnd, PrebetCodeAndOneMatchArePlacedWithKeysAlone) {
    const std::string code = MakeCode(Pick("2001", 4) + "&" + Pick("2002", 1));
    ASSERT_EQ(code.size(), 6u);

    Form = std::make_unique<TF_EventNumbers>();
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_EQ(Focus(), Form->edIdx);
    Key(Qt::Key_Tab, "\t");
    Key(Qt::Key_Tab, "\t");
    ASSERT_EQ(Focus(), Form->edPreBetCode);
    Type(QString::fromStdString(code).toLower());
    Key(Qt::Key_Return, "\r");
    ASSERT_EQ(Form->Slip->Count(), 2) << Recorder->Log().join("|").toStdString();
    ASSERT_EQ(Focus(), Form->edIdx);
    Type("2003");
    Type("1");
    ASSERT_EQ(Form->Slip->Count(), 3) << Recorder->Log().join("|").toStdString();
    Key(Qt::Key_Tab, "\t");
    ASSERT_EQ(Focus(), Form->edStake);
    Type("5");

    TakePrintedReceipts();
    Key(Qt::Key_Return, "\r");

    // The match typed in beside the code's makes it the counter's own bet, not the code's.
    EXPECT_EQ(Rows("SELECT COUNT(*) || ',' || MAX(prebet_code) FROM bets"), std::string("1,;"))
        << Recorder->Log().join("|").toStdString();
    EXPECT_EQ(Rows("SELECT event_code FROM bet_selections ORDER BY position"), "2001;2002;2003;");
    EXPECT_EQ(Rows("SELECT outcome_code FROM bet_selections ORDER BY position"), "4;1;4;");
    EXPECT_EQ(Form->Slip->Count(), 0);
    // The receipt dialog had the keyboard; back in the form the next key is a match number.
    EXPECT_EQ(Form->focusWidget(), Form->edIdx);
}

} // namespace
