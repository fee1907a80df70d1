/*
 * Drives the event-number coupon form and the offer-type dialog through a fake server and
 * recorder, typing into whichever widget has focus the way an operator would. SetUp logs on,
 * stores numbered texts and answers the alpha-code list and the event lookup. The lookup builds
 * its reply from the number in the first four characters of the keyed code, so each test picks the
 * lookup's outcome by the number it types. Tests then check coupon lines, focus moves, beeps and
 * messages. Messages are compared against strings such as "T392", which match the numbers stored
 * in SetUp.
 */
#include "coupon/EventNumbers.h"
#include "coupon/OfferCodeTypesContainer.h"
#include "coupon/OfferTypeSelection.h"
#include "net/BaseStringList.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "settings/RegistryTermApp.h"
#include "slip/BetEventByCode400.h"

#include "GlobalsFixture.h"
#include "KeyInput.h"
#include "LocaleScope.h"
#include "TimeZoneScope.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// One event as the lookup answers it; index "" for the match lookup, "_n" for a pre-bet record. The
// match lookup carries no EventCode: the line shows the code the operator typed.
std::string EventKeys(int number, const std::string& suffix, bool drawActive = true) {
    const std::string id = std::to_string(number);
    std::string keys;
    const auto add = [&](const std::string& key, const std::string& value) {
        keys += key + suffix + "=" + value + "\r\n";
    };
    add("League", "League");
    add("Teams", "Home" + id + " v Away" + id);
    add("BetTypeName", "Match");
    add("EventID", id);
    add("EventGroupID", id);
    add("MinFolds", "1");
    add("KICKOFFVAL", "46000.5");
    // Active_X is the only flag the lookup varies; 777 sends "0" so the draw is closed for that
    // match.
    add("Active_X", drawActive ? "1" : "0");
    const char* sides[] = {"1", "X", "2"};
    // ObjectID is number*10 plus the side index, so event 123 gives 1230 home, 1231 draw and 1232
    // away; prebet replies choose a side through these ids.
    for (int s = 0; s < 3; ++s) {
        const std::string side = sides[s];
        add("ObjectID_" + side, std::to_string(number * 10 + s));
        add("ObjDescription_" + side, side == "1" ? "Home" + id : side == "2" ? "Away" + id : "Draw");
        // Home odds are 2.00 and draw and away 3.00, the factors behind the totals checked later.
        add("Odds" + side, s == 0 ? "2.00" : "3.00");
    }
    return keys;
}

// One match with STATUS 0 and a single item under the empty suffix.
std::string EventReply(int number, bool drawActive = true) {
    return "STATUS=0\r\nITEM_COUNT=1\r\n" + EventKeys(number, "", drawActive);
}

class EventNumbers : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        FakeLogon(31, 4400, 987654321);
        // Each message a test expects, such as T40, T85 or T392, is among these numbers.
        StoreNumberedTexts({4,   6,   8,   16,  24,  40,  63,  64,  71,  75,  85,  116, 117,
                            120, 264, 384, 388, 390, 391, 392, 393, 400, 414, 415, 416});
        // AB, CS and DC are the known alpha codes; anything else, such as Q, is refused.
        Server->Reply("/scripts/alphacodelisturl",
                      "STATUS=0\r\nITEM_COUNT=3\r\nOTCODE_1=AB\r\nOTDESC_1=Ab\r\n"
                      "OTCODE_2=CS\r\nOTCODE_3=DC\r\nOTDESC_3=Dc\r\n");
        Server->ReplyWith("/scripts/eventlisturl", [](const TRecordedRequest& r) {
            const std::string code = r.Form("evcode");
            // "0123AB" looks up 123; 9999 answers as an unknown match with no items, and 777 as a
            // match whose draw is closed.
            const int number = std::stoi(code.substr(0, 4));
            if (number == 9999)
                return TCannedReply{"STATUS=0\r\nITEM_COUNT=0\r\nERRCODE=1411\r\n"};
            return TCannedReply{EventReply(number, number != 777)};
        });
    }

    // Each test opens a fresh form and waits until it is active, because the key helpers type into
    // the focus widget.
    TF_EventNumbers& Open() {
        Form = std::make_unique<TF_EventNumbers>();
        Form->show();
        Form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        return *Form;
    }

    void TearDown() override {
        // The form is destroyed before the globals it uses are torn down.
        Form.reset();
        TGlobalsFixture::TearDown();
    }

    QWidget* Focus() const { return QApplication::focusWidget(); }
    void Type(const QString& text) { TypeText(Focus(), text); }
    void Enter() { TypeKey(Focus(), Qt::Key_Return, QStringLiteral("\r")); }
    // A match by number and result digit, as the operator keys it.
    void KeyMatch(int number, const QString& result) {
        // Four zero-padded digits fill the number field and move focus on, so the result digit
        // lands wherever focus went.
        Type(QString::asprintf("%04d", number));
        Type(result);
    }

    std::unique_ptr<TF_EventNumbers> Form;
};

