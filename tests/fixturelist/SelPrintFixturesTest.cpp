/*
 * Drives the TF_SelPrintFixtures form against a recording server. SetUp logs on, answers the
 * league, odds-list and offer-type requests, and clears the saved offer codes. Each test then
 * picks a set row and reads the fixtures grid, the requests sent, and what the form hands to its
 * print preview. Kick-offs are day counts built from Dec13 plus a fraction of a day, and the
 * expected cells show them formatted by the counter's language, the shop's time zone and the rule
 * that only the first match of a day shows its date. Modal work runs through the recorder's hooks
 * or, with the dialog backend set to nullptr, in real nested loops driven by zero-delay timers.
 */
#include "fixturelist/SelPrintFixtures.h"
#include "GlobalsFixture.h"
#include "TimeZoneScope.h"
#include "coupon/BasePanel.h"
#include "coupon/OfferTypeSelection.h"
#include "coupon/ScrollPanel.h"
#include "fixturelist/PrintFixtures.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "platform/TerminalButton.h"
#include "settings/PrinterSetup.h"
#include "settings/RegistryTermApp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// Kick-off 13 Dec 2026 15:00 as the server sends it: the day count less the 2.0 the terminal adds.
const double Dec13 = 46369.0 - 2.0;

// Three sets: 11 Premier with event type 1, 21 Outrights with type 2, and a third whose first cell
// is expected to read the stored "Specials" rather than its name "x".
std::string Sets() {
    return "STATUS=0\r\nITEM_COUNT=3\r\nLIGANUM_1=11\r\nLIGANAME_1=Premier\r\nFIXNUM_1=1200\r\nEVENT_TYPE_1=1"
           "\r\nLIGANUM_2=21\r\nLIGANAME_2=Outrights\r\nFIXNUM_2=2\r\nEVENT_TYPE_2=2\r\nLIGANUM_3=999999"
           "\r\nLIGANAME_3=x\r\nFIXNUM_3=1\r\nEVENT_TYPE_3=2\r\n";
}

// count matches; every third one without a correct-score market, two a day.
std::string OddsList(int count) {
    std::string body = "STATUS=0\r\nITEM_COUNT=" + std::to_string(count);
    for (int n = 1; n <= count; ++n) {
        const std::string i = "_" + std::to_string(n);
        // (n - 1) / 2 is integer division, so records 1 and 2 share a day and 3 and 4 the next.
        // 0.625 of a day is 15:00, so n = 3 gives Dec13 + 1 + 0.625, the 14th at 15:00.
        const double kickoff = Dec13 + (n - 1) / 2 + 0.625;
        body += "\r\nEVENTCODE" + i + "=" + std::to_string(2000 + n) + "\r\nFIXNAME" + i + "=Home v Away" +
                "\r\nODDS1" + i + "=1.5\r\nODDSX" + i + "=3.2\r\nODDS2" + i + "=4.75\r\nMIN_ACC" + i + "=1" +
                "\r\nKICKOFFVAL" + i + "=" + std::to_string(kickoff) + "\r\nCS_EVID" + i + "=" +
                std::to_string(n % 3 == 0 ? 0 : 5000 + n) + "\r\nHF_EVID" + i + "=" +
                std::to_string(7000 + n);
    }
    return body + "\r\n";
}

