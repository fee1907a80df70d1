/*
 * Drives the coupon-generating bet dialog end to end against a recorded server, where three script
 * paths answer with the stake and payout lists, the generated coupon and the placed bet. A test
 * first picks a stake and a payout, and Generate is enabled only while both hold a valid choice.
 * Generate posts the amounts and fills the match display. Enter Bet posts the coupon and prints a
 * receipt to the PDF printer. Refusals, lost placings and unreadable replies are checked for their
 * message and for what the dialog keeps afterwards. The coupon parser and the receipt printer are
 * also tested alone on the same generated reply.
 */
#include "betting/ZephynBet.h"
#include "CanvasProxy.h"
#include "GlobalsFixture.h"
#include "betting/MatchDisplay.h"
#include "betting/ZephynReceipt.h"
#include "net/AgentBaseData.h"
#include "net/BaseStringList.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/TerminalButton.h"
#include "settings/RegistryPrinterCfg.h"
#include "slip/UBBetData.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The dialog calls these paths in order: the lists when it opens, the coupon on Generate and the
// bet on Enter Bet; each test answers them with canned bodies.
const char* const ParamsPath = "/scripts/getcgbparams";
const char* const GeneratePath = "/scripts/gencgb";
const char* const PlacePath = "/scripts/placecgb";

// Two stakes and two payouts; the stake list shows a prompt first, so index 1 is the first amount
// and index 2 the second.
const char* const Params = "STATUS=0\r\nSCOUNT=2\r\nSAMOUNT_1=2\r\nSAMOUNT_2=10.5\r\nPCOUNT=2\r\n"
                           "PAMOUNT_1=10.50\r\nPAMOUNT_2=100\r\n";

// Builds the FIX_ fields of item n, with object id 500 + n (501 for item 1) and tip Tip n; extra
// carries the item's kickoff and odds fields.
std::string Item(int n, const std::string& event, const std::string& extra) {
    const std::string i = std::to_string(n);
    return "FIX_" + i + "_Objectid=" + std::to_string(500 + n) + "\r\nFIX_" + i + "_Event=" + event +
           "\r\nFIX_" + i + "_Team=Tip" + i + "\r\nFIX_" + i + "_League=League" + i + "\r\n" + extra;
}

// Item 1 has a full kickoff with month 0 and a two-team event; item 2 has no kickoff fields and a
// single name, so it exercises the defaults.
const std::string Generated = "STATUS=0\r\nCGBID=77\r\nITEM_COUNT=2\r\n" +
                              Item(1, "Alpha - Beta",
                                   "KO_YEAR_1=2026\r\nKO_MONTH_1=0\r\nKO_DAY_1=5\r\nKO_HOUR_1=18\r\n"
                                   "KO_MIN_1=30\r\nFIX_1_Odds=6.20\r\n") +
                              Item(2, "Gamma", "FIX_2_Odds=8.00\r\n");
// The coupon's money as the server works it out: a stake tax of 5 %, a bonus and no win tax.
const std::string Figures = "GROSSTAKE=2.00\r\nSTAKETAX=0.10\r\nNETSTAKE=1.90\r\nMAXWIN=94.24\r\n"
                            "WINBONUS=3.41\r\nWINTAX=0\r\n";

// A successful placing with bet id 901; tests that need a failure swap in another body for the
// place path.
const char* const Placed = "STATUS=0\r\nERRCODE=0\r\nBETID=901\r\nRECEIPT=12\r\nTRANSNUM=901\r\n"
                           "NETSTAKE=10.50\r\nGROSSTAKE=10.50\r\nSTAKETAX=0.00\r\nMAXWIN=100.00\r\n"
                           "DATEYEAR=2026\r\nDATEMONTH=12\r\nDATEDAY=13\r\nDATEHOUR=10\r\nDATEMIN=30\r\n"
                           "DATESEC=00\r\n";

} // namespace

