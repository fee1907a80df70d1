/*
 * Drives the account report dialog against the fixture's fake server, whose texts read "T" plus
 * their number. Each test sets the pickers or the getreport reply and clicks the dialog's buttons.
 * It then checks the request form, the labels filled from the reply and, through Printed, the
 * texts a till roll or sheet received. Figures is the reply until a test installs another.
 */
#include "accounts/ACReport.h"
#include "AccountsFixture.h"
#include "platform/Dialogs.h"
#include "platform/TerminalButton.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// With these numbers the total is 100 stakes - 10 cancelled - 50 won + 20 deposited - 5 paid =
// 55.00, and TAX=0 keeps the tax row out.
const char* const Figures = "STATUS=0\r\nBCOUNT=12\r\nSTAKES=100\r\nCCOUNT=1\r\nCAMOUNT=10\r\nTAX=0\r\n"
                            "WINSCOUNT=3\r\nWINSAMOUNT=50\r\nDCOUNT=2\r\nDAMOUNT=20\r\nACPAYCOUNT=1\r\n"
                            "ACPAYAMOUNT=5\r\nBALANCE=1234.5\r\n";

} // namespace

class ACReportTest : public TAccountsFixture {
protected:
    // OpenedOn is read just before the dialog is built, so the dialog's first day can only be that
    // day or, past midnight, the next.
    void SetUp() override {
        TAccountsFixture::SetUp();
        Server->Reply("/scripts/getreport", Figures);
        OpenedOn = QDate::currentDate();
        Dialog = std::make_unique<TF_GetACReport>(nullptr);
        Dialog->show();
    }
    void TearDown() override {
        Dialog.reset();
        TAccountsFixture::TearDown();
    }

    std::unique_ptr<TF_GetACReport> Dialog;
    // The day before the dialog was made; a run may pass midnight after it.
    QDate OpenedOn;
};

TEST_F(ACReportTest, TheRangeRunsFromTheStartOfTheFirstDayToTheDayAfterTheLast) {
    const QDate shown = Dialog->FromDateTime().date();
    EXPECT_TRUE(shown == OpenedOn || shown == OpenedOn.addDays(1)) << "opens on the day it was made";
    EXPECT_EQ(Dialog->FromDateTime(), QDateTime(shown, QTime(0, 0)));
    // Whatever the time of day, From reads as the day's start and To as its last moment.
    EXPECT_EQ(Dialog->ToDateTime(), QDateTime(shown, QTime(23, 59, 59, 914)));

    // From at 15:30 after To at 08:00 on one day is still the whole day, because the times are
    // dropped.
    Dialog->FromDate->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(15, 30)));
    Dialog->ToDate->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    EXPECT_EQ(Dialog->FromDateTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(Dialog->ToDateTime(), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 914)));
    // Both presses send ENDDATE as the day after To, 2026-03-02, so the first press does not move
    // the range the second one sends.
    for (int press = 0; press < 2; ++press) {
        Dialog->OkButton()->Click();
        const TRecordedRequest r = Server->LastRequest();
        EXPECT_EQ(r.FormPairs, (TPairs{{"STARTDATE", "2026-03-01"}, {"ENDDATE", "2026-03-02"}}));
    }
    // The added day exists only in the request.
    EXPECT_EQ(Dialog->ToDateTime().date(), QDate(2026, 3, 1)) << "the picker keeps its own day";
}