class SelPrintFixturesTest : public TGlobalsFixture {
protected:
    // FakeLogon's values reappear in requests as data1=42, loginid=77 and sessionid=1. The default
    // odds list holds 1200 records, and the selected codes are emptied so that requests start with
    // ot=0.
    void SetUp() override {
        TGlobalsFixture::SetUp();
        StoreTexts({{82, "No correct score"}, {209, "Specials"}, {66, "Nothing listed"}});
        FakeLogon(42, 77, 1);
        Server->Reply(Path("LEAGUEURL"), Sets());
        Server->Reply(Path("LLPRNURL"), OddsList(1200));
        Server->Reply(Path("ALPHACODELISTURL"),
                      "STATUS=0\r\nITEM_COUNT=2\r\nCATOFFER_1=DC\r\nCODESC_1=Double\r\n"
                      "CATOFFER_2=OU\r\nCODESC_2=Goals\r\n");
        TermSettings().SetSelectedCodes(QString());
    }
    // Replies are keyed by the path of each configured address, with any query dropped.
    std::string Path(const char* key) const { return QUrl(Url(key)).path().toStdString(); }
    // Dereferences Row(i), so the row has to exist.
    TBasePanel& SetRow(TF_SelPrintFixtures& form, int i) { return *form.SetList()->Row(i); }
    // Returns an empty string for cells the grid never filled, so blanks can be compared directly.
    QString Cell(QTableWidget* grid, int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }
};

} // namespace

// The shop's customers read the printed list: a German counter names its months in German.
TEST_F(SelPrintFixturesTest, KickOffsFollowTheCountersLanguage) {
    // A stored locale name and date pattern change how the first kick-off of each day is shown, on
    // rows 1 and 3.
    StoreTexts({{451, "de_DE"}, {452, "d. MMM yyyy"}});
    Server->Reply(Path("LLPRNURL"), OddsList(3));
    TF_SelPrintFixtures form(nullptr);
    form.show();
    form.ChooseSet(SetRow(form, 0));
    EXPECT_EQ(Cell(form.sgFixtures, 1, 6), "13. Dez. 2026, 15:00");
    EXPECT_EQ(Cell(form.sgFixtures, 3, 6), "14. Dez. 2026, 15:00");
}

// Adding to print is disabled until a list loads. 1200 records give 1201 grid rows with the
// header, and the last code is 2000+1200. Event ids are checked either side of the 999/1000
// boundary, with every third correct-score id at 0.
TEST_F(SelPrintFixturesTest, OddsListOfMoreThan999RecordsKeepsEveryIdAndShowsEachDayOnce) {
    TF_SelPrintFixtures form(nullptr);
    form.show();
    // The operator presses touch buttons, as on every other task; they follow the form's switching.
    auto* addToPrint = form.findChild<TTerminalButton*>("btnAddToPrintTouch");
    ASSERT_NE(addToPrint, nullptr);
    EXPECT_FALSE(addToPrint->isEnabled());
    ASSERT_EQ(form.SetList()->RowCount(), 3);
    EXPECT_EQ(SetRow(form, 2).CellText(0), "Specials");
    EXPECT_EQ(Server->Requests().front().QueryPairs, (TPairs{{"data1", "42"}, {"prn", "1"}}));
    form.ChooseSet(SetRow(form, 0));
    const TRecordedRequest& r = Server->LastRequest();
    // The list's pairs ride in the address; the body carries the session pair alone.
    EXPECT_EQ(r.QueryPairs, (TPairs{{"data1", "42"}, {"oddstype", "1"}, {"cat", "11"}, {"ot", "0"}}))
        << "no offer type chosen asks for the match offer alone";
    EXPECT_EQ(r.FormPairs, (TPairs{{"loginid", "77"}, {"sessionid", "1"}}));
    ASSERT_EQ(form.sgFixtures->rowCount(), 1201);
    EXPECT_EQ(Cell(form.sgFixtures, 1200, 0), "3200");
    EXPECT_EQ(Cell(form.sgFixtures, 1, 2), "1.50");
    EXPECT_EQ(Cell(form.sgFixtures, 1, 6), "13 Dec 2026, 15:00");
    // The second match of a day repeats only the time, with spaces where the date would be.
    EXPECT_EQ(Cell(form.sgFixtures, 2, 6), "         15:00");
    EXPECT_EQ(Cell(form.sgFixtures, 3, 6), "14 Dec 2026, 15:00");
    for (int row : {1, 999, 1000, 1001, 1200}) {
        EXPECT_EQ(form.HalfFullEventId(row), 7000 + row) << row;
        EXPECT_EQ(form.CorrectScoreEventId(row), row % 3 == 0 ? 0 : 5000 + row) << row;
    }
    EXPECT_TRUE(addToPrint->isEnabled());
    EXPECT_TRUE(form.findChild<TTerminalButton*>("btnPrintTouch")->isEnabled());
}