TEST(ZephynCoupon, ReadsTheItemsAsTheServerSendsThem) {
    TZephynCoupon coupon;
    coupon.ReadItems(TBaseStringList::FromText(QString::fromStdString(Generated + "FIX_2_MARK=x\r\n")));
    ASSERT_EQ(coupon.ItemCount, 2);
    // The coupon type read here is what the placing later sends as CT.
    EXPECT_EQ(coupon.CouponType, 30000);
    const TZephynItem& first = coupon.Item(0);
    EXPECT_EQ(first.ObjectId, 501);
    // The kickoff is assembled from the KO_ fields: year 2026, month 0, day 5, 18:30.
    EXPECT_EQ(first.Kickoff, QDateTime(QDate(2026, 1, 5), QTime(18, 30))) << "month 0 is January";
    EXPECT_EQ(first.HomeTeam(), "Alpha");
    EXPECT_EQ(first.AwayTeam(), "Beta");
    const TZephynItem& second = coupon.Item(1);
    // Without KO_ fields the kickoff falls back to 1899-12-30.
    EXPECT_EQ(second.Kickoff.date(), QDate(1899, 12, 30)) << "no year, day 0";
    // An event without a " - " separator becomes the away team and leaves home empty.
    EXPECT_EQ(second.HomeTeam(), "");
    EXPECT_EQ(second.AwayTeam(), "Gamma");
    EXPECT_EQ(second.Mark, 1);
    EXPECT_EQ(second.BetType, 1);

    // A non-numeric count and a count of 21 both make ReadItems throw, so 21 lies outside the
    // accepted range.
    for (const char* count : {"x", "21"}) {
        TZephynCoupon refused;
        EXPECT_THROW(refused.ReadItems(TBaseStringList::FromText(QStringLiteral("ITEM_COUNT=") + count)),
                     Exception)
            << count;
    }
}

class ZephynBet : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        // Each stored numbered text appears in messages and captions as T followed by its number,
        // e.g. T266.
        FakeLogon(31, 4400, 987654321);
        StoreNumberedTexts({3, 4, 8, 66, 121, 262, 264, 265, 266, 267, 344, 384});
        Server->Reply(ParamsPath, Params);
        Server->Reply(GeneratePath, Generated + Figures);
        Server->Reply(PlacePath, Placed);
        // Receipts go to the PDF printer, in the program folder's own printout folder.
        TRegistryPrinterCfg printers(ApplicationName());
        // Points the receipt printer at the PDF printer so the placing test can count the files it
        // writes.
        printers.SetReceiptPrinterIndex(
            static_cast<int>(Printers::Names().indexOf(Printers::PdfPrinterName())));
        printers.SetPrnTypeSelected(true);
    }
};