TEST_F(EventNumbers, FourDigitsMoveToTheCodeWhereDigitOneLoadsTheHomeWin) {
    TF_EventNumbers& form = Open();
    EXPECT_EQ(Focus(), form.edIdx);
    Type("012");
    EXPECT_EQ(Focus(), form.edIdx);
    // The fourth digit moves focus to the alpha-code field.
    Type("3");
    EXPECT_EQ(Focus(), form.edAlhpaCode);
    // A result digit in the empty code field loads the plain match: result 1 gives OutcomeCode 4
    // and home object 1230, then focus returns for the next number.
    Type("1");
    EXPECT_EQ(Server->LastRequest().Form("evcode"), "0123");
    EXPECT_EQ(form.Cell(1, 0), "0123");
    EXPECT_EQ(form.Cell(1, 1), "Home123");
    EXPECT_EQ(form.Cell(1, 8), "Home123");
    ASSERT_NE(form.Current, nullptr);
    EXPECT_EQ(form.Current->OutcomeCode, 4);
    EXPECT_EQ(form.Current->ObjectId, 1230);
    EXPECT_EQ(Focus(), form.edIdx);
    EXPECT_EQ(form.edAlhpaCode->text(), "");
    EXPECT_EQ(Recorder->Beeps(), 0);
}

TEST_F(EventNumbers, AlphaCodeWithEnterAsksForTheOfferAndWaitsForTheResult) {
    TF_EventNumbers& form = Open();
    Type("0123");
    // Q begins no known code, so it is refused and cleared from the field.
    Type("Q");
    EXPECT_EQ(Recorder->Messages(), QStringList{"Invalid Code: Q"});
    EXPECT_EQ(form.edAlhpaCode->text(), "");
    Type("ab");
    EXPECT_EQ(form.edAlhpaCode->text(), "AB");
    // Enter sends the number with its code, then focus waits in the result field.
    Enter();
    EXPECT_EQ(Server->LastRequest().Form("evcode"), "0123AB");
    EXPECT_EQ(Focus(), form.edRes);
    // Result 2 is taken as OutcomeCode 1, and the field then shows stored text 6 rather than the
    // digit.
    Type("2");
    EXPECT_EQ(form.Current->OutcomeCode, 1);
    EXPECT_EQ(form.edRes->text(), "T6");
    EXPECT_EQ(Focus(), form.edIdx);
}

TEST_F(EventNumbers, RefusalsLeaveTheCouponAsItWas) {
    struct TCase {
        int Number;
        QString Result;
        QString Message;
    };
    const TCase cases[] = {
        {777, "0", "T392"},  // the draw is not offered
        {9999, "1", "T388"}, // no such match
        {5, "1", "T85"},     // already on the coupon
    };
    TF_EventNumbers& form = Open();
    // Match 5 goes on first so that the last case meets a duplicate.
    KeyMatch(5, "1");
    for (const TCase& c : cases) {
        Recorder->ClearLog();
        const int lines = form.Slip->Count();
        KeyMatch(c.Number, c.Result);
        EXPECT_EQ(Recorder->Messages(), QStringList{c.Message}) << c.Number;
        // The beep is logged ahead of the message.
        EXPECT_EQ(Recorder->Log().first(), "beep") << c.Number;
        // The closed draw still adds a line, but with nothing in column 8; clearing and keying
        // match 5 again restores the coupon for the duplicate case.
        if (c.Number == 777) {
            EXPECT_EQ(form.Slip->Count(), lines + 1);
            EXPECT_EQ(form.Cell(lines + 1, 8), "");
            form.ClearSelections();
            KeyMatch(5, "1");
        } else {
            EXPECT_EQ(form.Slip->Count(), lines);
            EXPECT_EQ(Focus(), form.edIdx);
        }
    }
}