// Row 3 has a correct-score id of 0, since 3 % 3 == 0. Triggering the action shows the stored
// message, sends no request, stays on the odds-list view and keeps the CS/HF grid hidden.
TEST_F(SelPrintFixturesTest, CorrectScoreOnAFixtureWithoutThatMarketSaysSoAndChangesNothing) {
    TF_SelPrintFixtures form(nullptr);
    form.show();
    form.ChooseSet(SetRow(form, 0));
    const size_t requests = Server->RequestCount();
    form.sgFixtures->setCurrentCell(3, 0);
    form.CorrectScore1->trigger();
    EXPECT_EQ(Recorder->Messages(), QStringList{"No correct score"});
    EXPECT_EQ(Server->RequestCount(), requests);
    EXPECT_EQ(form.View(), TF_SelPrintFixtures::OddsList);
    EXPECT_TRUE(form.sgCSHF->isHidden());
}

// Results for events 8, 8, 8, 9 and 9 become seven data rows. Each event gets a row with its name
// in column 0 and column 2 empty, followed by its results, which have column 0 empty and the price
// in column 2.
TEST_F(SelPrintFixturesTest, TwoUpListGroupsResultsUnderTheirEvent) {
    std::string body = "STATUS=0\r\nITEM_COUNT=5";
    const int events[] = {8, 8, 8, 9, 9};
    for (int n = 1; n <= 5; ++n) {
        const std::string i = "_" + std::to_string(n);
        body += "\r\nEVENTID" + i + "=" + std::to_string(events[n - 1]) + "\r\nEVENTNAME" + i + "=Event " +
                std::to_string(events[n - 1]) + "\r\nKICKOFFVAL" + i + "=" + std::to_string(Dec13 + 0.625) +
                "\r\nRESULT" + i + "=Side " + std::to_string(n) + "\r\nODDS" + i + "=2.5";
    }
    Server->Reply(Path("SPALLURL"), body + "\r\n");
    TF_SelPrintFixtures form(nullptr);
    form.show();
    form.ChooseSet(SetRow(form, 1));
    EXPECT_EQ(Server->LastRequest().QueryPairs, (TPairs{{"data1", "42"}, {"ot", "1"}, {"cat", "21"}}));
    EXPECT_EQ(Server->LastRequest().FormPairs, (TPairs{{"loginid", "77"}, {"sessionid", "1"}}));
    ASSERT_EQ(form.sgFixtures->rowCount(), 8);
    const QStringList firstCells = {"Event 8", "", "", "", "Event 9", "", ""};
    for (int row = 1; row <= 7; ++row) {
        EXPECT_EQ(Cell(form.sgFixtures, row, 0), firstCells[row - 1]) << row;
        EXPECT_EQ(Cell(form.sgFixtures, row, 2).isEmpty(), !firstCells[row - 1].isEmpty()) << row;
    }
    EXPECT_EQ(Cell(form.sgFixtures, 1, 3), "13 Dec 2026, 15:00");
    EXPECT_EQ(Cell(form.sgFixtures, 2, 2), "2.50");

    // An odds block after a two-up block asks first; No keeps the two-up list.
    form.btnAddToPrint->click();
    form.ChooseSet(SetRow(form, 0));
    Recorder->AnswerConfirm(false);
    form.btnAddToPrint->click();
    ASSERT_TRUE(form.PrintForm());
    EXPECT_EQ(form.PrintForm()->List()->Layout(), TFixturePrnList::TwoUp);
    EXPECT_EQ(form.PrintForm()->List()->Count(), 1 + 7);
}