TEST_F(ZephynBet, ListsChooseGenerateShowsAndEnterBetPlaces) {
    TF_ZephynBet dialog;
    dialog.show();
    // Opening the dialog loads both lists, stakes behind the prompt T121, and Generate stays off
    // until a valid pair is chosen.
    ASSERT_EQ(dialog.cbStakes->count(), 3);
    EXPECT_EQ(dialog.cbStakes->itemText(0), "T121");
    EXPECT_EQ(dialog.cbStakes->itemText(1), "2.00");
    EXPECT_EQ(dialog.cbPayouts->itemText(1), "10.50");
    EXPECT_FALSE(dialog.btnGenBet->isEnabled());

    // Each step picks one item of one list, as the operator does.
    struct TChoice {
        int Tag, Index;
        const char* Message;
        bool Enabled;
    };
    const int S = TF_ZephynBet::TagStakes, W = TF_ZephynBet::TagPayouts;
    // Traced: stake 10.5 alone leaves Generate off; payout 100 enables it; the stake prompt gives
    // T266; stake 10.5 again enables it; payout 10.50 against stake 10.5 is refused with T267; the
    // payout prompt gives T265; stake 2.00 with no payout is silent; payout 100 ends on the pair
    // 2.00 and 100.
    const TChoice choices[] = {{S, 2, "", false}, {W, 2, "", true},      {S, 0, "T266", false},
                               {S, 2, "", true},  {W, 1, "T267", false}, {W, 0, "T265", false},
                               {S, 1, "", false}, {W, 2, "", true}};
    for (const TChoice& c : choices) {
        // Clearing the log means only the messages raised by this one change are compared.
        Recorder->ClearLog();
        (c.Tag == S ? dialog.cbStakes : dialog.cbPayouts)->setCurrentIndex(c.Index);
        const QStringList messages = Recorder->Messages();
        EXPECT_EQ(messages.isEmpty() ? QString() : messages.last(), c.Message) << c.Tag << "/" << c.Index;
        EXPECT_EQ(dialog.btnGenBet->isEnabled(), c.Enabled) << c.Tag << "/" << c.Index;
    }

    dialog.btnGenBet->Click();
    const TRecordedRequest generate = Server->LastRequest();
    // Generate sends the amounts as plain numbers, 2 and 100, while placing later sends them with
    // two decimals.
    EXPECT_EQ(generate.Form("stake"), "2");
    EXPECT_EQ(generate.Form("win"), "100");
    ASSERT_TRUE(dialog.btnAccept->isEnabled());
    TMatchDisplay& display = *dialog.MatchDisplay;
    EXPECT_EQ(display.ShownRows(), 2);
    EXPECT_EQ(display.Entry(0)->Texts(), QStringList({"1", " ", "Alpha", " - ", "Beta", "Tip1", "6.20"}));
    // Label 6, the odds column, is shown for the single-name item too.
    EXPECT_TRUE(display.Entry(1)->Label(6)->isVisibleTo(display.Entry(1)));
    EXPECT_TRUE(display.Description(0)->text().startsWith("League1 ,  "));
    EXPECT_EQ(display.SummaryValue(TMatchDisplay::SumSelections), "2");
    // What the customer pays and may win, in money as the receipt will print it.
    EXPECT_EQ(display.SummaryValue(TMatchDisplay::SumStake), "1.90");
    EXPECT_EQ(display.SummaryValue(TMatchDisplay::SumStakeTax), "0.10");
    EXPECT_EQ(display.SummaryValue(TMatchDisplay::SumGrossStake), "2.00");
    // The win is MAXWIN plus WINBONUS: 94.24 + 3.41 = 97.65, with a win tax of zero deducted.
    EXPECT_EQ(display.SummaryValue(TMatchDisplay::SumWin), "97.65");
    // The win is the fifth summary row; rows start at 36 and lie 17 apart, so its top is at 104.
    EXPECT_EQ(display.SummaryLabel(TMatchDisplay::SumWin)->y(), 36 + 4 * 17);

    // Placing asks for a receipt type in a modal dialog, and the recorder answers it with choice
    // 0.
    Recorder->OnModal("TF_SelectReceiptType", [](QDialog&) { return 0; });
    dialog.btnAccept->Click();
    const auto placed = Server->RequestsTo(PlacePath);
    ASSERT_EQ(placed.size(), 1u);
    // The placing echoes coupon id 77 from the generate reply, the chosen amounts with two
    // decimals, the item count and the coupon type.
    EXPECT_EQ(placed[0].Form("CGBID"), "77");
    EXPECT_EQ(placed[0].Form("STAKE"), "2.00");
    EXPECT_EQ(placed[0].Form("CGBPAYOUT"), "100.00");
    EXPECT_EQ(placed[0].Form("MCOUNT"), "2");
    EXPECT_EQ(placed[0].Form("CT"), "30000");
    // After a good placing the bet id is kept, the date text is filled, the display empties and
    // Enter Bet turns off.
    EXPECT_EQ(dialog.BetId, 901);
    EXPECT_EQ(dialog.Coupon.DateTimeText.isEmpty(), false);
    EXPECT_FALSE(dialog.btnAccept->isEnabled());
    EXPECT_EQ(display.ShownRows(), 0);
    EXPECT_EQ(dialog.btnCancel->getCaption(), "T8");
    // The receipt went to the PDF printer chosen in SetUp and left one file.
    EXPECT_EQ(QDir(Printers::PdfFolder()).entryList({"*.pdf"}).size(), 1);
}

// A server that states no money for the coupon: the customer's own stake and win, as money.
TEST_F(ZephynBet, ACouponWithoutFiguresShowsTheChosenAmountsAsMoney) {
    // Without the Figures fields the display falls back to the chosen stake 10.50 and win 100.00,
    // with a stake tax of 0.00.
    Server->Reply(GeneratePath, Generated);
    TF_ZephynBet dialog;
    dialog.show();
    dialog.cbStakes->setCurrentIndex(2);
    dialog.cbPayouts->setCurrentIndex(2);
    dialog.btnGenBet->Click();
    const TMatchDisplay& display = *dialog.MatchDisplay;
    EXPECT_EQ(display.SummaryValue(TMatchDisplay::SumStake), "10.50");
    EXPECT_EQ(display.SummaryValue(TMatchDisplay::SumStakeTax), "0.00");
    EXPECT_EQ(display.SummaryValue(TMatchDisplay::SumGrossStake), "10.50");
    EXPECT_EQ(display.SummaryValue(TMatchDisplay::SumWin), "100.00");
}