TEST_F(ACReportTest, FiguresCarryTheirSignsAndTheTotalAndTaxShowsOnlyWhenNotZero) {
    EXPECT_FALSE(Dialog->PrintButton()->isEnabled());
    Dialog->OkButton()->Click();
    EXPECT_TRUE(Dialog->PrintButton()->isEnabled());
    // Cancels, wins and payouts show as negative, every amount has two decimals, and a zero tax
    // leaves its label empty.
    const std::vector<std::pair<QLabel*, QString>> shown = {
        {Dialog->labBetCount, "12"},     {Dialog->labBetAmount, "100.00"},
        {Dialog->labCancelCount, "1"},   {Dialog->labCancelAmount, "-10.00"},
        {Dialog->labWinCount, "3"},      {Dialog->labWinAmount, "-50.00"},
        {Dialog->labDepCount, "2"},      {Dialog->labDepAmount, "20.00"},
        {Dialog->labPayCount, "1"},      {Dialog->labPayAmount, "-5.00"},
        {Dialog->labTotAmount, "55.00"}, {Dialog->labBalanceAmount, "1234.50"},
        {Dialog->labTaxAmount, ""},
    };
    for (const auto& [label, text] : shown)
        EXPECT_EQ(label->text(), text) << label->objectName().toStdString();

    // Missing fields count as zero: the total is the 8 stakes alone, the 0.4 tax is shown beside
    // it, and "x" reads as 0.
    Server->Reply("/scripts/getreport", "STATUS=0\r\nSTAKES=8\r\nTAX=0.4\r\nCAMOUNT=x\r\n");
    Dialog->OkButton()->Click();
    EXPECT_EQ(Dialog->labTaxAmount->text(), "0.40");
    EXPECT_EQ(Dialog->labCancelAmount->text(), "0.00") << "not a number counts as 0, and never as -0.00";
    EXPECT_EQ(Dialog->labTotAmount->text(), "8.00") << "tax is no part of the total";
    Server->Reply("/scripts/getreport", Figures);
    Dialog->OkButton()->Click();
    EXPECT_EQ(Dialog->labTaxAmount->text(), "0.40") << "a zero tax leaves the last one shown";
}

TEST_F(ACReportTest, PrintoutsListTheLabelsAsShown) {
    Dialog->OkButton()->Click();
    const QStringList roll = Printed(true, [this] { Dialog->PrintButton()->Click(); });
    ASSERT_GE(roll.size(), 4);
    EXPECT_EQ(roll.mid(roll.size() - 4), (QStringList{"T250", "1234.50", "- ", "- "}));
    EXPECT_FALSE(roll.contains("T219")) << "no tax, no tax row";
    EXPECT_TRUE(roll.contains("T455"));

    // TAX=0 becomes TAX=3, five characters for five, so only the tax differs.
    std::string taxed = Figures;
    taxed.replace(taxed.find("TAX=0"), 5, "TAX=3");
    Server->Reply("/scripts/getreport", taxed);
    Dialog->OkButton()->Click();
    // On a sheet the tax row follows the stakes figure as label, blank and value, and the total
    // and balance rows end the sheet.
    const QStringList sheet = Printed(false, [this] { Dialog->PrintButton()->Click(); });
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(sheet[0], "T177");
    const int tax = static_cast<int>(sheet.indexOf("T219"));
    ASSERT_GT(tax, sheet.indexOf("100.00"));
    EXPECT_EQ(sheet.mid(tax, 3), (QStringList{"T219", " ", "3.00"}));
    EXPECT_EQ(sheet.mid(sheet.size() - 6), (QStringList{"T180", " ", "55.00", "T250", " ", "1234.50"}));
    EXPECT_EQ(Canvas.DocumentsEnded(), 1);
}

// The pickers stop at each other's day, whichever is moved, so a range never runs backwards.
TEST_F(ACReportTest, FromCannotBePickedAfterTo) {
    // Worked through: To of 1 March is pulled up to the 5 March From, then a From of 20 March is
    // held back to 5 March.
    Dialog->FromDate->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    Dialog->ToDate->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    EXPECT_EQ(Dialog->ToDateTime(), QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 914)));
    Dialog->FromDate->setDateTime(QDateTime(QDate(2026, 3, 20), QTime(12, 0)));
    EXPECT_EQ(Dialog->FromDateTime(), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    Dialog->OkButton()->Click();
    EXPECT_EQ(Server->LastRequest().FormPairs,
              (TPairs{{"STARTDATE", "2026-03-05"}, {"ENDDATE", "2026-03-06"}}));
}

