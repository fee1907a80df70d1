// The counter's shift, bet check, cancel and reprint through their dialogs against kalvo-server
// running in-process.
#include "KeyInput.h"
#include "TerminalEndToEnd.h"
#include "net/AgentBaseData.h"
#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/AppTextStrings.h"
#include "settings/ParamBaseClass.h"
#include "betting/PayoutBetWin.h"
#include "seed/SettledBetSeeder.h"
#include "shift/BetCheck.h"
#include "storage/Database.h"
#include "storage/DatabasePool.h"
#include "shift/Shift.h"
#include "shift/ShiftLogoff.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>

class ShiftEndToEnd : public TTerminalEndToEnd {
protected:
    void SetUp() override {
        // URL entries are given as NAME=path pairs; PlaceBet later looks PLACE up among them.
        ASSERT_NO_FATAL_FAILURE(StartLoggedOn(
            "KalvoShiftE2E", {"TERMPARAMS=termparams", "STRDATA=strdata", "SHIFTSTATE=shiftstate",
                              "SHIFTOPEN=shiftopen", "CASHMOVE=cashmove", "SHIFTCLOSE=shiftclose",
                              "BETCHECK=betcheck", "BETCANCEL=betcancel", "REPRINT=reprint", "PLACE=place",
                              "GETWIN=getwin", "INSPAY=inspay"}));
        ASSERT_NO_FATAL_FAILURE(DownloadTexts());
        ASSERT_TRUE(TParamBaseClass().DownloadAndStore());
        // Printing goes to PDF files, so tests read reports and receipts back through Pdfs,
        // PdfText and PdfBarcode.
        PrintToPdf();
    }

    // A single on the first match, placed as the coupon sends it; its receipt as "counter.number".
    QString PlaceBet(const QString& stake, const QString& rnd) {
        const QStringList lines = {"BET_TYPE=35000", "BET_TYPE_1=1", "LC=35000", "COUPON_TYPE=35000", "MCOUNT=1",
                                   "STAKE=" + stake, "OBJECTS_ARR=1011", "EVENT_ARR=101", "ODDS_ARR=1.85",
                                   "TOT_ODDS=1.85", "RND=" + rnd, "OBJ_DATA_ARR=1011,1.85,4,0042"};
        EXPECT_TRUE(Connection().PostForm(UrlList().URL("PLACE"), lines));
        // The receipt number is the terminal ID, a dot and the server's RECEIPT value, so terminal
        // 5 and RECEIPT 9001 give "5.9001", the form StartWith takes below.
        return QString::number(Session().TerminalID) + "." + Connection().ReplyList().Value("RECEIPT");
    }

    static void Count(TF_Shift& dialog, int row, int pieces) {
        // Finds the spin box of a denomination row by its spCount_<row> object name.
        dialog.sgDenominations->findChild<QSpinBox*>(QStringLiteral("spCount_%1").arg(row))->setValue(pieces);
    }
};

TEST_F(ShiftEndToEnd, AShiftOpensTakesCashInAndOutAndClosesWithItsReportPrinted) {
    TF_Shift dialog(nullptr);
    dialog.show();
    ASSERT_FALSE(dialog.ShiftOpen());
    ASSERT_TRUE(dialog.OpenShiftButton()->isVisible());
    Count(dialog, 5, 3); // 3 x 20.00
    Count(dialog, 9, 4); // 4 x 1.00
    // The float is the sum of counted pieces: 3 × 20.00 + 4 × 1.00 = 64.00.
    EXPECT_EQ(dialog.edFloat->text(), "64.00");
    dialog.OpenShiftButton()->Click();
    ASSERT_TRUE(dialog.ShiftOpen());
    EXPECT_FALSE(dialog.OpenShiftButton()->isVisible());
    EXPECT_TRUE(dialog.CloseShiftButton()->isVisible());

    TypeText(dialog.edAmount, "10.50");
    dialog.edReason->setText("float top-up");
    dialog.CashInButton()->Click();
    TypeText(dialog.edAmount, "20");
    dialog.edReason->setText("to the safe");
    dialog.CashOutButton()->Click();
    // Expected balance: 64.00 + 10.50 − 20.00 = 54.50.
    EXPECT_TRUE(dialog.labState->text().contains("54.50")) << dialog.labState->text().toStdString();

    dialog.edCounted->setText("49.00");
    // Counting 49.00 against 54.50 leaves −5.50, so this first close is expected to be refused
    // with a message naming the difference, and the dialog stays open until a comment is given.
    dialog.CloseShiftButton()->Click();
    EXPECT_TRUE(Recorder->Messages().last().contains("-5.50")) << "a comment is needed";
    EXPECT_TRUE(dialog.isVisible());
    dialog.edComment->setText("coins miscounted");
    dialog.CloseShiftButton()->Click();
    EXPECT_FALSE(dialog.isVisible());
    // The difference is stored in cents, so −5.50 becomes −550, followed by the comment.
    EXPECT_EQ(Rows("SELECT difference_cents || ' ' || comment FROM shifts"), "-550 coins miscounted;");

    // Closing the shift prints exactly one PDF, the shift report.
    ASSERT_EQ(Pdfs().size(), 1);
    const QString report = PdfText(Pdfs().last());
    for (const char* part : {"SHIFT REPORT", "64.00", "Cash in", "10.50", "Cash out", "-20.00", "54.50", "49.00",
                             "-5.50", "coins miscounted"})
        EXPECT_TRUE(report.contains(part)) << part << "\n" << report.toStdString();
}