TEST_F(ZephynBet, RefusalsShowTheirMessage) {
    struct TCase {
        const char* Path;
        std::string Body;
        const char* Message;
    };
    // A generate answered with CGBID -1 shows the numbered text T66; a refused placing shows the
    // server's ERRMSG as sent.
    const TCase cases[] = {
        {GeneratePath, "STATUS=0\r\nCGBID=-1\r\nERRCODE=-3602\r\n", "T66"},
        {PlacePath, "STATUS=0\r\nERRCODE=-3505\r\nERRMSG=Price changed\r\n", "Price changed"}};
    for (const TCase& c : cases) {
        Server->Reply(c.Path, c.Body);
        TF_ZephynBet dialog;
        dialog.show();
        dialog.cbStakes->setCurrentIndex(1);
        dialog.cbPayouts->setCurrentIndex(2);
        Recorder->ClearLog();
        dialog.btnGenBet->Click();
        // Enter Bet is clicked only when generation succeeded, so each case yields exactly one
        // message.
        if (dialog.btnAccept->isEnabled())
            dialog.btnAccept->Click();
        EXPECT_EQ(Recorder->Messages(), QStringList{c.Message});
        // Restores the good reply so that the next case fails only at its own step.
        Server->Reply(c.Path, c.Path == GeneratePath ? Generated : std::string(Placed));
    }
}

// A placing whose answer is lost or unreadable may have made the bet: the coupon stays, and Enter Bet
// sends the same coupon again, which the server answers with its first bet.
TEST_F(ZephynBet, AFailedPlacingKeepsTheCouponForEnterBetAgain) {
    struct TCase {
        const char* Name;
        TCannedReply Failed;
        QString Message;
    };
    // A 500 with no body, a non-integer bet id and a reply without the figure fields each fail
    // after the request was sent.
    const TCase cases[] = {
        {"no reply", {"", 500}, "T384"},
        {"unreadable bet id",
         {"STATUS=0\r\nERRCODE=0\r\nBETID=x\r\n"},
         "An error occured during processing, Error:'x' is not a valid integer value"},
        {"unreadable figures",
         {"STATUS=0\r\nERRCODE=0\r\nBETID=901\r\nRECEIPT=12\r\n"},
         "A error occured when updating bet data: '' is not a valid integer value"},
    };
    Recorder->OnModal("TF_SelectReceiptType", [](QDialog&) { return 0; });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Placing requests build up across cases on the same server, so each case counts from
        // here.
        const size_t before = Server->RequestsTo(PlacePath).size();
        Recorder->ClearLog();
        TF_ZephynBet dialog;
        dialog.show();
        dialog.cbStakes->setCurrentIndex(1);
        dialog.cbPayouts->setCurrentIndex(2);
        dialog.btnGenBet->Click();
        Server->Reply(PlacePath, c.Failed);
        dialog.btnAccept->Click();
        EXPECT_EQ(Recorder->Messages(), QStringList{c.Message});
        // After each failure the coupon and Enter Bet are kept so the operator can send it again.
        EXPECT_TRUE(dialog.btnAccept->isEnabled());
        EXPECT_EQ(dialog.MatchDisplay->ShownRows(), 2);

        Server->Reply(PlacePath, Placed);
        dialog.btnAccept->Click();
        const auto placed = Server->RequestsTo(PlacePath);
        ASSERT_EQ(placed.size(), before + 2);
        // The retry sends exactly the same form fields as the failed attempt.
        EXPECT_EQ(placed[before + 1].FormPairs, placed[before].FormPairs);
        EXPECT_EQ(dialog.BetId, 901);
        EXPECT_FALSE(dialog.btnAccept->isEnabled());
        EXPECT_EQ(dialog.MatchDisplay->ShownRows(), 0);
    }
}