// A server may send one kick-off for the whole two-up list, un-indexed and already a date-time.
TEST_F(SelPrintFixturesTest, TwoUpListTakesTheReplysOneKickoffWhenRecordsCarryNone) {
    // A per-record KICKOFFVAL_1 against one un-indexed KICKOFFVAL; the latter already includes the
    // 2.0, and 0.75 of a day gives 18:00.
    const struct {
        const char* Name;
        std::string Keys;
        QString Shown;
    } cases[] = {
        {"per record", "KICKOFFVAL_1=" + std::to_string(Dec13 + 0.625), "13 Dec 2026, 15:00"},
        {"once for the reply", "KICKOFFVAL=" + std::to_string(Dec13 + 2.0 + 0.75), "13 Dec 2026, 18:00"},
    };
    for (const auto& c : cases) {
        Server->Reply(Path("SPALLURL"), "STATUS=0\r\nITEM_COUNT=1\r\nEVENTID_1=8\r\nEVENTNAME_1=Event 8\r\n" +
                                            c.Keys + "\r\nRESULT_1=Side\r\nODDS_1=2.5\r\n");
        TF_SelPrintFixtures form(nullptr);
        form.show();
        form.ChooseSet(SetRow(form, 1));
        EXPECT_EQ(Cell(form.sgFixtures, 1, 3), c.Shown) << c.Name;
    }
}

// Kick-offs arrive in UTC; both printed lists show them on the shop's clock, not the computer's.
TEST_F(SelPrintFixturesTest, PrintListsShowKickoffsOnTheShopsClock) {
    // The computer runs on Tokyo time and the shop on Berlin time. Berlin is one hour ahead of UTC
    // in December, so 15:00 shows as 16:00 in both lists.
    const TTimeZoneScope tokyo("Asia/Tokyo");
    TermSettings().SetShopTimeZoneName(QStringLiteral("Europe/Berlin"));
    TF_SelPrintFixtures form(nullptr);
    form.show();
    form.ChooseSet(SetRow(form, 0));
    EXPECT_EQ(Cell(form.sgFixtures, 1, 6), "13 Dec 2026, 16:00");
    Server->Reply(Path("SPALLURL"), "STATUS=0\r\nITEM_COUNT=1\r\nEVENTID_1=8\r\nEVENTNAME_1=Event 8\r\n"
                                    "KICKOFFVAL_1=" + std::to_string(Dec13 + 0.625) +
                                        "\r\nRESULT_1=Side\r\nODDS_1=2.5\r\n");
    form.ChooseSet(SetRow(form, 1));
    EXPECT_EQ(Cell(form.sgFixtures, 1, 3), "13 Dec 2026, 16:00");
    // The shop zone is reset to empty at the end so that later tests see no shop zone.
    TermSettings().SetShopTimeZoneName(QString());
}