TEST_F(EventNumbers, TwentyFirstMatchIsRefused) {
    TF_EventNumbers& form = Open();
    for (int n = 1; n <= 20; ++n)
        KeyMatch(1000 + n, "1");
    ASSERT_EQ(form.Slip->Count(), 20);
    EXPECT_EQ(form.Cell(20, 0), "1020");
    // Twenty lines fill the coupon; the 21st number is refused with text 40 and nothing is added.
    KeyMatch(1021, "1");
    EXPECT_EQ(Recorder->Messages(), QStringList{"T40"});
    EXPECT_EQ(form.Slip->Count(), 20);
}

TEST_F(EventNumbers, RemovingTheMiddleLineMovesTheLastUp) {
    TF_EventNumbers& form = Open();
    for (const int n : {11, 22, 33})
        KeyMatch(n, "1");
    form.sgEvents->setCurrentCell(1, 0);
    form.DeleteButton->Click();
    // The remaining lines close up with no gap, and number 22 is no longer known to the slip.
    EXPECT_EQ(form.Slip->Count(), 2);
    EXPECT_EQ(form.Cell(1, 0), "0011");
    EXPECT_EQ(form.Cell(2, 0), "0033");
    EXPECT_EQ(form.Cell(3, 0), "");
    EXPECT_FALSE(form.Slip->HasEventNumber(22));
    EXPECT_EQ(Focus(), form.edIdx);
}