// The real modal loop: a coupon reply that cannot be read ends the dialog after the message.
TEST_F(ZephynBet, AnUnreadableCouponClosesTheDialog) {
    // A non-integer coupon id and a non-integer item count both end the dialog.
    for (const char* body : {"STATUS=0\r\nCGBID=abc\r\n", "STATUS=0\r\nCGBID=5\r\nITEM_COUNT=x\r\n"}) {
        Server->Reply(GeneratePath, body);
        Recorder->ClearLog();
        // This runs once the dialog below enters its modal loop; the unreadable reply then closes
        // it as rejected with a single message.
        Recorder->OperateModal<TF_ZephynBet>([](TF_ZephynBet& dialog) {
            dialog.cbStakes->setCurrentIndex(1);
            dialog.cbPayouts->setCurrentIndex(2);
            dialog.btnGenBet->Click();
        });
        TF_ZephynBet dialog;
        EXPECT_EQ(Dialogs::RunModal(dialog), QDialog::Rejected);
        ASSERT_EQ(Recorder->Messages().size(), 1) << body;
        EXPECT_TRUE(Recorder->Messages()[0].startsWith("A Zephyn error occured: ")) << body;
    }
}

class ZephynReceiptTest : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        StoreNumberedTexts({16, 18, 21, 23, 24, 27, 38, 71, 121, 187, 218});
        Session().ReceiptHeader = "Kalvo Corner Bets";
        Session().Currency = "EUR";
        Session().TerminalID = 2;
        // The receipt is printed from the generated coupon and a bet with net and gross stake 10
        // and net win 100.
        Coupon.ReadItems(TBaseStringList::FromText(QString::fromStdString(Generated)));
        Coupon.DateTimeText = "13/12/2026 09:05";
        Bet.NetStake.Value = 10.0;
        Bet.GrossStake.Value = 10.0;
        Bet.NetWin.Value = 100.0;
    }
    // Prints on a fresh 1000 by 1400 recording canvas, with sheet or till-roll layout chosen in
    // the printer settings, and returns the texts in drawing order.
    QStringList Printed(bool tillRoll) {
        TRegistryPrinterCfg(ApplicationName()).SetIsTillRollPrinter(tillRoll);
        Canvas = TRecordingCanvas(1000, 1400);
        TCanvasScope scope(Canvas);
        PrintZephynReceipt(Coupon, "12", Bet);
        QStringList out;
        for (const auto& t : Canvas.Texts())
            out << t.Text;
        return out;
    }
    TRecordingCanvas Canvas{1000, 1400};
    TZephynCoupon Coupon;
    TUBBetData Bet;
};

TEST_F(ZephynReceiptTest, SheetAndTillRollListTheGeneratedMatchesAndFigures) {
    const QString ko1 = Coupon.Item(0).KickoffDisplay();
    const QString ko2 = Coupon.Item(1).KickoffDisplay();
    // The number 2.12 joins terminal id 2 and receipt 12 and appears at the top and at the end;
    // amounts are right-aligned in ten characters.
    EXPECT_EQ(Printed(false), (QStringList{"Kalvo Corner Bets",
                                           "T187",
                                           "13/12/2026 09:05",
                                           "T38",
                                           "2.12",
                                           "T23",
                                           "2",
                                           "T121",
                                           "EUR",
                                           "     10.00",
                                           "T218",
                                           "EUR",
                                           "    100.00",
                                           "T16",
                                           "T27",
                                           "T71",
                                           "T18",
                                           "T21",
                                           "1",
                                           "League1",
                                           ko1,
                                           "Alpha - Beta",
                                           "Tip1",
                                           "2",
                                           "League2",
                                           ko2,
                                           "Gamma",
                                           "Tip2",
                                           " ",
                                           "2.12"}));
    // Each call ends exactly one printed document.
    EXPECT_EQ(Canvas.DocumentsEnded(), 1);
    // Under the number, as on every bet receipt, its barcode.
    EXPECT_GT(Canvas.Calls().filter("FillRect").size(), 10);

    const QStringList roll = Printed(true);
    // The till roll puts item number, league and kickoff on one line and the currency with its
    // amount on another.
    EXPECT_TRUE(roll.contains("1 League1, " + ko1));
    EXPECT_TRUE(roll.contains("EUR    100.00"));
    EXPECT_EQ(roll.count("2.12"), 2) << "the number at the top and under the barcode";
    EXPECT_GT(Canvas.Calls().filter("FillRect").size(), 10);
    // The match is indented by a twentieth of the page; the tip stands against the right edge (four
    // characters of 10 units at the till roll's size 10).
    for (const auto& t : Canvas.Texts()) {
        if (t.Text == "Alpha - Beta")
            EXPECT_EQ(t.X, 50);
        if (t.Text == "Tip1")
            EXPECT_EQ(t.X, 1000 - 4 * 10);
    }
}