// The main window's way in: the real modal loop, closed by the operator.
TEST_F(SelPrintFixturesTest, RunsInTheRealModalLoopAndCloses) {
    // The timer is queued before exec, so it fires inside the modal loop; clicking Close there
    // makes exec return Rejected.
    TF_SelPrintFixtures form(nullptr);
    QTimer::singleShot(0, &form, [&form] {
        EXPECT_TRUE(form.SetList());
        form.btnClose->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

// The menu opens the offer type form for the chosen set; its choice reloads the odds list, a cancel
// leaves the list and the codes as they were, and the choice is kept for the next opening.
TEST_F(SelPrintFixturesTest, OfferTypesMenuAsksTheOfferTypeFormAndReloadsTheOddsList) {
    // On the first trigger the hook ticks OU and then cancels, so the codes stay "0" and only the
    // offer-type request is sent. On the second it confirms, reloading the odds list with ot=OU
    // and cat=11. A new form reads OU back.
    TF_SelPrintFixtures form(nullptr);
    form.show();
    form.ChooseSet(SetRow(form, 0));
    bool cancel = true;
    Recorder->OnModal("TF_OfferTypeSelection", [&cancel](QDialog& d) {
        auto& selection = dynamic_cast<TF_OfferTypeSelection&>(d);
        EXPECT_EQ(selection.Category, 11);
        selection.Boxes.Find("OU")->setChecked(true);
        (cancel ? selection.BitBtn2 : selection.BitBtn1)->click();
        return selection.result();
    });
    const size_t requests = Server->RequestCount();
    form.SelectOfferTypes1->trigger();
    EXPECT_EQ(form.OfferCodes(), "0");
    EXPECT_EQ(Server->RequestCount(), requests + 1) << "only the offer types were asked for";

    cancel = false;
    form.SelectOfferTypes1->trigger();
    EXPECT_EQ(form.OfferCodes(), "OU");
    const TRecordedRequest& r = Server->LastRequest();
    EXPECT_EQ(r.Path, Path("LLPRNURL"));
    EXPECT_EQ(r.QueryValue("ot"), "OU");
    EXPECT_EQ(r.QueryValue("cat"), "11");

    TF_SelPrintFixtures again(nullptr);
    again.show();
    EXPECT_EQ(again.OfferCodes(), "OU");
}

// The outer timer fires in exec's loop and triggers the menu, which runs the offer-type form's own
// loop. The inner timer, queued before that trigger, fires inside the nested loop, selects all and
// confirms, which gives DC,OU in the order SetUp's reply lists them.
TEST_F(SelPrintFixturesTest, OfferTypesMenuRunsTheFormInARealNestedModalLoop) {
    Dialogs::SetBackend(nullptr);
    TF_SelPrintFixtures form(nullptr);
    QTimer::singleShot(0, &form, [&form] {
        QTimer::singleShot(0, &form, [&form] {
            auto* selection = form.findChild<TF_OfferTypeSelection*>();
            ASSERT_TRUE(selection);
            selection->btnSelectAll->click();
            selection->BitBtn1->click();
        });
        form.SelectOfferTypes1->trigger();
        EXPECT_EQ(form.OfferCodes(), "DC,OU");
        form.btnClose->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

// The preview's buttons are the terminal's own; Print asks for the printer in a real nested loop,
// prints every page to the PDF printer and closes the preview.
TEST_F(SelPrintFixturesTest, PreviewPrintsThroughThePrinterChoiceInARealNestedModalLoop) {
    // Forty records go to a temporary PDF folder. Print is hidden behind its terminal-button
    // cover, and Abort is enabled because a block was added.
    Server->Reply(Path("LLPRNURL"), OddsList(40));
    QTemporaryDir pdfs;
    Printers::SetPdfFolder(pdfs.path());
    Dialogs::SetBackend(nullptr);
    TF_SelPrintFixtures form(nullptr);
    form.show();
    form.ChooseSet(SetRow(form, 0));
    form.btnAddToPrint->click();
    TF_PrintFixtures& preview = *form.PrintForm();
    ASSERT_TRUE(preview.isVisible());
    TTerminalButton* print = preview.Cover(preview.btnPrint);
    ASSERT_TRUE(print);
    EXPECT_TRUE(preview.btnPrint->isHidden());
    EXPECT_TRUE(preview.Cover(preview.btnAbort)->getEnabled()) << "something is listed";
    QTimer::singleShot(0, &form, [] {
        auto* setup = qobject_cast<TF_PrinterSetup*>(QApplication::activeModalWidget());
        ASSERT_TRUE(setup);
        // indexOf returns a qsizetype, which is cast to the int that setCurrentRow takes.
        setup->lbPrinters->setCurrentRow(
            static_cast<int>(Printers::Names().indexOf(Printers::PdfPrinterName())));
        setup->btnOk->click();
    });
    print->Click();
    // Exactly one PDF file must appear, and the preview must close after printing.
    EXPECT_EQ(QDir(pdfs.path()).entryList({"*.pdf"}).size(), 1);
    EXPECT_FALSE(preview.isVisible());
    Printers::SetPdfFolder(QString());
}