TEST_F(ShiftEndToEnd, LoggingOffWithAnOpenShiftClosesItInTheShiftDialogWhenTheOperatorSaysYes) {
    {
        TF_Shift opening(nullptr);
        opening.show();
        opening.edFloat->setText("0");
        opening.OpenShiftButton()->Click();
    }
    // The yes answer and the modal handler are queued before AskAboutOpenShift, which asks and
    // then runs the shift dialog modally; the handler closes the shift with a zero count.
    Recorder->AnswerConfirm(true);
    Recorder->OperateModal<TF_Shift>([](TF_Shift& dialog) {
        dialog.edCounted->setText("0.00");
        dialog.CloseShiftButton()->Click();
    });
    AskAboutOpenShift(nullptr);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL"), "1;");
    EXPECT_EQ(Pdfs().size(), 1) << "the shift report";

    // No open shift: nothing is asked.
    AskAboutOpenShift(nullptr);
    // Still only one confirm in the log, so the second call asked nothing.
    EXPECT_EQ(Recorder->Log().filter("confirm:").size(), 1);
}

TEST_F(ShiftEndToEnd, ABetCheckedByItsNumberIsCancelledAndAReprintIsADuplicateOfTheSameReceipt) {
    {
        TF_Shift opening(nullptr);
        opening.show();
        opening.edFloat->setText("0");
        opening.OpenShiftButton()->Click();
    }
    const QString receipt = PlaceBet("5.00", "77");
    TF_BetCheck dialog(nullptr);
    dialog.show();
    TypeText(dialog.edReceiptNo, receipt);
    // Enter in the receipt field runs the check.
    TypeKey(dialog.edReceiptNo, Qt::Key_Return, "\r");
    ASSERT_EQ(dialog.CheckedReceipt(), receipt);
    EXPECT_TRUE(dialog.memBet->toPlainText().contains("5.00"));
    EXPECT_FALSE(dialog.PayButton()->isEnabled()) << "an open bet pays nothing yet";
    ASSERT_TRUE(dialog.CancelBetButton()->isEnabled());

    dialog.ReprintButton()->Click();
    ASSERT_EQ(Pdfs().size(), 1);
    const QString duplicate = PdfText(Pdfs().last());
    EXPECT_TRUE(duplicate.contains("DUPLICATE")) << duplicate.toStdString();
    EXPECT_TRUE(duplicate.contains("Reprint no. 1"));
    // The reprint's barcode must carry the original receipt number.
    EXPECT_EQ(PdfBarcode(Pdfs().last()), receipt) << "the same bet's number";

    dialog.edReason->setText("customer changed mind");
    // Cancelling asks for confirmation, so the yes answer is queued before the click.
    Recorder->AnswerConfirm(true);
    dialog.CancelBetButton()->Click();
    EXPECT_TRUE(Recorder->Messages().last().endsWith("5.00")) << Recorder->Log().join("\n").toStdString();
    EXPECT_FALSE(dialog.CancelBetButton()->isEnabled());
    EXPECT_TRUE(dialog.memBet->toPlainText().contains("cancelled"));
    EXPECT_EQ(Rows("SELECT reason FROM bet_cancellations"), "customer changed mind;");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM bet_reprints"), "1;");
}

TEST_F(ShiftEndToEnd, PayFromABetCheckPaysTheWinInThePayoutDialogAndShowsTheBetPaid) {
    {
        kalvo_server::TDatabasePool::TLease db = Server->Pool().Acquire();
        // Seeds a settled bet with receipt number 9001 straight into the server database inside a
        // transaction; the lease ends with the scope, before the dialog talks to the server.
        db->InTransaction([&] { kalvo_server::TSettledBetSeeder::Seed(*db); });
    }
    TF_BetCheck dialog(nullptr);
    // The receipt is checked before the dialog is shown, so Pay is already enabled.
    dialog.StartWith("5.9001");
    dialog.show();
    ASSERT_TRUE(dialog.PayButton()->isEnabled());
    // The payout dialog is expected to be prefilled with 25.00; it pays and is then closed with
    // Cancel.
    Recorder->OperateModal<TF_PayoutBetWin>([](TF_PayoutBetWin& payout) {
        EXPECT_EQ(payout.edAmount->text(), "25.00");
        payout.PayoutButton()->Click();
        payout.CancelButton()->Click();
    });
    dialog.PayButton()->Click();
    // Exactly one payout row for receipt 9001 shows the pay was recorded once.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM bet_payouts p JOIN bets b ON b.id = p.bet_id WHERE b.receipt_number = 9001"),
              "1;");
    EXPECT_TRUE(dialog.memBet->toPlainText().contains("paid")) << dialog.memBet->toPlainText().toStdString();
    EXPECT_FALSE(dialog.PayButton()->isEnabled());
}