TEST_F(EventNumbers, LeavingTheResultEmptyIsRefusedAndKeepsTheFocus) {
    TF_EventNumbers& form = Open();
    Type("0042");
    // Enter with no code leaves focus waiting for the result.
    Enter();
    ASSERT_EQ(Focus(), form.edRes);
    // Tabbing away with an empty result shows text 393 and focus stays.
    TypeKey(form.edRes, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(Recorder->Messages(), QStringList{"T393"});
    EXPECT_EQ(Focus(), form.edRes);
}

TEST_F(EventNumbers, PrebetCodeOfTwoSelectionsAddsBothWithTheirOutcomes) {
    // Object 2012 is side index 2 of event 201, the away side, and 2021 is side index 1 of event
    // 202, the draw; each line shows its EventCode, so the second keeps its DC suffix.
    Server->Reply("/scripts/prebeteventlisturl", "STATUS=0\r\nITEM_COUNT=2\r\n" + EventKeys(201, "_1") +
                                                     "EventCode_1=0201\r\nSelectedObjectID_1=2012\r\n" +
                                                     EventKeys(202, "_2") +
                                                     "EventCode_2=0202DC\r\nSelectedObjectID_2=2021\r\n");
    TF_EventNumbers& form = Open();
    form.edPreBetCode->setFocus();
    // Load stays off until a code is typed and is off again once the code has loaded.
    EXPECT_FALSE(form.LoadBetButton->isEnabled());
    Type("k7m");
    EXPECT_EQ(form.edPreBetCode->text(), "K7M");
    EXPECT_TRUE(form.LoadBetButton->isEnabled());
    Enter();
    EXPECT_EQ(Server->LastRequest().Form("code"), "K7M");
    ASSERT_EQ(form.Slip->Count(), 2);
    EXPECT_EQ(form.Cell(1, 0), "0201");
    EXPECT_EQ(form.Cell(1, 8), "Away201");
    EXPECT_EQ(form.Cell(2, 0), "0202DC");
    EXPECT_EQ(form.Cell(2, 8), "Draw");
    // Away is taken as OutcomeCode 1 and the draw as 2.
    EXPECT_EQ(form.Slip->Item(0).OutcomeCode, 1);
    EXPECT_EQ(form.Slip->Item(1).OutcomeCode, 2);
    EXPECT_EQ(form.Slip->Item(1).EventNumber, 202);
    EXPECT_EQ(form.Slip->Item(0).Title, "Home201 v Away201");
    EXPECT_EQ(form.edPreBetCode->text(), "");
    EXPECT_FALSE(form.LoadBetButton->isEnabled());
}

TEST_F(EventNumbers, TotalsLineCarriesTheStakeTax) {
    // A stake tax of 10.00 is set before the form opens.
    TermSettings().WriteParamText("STAKETAX_PARAM", "10.00");
    TF_EventNumbers& form = Open();
    KeyMatch(1, "1");
    KeyMatch(2, "1");
    TypeKey(Focus(), Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_EQ(Focus(), form.edStake);
    // x is refused with one beep, leaving a stake of 10.
    Type("x10");
    EXPECT_EQ(Recorder->Beeps(), 1);
    // Two home picks at 2.00 multiply to 4.00; the shown 36.00 is below the untaxed 4.00 × 10 =
    // 40.00.
    EXPECT_EQ(form.labPromptSelectCount->text(), "T116  2, T117 4.00, T264: 36.00");
    EXPECT_TRUE(form.EnterBetButton->isEnabled());
}

TEST_F(EventNumbers, TheKickoffIsShownOnTheShopsClock) {
    // The test's locale and zone are pinned, and the shop zone differs from both, so the shown
    // time must follow the shop setting: 12:00 UTC is 07:00 in New York.
    const TLocaleScope uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const TTimeZoneScope tokyo("Asia/Tokyo");
    TermSettings().SetShopTimeZoneName("America/New_York");
    TF_EventNumbers& form = Open();
    KeyMatch(5, "1"); // kicks off 11 December 2025, 12:00 UTC
    EXPECT_EQ(form.Cell(1, 7), "11/12/2025 07:00");
}

TEST_F(EventNumbers, APrebetCodeBeyondTheTwentiethSelectionSaysTheCouponIsFull) {
    Server->Reply("/scripts/prebeteventlisturl",
                  "STATUS=0\r\nITEM_COUNT=3\r\n" + EventKeys(201, "_1") +
                      "EventCode_1=0201\r\nSelectedObjectID_1=2010\r\n" + EventKeys(202, "_2") +
                      "EventCode_2=0202\r\nSelectedObjectID_2=2020\r\n" + EventKeys(203, "_3") +
                      "EventCode_3=0203\r\nSelectedObjectID_3=2030\r\n");
    TF_EventNumbers& form = Open();
    // Nineteen lines leave room for one, so only the prebet's first selection fits before text 40.
    for (int n = 1; n <= 19; ++n)
        KeyMatch(1000 + n, "1");
    form.edPreBetCode->setFocus();
    Type("K7M");
    Enter();
    EXPECT_EQ(form.Slip->Count(), 20);
    EXPECT_EQ(form.Cell(20, 0), "0201");
    EXPECT_EQ(Recorder->Messages(), QStringList{"T40"});
    EXPECT_EQ(Recorder->Log().first(), "beep");
}

TEST_F(EventNumbers, AMatchWaitingForItsResultCountsAndKeepsEnterBetOff) {
    TF_EventNumbers& form = Open();
    KeyMatch(1, "1");
    TypeKey(Focus(), Qt::Key_Tab, QStringLiteral("\t"));
    Type("10");
    ASSERT_TRUE(form.EnterBetButton->isEnabled());
    form.edIdx->setFocus();
    // A second match entered with no result yet counts as a line but adds no odds, so the total
    // shows 0.00, no payout, and Enter Bet is off.
    Type("0002");
    Enter();
    ASSERT_EQ(Focus(), form.edRes);
    EXPECT_EQ(form.labPromptSelectCount->text(), "T116  2, T117 0.00, ");
    EXPECT_FALSE(form.EnterBetButton->isEnabled());
    // The away result at 3.00 gives 2.00 × 3.00 = 6.00, and a stake of 10 yields 60.00 with no tax
    // set.
    Type("2");
    EXPECT_EQ(form.labPromptSelectCount->text(), "T116  2, T117 6.00, T264: 60.00");
    EXPECT_TRUE(form.EnterBetButton->isEnabled());
}

TEST_F(EventNumbers, APrebetLineWithoutAKnownOutcomeIsNotPlaced) {
    // Object 99 is not among event 201's ids 2010 to 2012, so the line has no known outcome.
    Server->Reply("/scripts/prebeteventlisturl", "STATUS=0\r\nITEM_COUNT=1\r\n" + EventKeys(201, "_1") +
                                                     "EventCode_1=0201\r\nSelectedObjectID_1=99\r\n");
    TF_EventNumbers& form = Open();
    form.edPreBetCode->setFocus();
    Type("K7M");
    Enter();
    ASSERT_EQ(form.Slip->Count(), 1);
    TypeKey(Focus(), Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_EQ(Focus(), form.edStake);
    Type("10");
    EXPECT_FALSE(form.EnterBetButton->isEnabled());
    Recorder->ClearLog();
    // Enter on the stake is refused with text 393 and no place request goes out.
    Enter();
    EXPECT_EQ(Recorder->Messages(), QStringList{"T393"});
    EXPECT_NE(Server->LastRequest().Path, "/scripts/place");
}

TEST(OfferCodes, AlphaListLeavesOutWhatIsNotTypedAndKnowsTheLongestCode) {
    // Of four codes two are kept, DC and one starting with B; the read returns 3, the length of
    // the three-letter codes. An index past the end gives an empty code, and the prefix check is
    // case-sensitive.
    TOfferCodeTypesContainer codes;
    const TBaseStringList reply = TBaseStringList::FromText(
        "ITEM_COUNT=4\r\nOTCODE_1=DC\r\nOTDESC_1=Double\r\nOTCODE_2=HFT\r\nOTCODE_3=WIN\r\nOTCODE_4=BTS\r\n");
    EXPECT_EQ(codes.ReadAlphaCodes(reply), 3);
    ASSERT_EQ(codes.Count(), 2);
    EXPECT_EQ(codes.Code(0), "DC");
    EXPECT_EQ(codes.Code(2), "");
    EXPECT_TRUE(codes.AnyBeginsWith("B"));
    EXPECT_FALSE(codes.AnyBeginsWith("b"));
}

using OfferTypeSelection = TGlobalsFixture;

TEST_F(OfferTypeSelection, ShowsEachTypeOnceAndSavesTheCheckedCodes) {
    // Five categories are offered but only four boxes are built, and the stored selection OU
    // starts checked.
    Server->Reply(
        "/scripts/alphacodelisturl",
        "STATUS=0\r\nITEM_COUNT=5\r\nCATOFFER_1=0\r\nCODESC_1=Matches\r\nCATOFFER_2=X\r\nCODESC_2=1X2\r\n"
        "CATOFFER_3=HF\r\nCATOFFER_4=DC\r\nCODESC_4=Double\r\nCATOFFER_5=OU\r\nCODESC_5=Goals\r\n");
    TermSettings().SetSelectedCodes("OU");
    TF_OfferTypeSelection dialog;
    int opened = 0;
    Recorder->OnModal("TF_OfferTypeSelection", [&opened](QDialog& d) {
        auto& selection = dynamic_cast<TF_OfferTypeSelection&>(d);
        // The first opening is cancelled with BitBtn2, which Open returns as 2.
        if (++opened == 1) {
            selection.BitBtn2->click();
            return selection.result();
        }
        EXPECT_EQ(selection.Boxes.Count(), 4);
        EXPECT_EQ(selection.Boxes.Item(0)->text(), "Matches");
        EXPECT_EQ(selection.Boxes.Item(2)->text(), "DC - Double");
        EXPECT_TRUE(selection.Boxes.Find("OU")->isChecked());
        // Select all and then BitBtn1 confirm; the saved codes come out as DC,OU even though four
        // boxes are shown.
        selection.btnSelectAll->click();
        selection.BitBtn1->click();
        return selection.result();
    });
    EXPECT_EQ(dialog.Open(5), 2);
    // Open sends its category as cat, and 0 sends it empty.
    EXPECT_EQ(Server->LastRequest().Form("cat"), "5");
    EXPECT_EQ(dialog.Open(0), 1);
    EXPECT_EQ(Server->LastRequest().Form("cat"), "");
    EXPECT_EQ(TermSettings().SelectedCodes(), "DC,OU");
}

TEST_F(OfferTypeSelection, NothingCheckedSavesAnEmptySelectionInTheRealModalLoop) {
    Server->Reply("/scripts/alphacodelisturl",
                  "STATUS=0\r\nITEM_COUNT=1\r\nCATOFFER_1=DC\r\nCODESC_1=Double\r\n");
    TermSettings().SetSelectedCodes("DC");
    // With no backend the dialog runs Qt's real modal loop, and the zero-delay timer fires inside
    // it to clear all boxes and confirm.
    Dialogs::SetBackend(nullptr);
    TF_OfferTypeSelection dialog;
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.btnRemoveAll->click();
        dialog.BitBtn1->click();
    });
    EXPECT_EQ(dialog.Open(0), 1);
    // Confirming with nothing checked replaces the stored DC with an empty selection.
    EXPECT_EQ(TermSettings().SelectedCodes(), "");
}

} // namespace