// A refused range has no figures: the server's reason is shown and nothing is left to print.
TEST_F(ACReportTest, ARefusedRangeShowsTheServersReasonAndCannotBePrinted) {
    Dialog->OkButton()->Click();
    ASSERT_TRUE(Dialog->PrintButton()->isEnabled());
    // STATUS=0 with a non-zero ERRCODE still counts as a refusal, and the figures from the earlier
    // report are wiped too.
    Server->Reply(
        "/scripts/getreport",
        "STATUS=0\r\nSTATUS_DESC=OK\r\nERRCODE=1400\r\nERRMSG=A report covers at most 400 days.\r\n");
    Dialog->OkButton()->Click();
    EXPECT_EQ(Recorder->Messages(), QStringList{"A report covers at most 400 days."});
    EXPECT_FALSE(Dialog->PrintButton()->isEnabled());
    for (const QLabel* figure : {Dialog->labBetCount, Dialog->labBetAmount, Dialog->labTotAmount,
                                 Dialog->labBalanceAmount, Dialog->labDepAmount})
        EXPECT_TRUE(figure->text().isEmpty()) << figure->objectName().toStdString();
    EXPECT_TRUE(Dialog->isVisible()) << "other dates may be asked for";

    Server->Reply("/scripts/getreport", Figures);
    Dialog->OkButton()->Click();
    EXPECT_TRUE(Dialog->PrintButton()->isEnabled());
    EXPECT_EQ(Dialog->labTotAmount->text(), "55.00");
}

TEST_F(ACReportTest, AFailedRequestClosesTheDialog) {
    // HTTP 500 is a failed request rather than a refusal: the generic text shows and the dialog
    // hides.
    Server->Reply("/scripts/getreport", "", 500);
    Dialog->OkButton()->Click();
    EXPECT_EQ(Recorder->Messages(), QStringList{"T384"});
    EXPECT_FALSE(Dialog->isVisible());
}

// The real modal loop: the operator fetches a report, prints it and closes.
TEST_F(ACReportTest, TheDialogRunsModallyUntilClosed) {
    Dialog.reset();
    // OnModal runs this for the report dialog's modal call. The zero timer holds the clicks until
    // exec's loop is running, and Close ends the loop with Rejected.
    Recorder->OnModal("TF_GetACReport", [](QDialog& shown) {
        auto& dialog = static_cast<TF_GetACReport&>(shown);
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.OkButton()->Click();
            dialog.PrintButton()->Click();
            dialog.CloseButton()->Click();
        });
        return dialog.exec();
    });
    TF_GetACReport dialog(nullptr);
    // The check runs inside Printed, so the printout made during the loop is captured on a sheet.
    const QStringList printed =
        Printed(false, [&dialog] { EXPECT_EQ(Dialogs::RunModal(dialog), QDialog::Rejected); });
    EXPECT_TRUE(printed.contains("55.00"));
    EXPECT_EQ(Server->LastRequest().Path, "/scripts/getreport");
}

// A German counter on an English computer: the pickers and the printed period name German months.
TEST_F(ACReportTest, DatesFollowTheCountersLanguage) {
    // Texts 451 and 452 supply a locale name and a date format.
    StoreTexts({{451, "de_DE"}, {452, "d. MMM yyyy"}});
    TF_GetACReport dialog(nullptr);
    dialog.show();
    dialog.FromDate->setDateTime(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    dialog.ToDate->setDateTime(QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    EXPECT_EQ(dialog.FromDate->text(), "Dienstag, 1. Dezember 2026");
    dialog.OkButton()->Click();
    const QStringList sheet = Printed(false, [&dialog] { dialog.PrintButton()->Click(); });
    // The printed period follows the stored format, which gives German short month names.
    EXPECT_TRUE(sheet.contains("1. Dez. 2026")) << sheet.join('|').toStdString();
    EXPECT_TRUE(sheet.contains("13. Dez. 2026")) << sheet.join('|').toStdString();
}
