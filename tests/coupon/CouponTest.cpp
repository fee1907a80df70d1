/*
 * Drives the coupon form end to end against the fake server: listing sets, fetching a set's
 * fixtures, picking outcomes into the slip, the totals line and stake field, winner and
 * correct-score markets, kick-off times across zones, the idle reset and the form's own modal
 * loop. Most tests change one reply or a set's records before Open, click through the fixture's
 * helpers, then check the slip, the rows' boxes and the messages the Recorder caught.
 * OneMatchPerCoupon adds a match with extra markets and scripted dialogs, and checks that a match
 * holds only one pick at a time.
 */
#include "CouponFixture.h"
#include "ExecRecorder.h"
#include "LocaleScope.h"
#include "TimeZoneScope.h"

#include "coupon/CSHFDisplay.h"
#include "coupon/EventNumbers.h"
#include "coupon/FixtureSelectExtras.h"
#include "platform/PrintCanvas.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"
#include "settings/RegistryPrinterCfg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <utility>

namespace {

using Coupon = TCouponFixture;

TEST_F(Coupon, ListsTheSetsAndAsksForASetsFixturesWithSeparatePairs) {
    TF_SelectFixtures& form = Open();
    // Four sets come back, but the list shows three rows; row 1 is the one named Second.
    ASSERT_EQ(form.SetList->RowCount(), 3);
    EXPECT_EQ(form.SetList->Row(1)->CellText(0), "Second");
    EXPECT_TRUE(form.NumberSelButton->isVisible());
    // Nothing is picked yet, so Enter bet stays off.
    EXPECT_FALSE(form.EnterBetButton->isEnabled());
    ChooseSet(6);
    const TRecordedRequest request = Server->LastRequest();
    // The offer request names the chosen set in its cat field.
    EXPECT_EQ(request.Form("cat"), "6");
    EXPECT_EQ(request.Form("oddstype"), "1");
    EXPECT_EQ(form.FixtureList->RowCount(), 2);
    EXPECT_TRUE(form.panMatchFixtures->isVisible());
    // Choosing a match set brings up the fixtures panel in place of the web page.
    EXPECT_FALSE(form.CppWebBrowser1->isVisible());
}

TEST_F(Coupon, TheTwentyFirstPickIsUndone) {
    Open();
    ChooseSet(5);
    // Set 5 has 21 rows; home is picked on the first MaxSelections of them, and the count check
    // shows that limit is 20.
    for (int row = 0; row < TBetSlip400::MaxSelections; ++row)
        Click(row, OutcomeCodes::Home);
    ASSERT_EQ(Form->Slip.Count(), 20);
    EXPECT_TRUE(Recorder->Messages().isEmpty());

    // The 21st pick is refused with message T40, and its box is unchecked again, so neither the
    // slip nor the row's selection flag changes.
    Click(20, OutcomeCodes::Away);
    EXPECT_EQ(Recorder->Messages(), QStringList{"T40"});
    EXPECT_EQ(Form->Slip.Count(), 20);
    EXPECT_FALSE(Box(20, OutcomeCodes::Away)->isChecked());
    EXPECT_FALSE(Form->FixtureList->Row(20).HasSelection);

    // Taking a pick back opens its row again and makes room for the 21st.
    Click(0, OutcomeCodes::Home);
    // Unpicking home re-enables the row's other boxes and its extra button, which the pick had
    // closed.
    EXPECT_TRUE(Box(0, OutcomeCodes::Draw)->isEnabled());
    EXPECT_TRUE(Form->FixtureList->ShownRow(0)->ExtraButton->isEnabled());
    Click(20, OutcomeCodes::Away);
    EXPECT_TRUE(Box(20, OutcomeCodes::Away)->isChecked());
    // One pick went out and one came in, so the count is back at the limit.
    EXPECT_EQ(Form->Slip.Count(), 20);
}

TEST_F(Coupon, TotalsLineFollowsStakeTaxAndMinimumAccumulator) {
    struct TCase {
        int Count;
        int Required;
        double Odds;
        double Stake;
        QString Tax;
        QString Line;
        bool Enabled;
    };
    // Payout is stake × odds × factor: 10 × 3.50 = 35.00, and a tax text of 10.00 gives 35.00 ×
    // 0.9 = 31.50, while an empty or 0.00 tax leaves 35.00. One selection against a required 2
    // turns Enter off but keeps the payout. A zero stake drops the payout part, and zero
    // selections show odds 0.00.
    const TCase cases[] = {
        {1, 1, 3.5, 10, "10.00", "Selections 1, Odds 3.50, T264: 31.50", true},
        {1, 1, 3.5, 10, "", "Selections 1, Odds 3.50, T264: 35.00", true},
        {1, 2, 3.5, 10, "0.00", "Selections 1, Odds 3.50, T264: 35.00", false},
        {2, 1, 3.5, 0, "5.00", "Selections 2, Odds 3.50", false},
        {0, 0, 3.5, 10, "5.00", "Selections 0, Odds 0.00", false},
    };
    for (const TCase& c : cases) {
        const TCouponTotals totals =
            TCouponTotals::Compute(c.Count, c.Required, TOdds::FromDecimal(c.Odds), c.Stake,
                                   TCouponTotals::StakeFactorFromTax(c.Tax));
        EXPECT_EQ(totals.Line, c.Line);
        EXPECT_EQ(totals.EnterBetEnabled, c.Enabled) << c.Line.toStdString();
    }
}

TEST_F(Coupon, EnterBetWaitsForTheLargestMinimumAccumulator) {
    // A stake tax of 10.00 makes the payout nine tenths of stake × odds.
    TermSettings().WriteParamText("STAKETAX_PARAM", "10.00");
    // Only fixture 101 asks for an accumulator of at least 2, so that demand governs the whole
    // coupon.
    SetRecords(6, {{{"FIXTUREID", "101"}, {"EVENTID", "101"}, {"MIN_ACC", "2"}, {"ODDS1", "2.00"}},
                   {{"FIXTUREID", "102"}, {"EVENTID", "102"}, {"ODDS2", "1.75"}}});
    Open();
    ChooseSet(6);
    // The x is refused with one beep, leaving 10.
    QTest::keyClicks(Form->edTotalStake, "1x0");
    EXPECT_EQ(Form->edTotalStake->text(), "10");
    EXPECT_EQ(Recorder->Beeps(), 1);

    Click(0, OutcomeCodes::Home);
    // The narrow column may break the line between its parts only: no figure leaves its caption.
    EXPECT_EQ(Form->panTotalSelection->text(), QStringLiteral(u"Selections\u00a01, Odds\u00a02.00, T264:\u00a018.00"));
    EXPECT_FALSE(Form->EnterBetButton->isEnabled());
    Click(1, OutcomeCodes::Away);
    // Combined odds are 2.00 × 1.75 = 3.50, and 10 × 3.50 × 0.9 = 31.50; two picks meet MIN_ACC 2.
    EXPECT_EQ(Form->panTotalSelection->text(), QStringLiteral(u"Selections\u00a02, Odds\u00a03.50, T264:\u00a031.50"));
    EXPECT_TRUE(Form->EnterBetButton->isEnabled());
    EXPECT_TRUE(Form->memCoupon->toPlainText().contains("Home2 v Away2"))
        << Form->memCoupon->toPlainText().toStdString();
}

// Whatever stood in the stake field, the operator's next digit starts a new stake: the field is empty
// after a placed bet, and entering it takes its whole text.
TEST_F(Coupon, TheNextStakeIsNeverAppendedToTheLastOne) {
    // The place reply reports success, so the form goes on to produce its receipt.
    Server->Reply("/scripts/place", "STATUS=0\r\nERRCODE=0\r\nRECEIPT=12\r\nBETID=901\r\nTRANSNUM=901\r\n"
                                    "NETSTAKE=10.00\r\nGROSSTAKE=10.00\r\nSTAKETAX=0.00\r\nMAXWIN=20.00\r\n"
                                    "DATEYEAR=2026\r\nDATEMONTH=12\r\nDATEDAY=13\r\nDATEHOUR=10\r\n"
                                    "DATEMIN=30\r\nDATESEC=00\r\n");
    TRegistryPrinterCfg printers(ApplicationName());
    // Receipts go to the PDF printer, found by name in the printer list.
    printers.SetReceiptPrinterIndex(static_cast<int>(Printers::Names().indexOf(Printers::PdfPrinterName())));
    printers.SetPrnTypeSelected(true);
    // The receipt-type dialog is answered with result 0.
    Recorder->OnModal("TF_SelectReceiptType", [](QDialog&) { return 0; });
    SetRecords(6, {{{"FIXTUREID", "101"}, {"EVENTID", "101"}, {"ODDS1", "2.00"}}});
    Open();
    Form->activateWindow();
    // Key clicks reach the stake field only once the form is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ChooseSet(6);
    Click(0, OutcomeCodes::Home);
    QLineEdit* stake = Form->edTotalStake;
    QTest::mouseClick(stake, Qt::LeftButton);
    QTest::keyClicks(stake, "10");
    Form->EnterBetButton->Click();
    // Exactly one place request was sent.
    ASSERT_EQ(Server->RequestsTo("/scripts/place").size(), 1u);
    // A placed bet leaves the stake field empty.
    EXPECT_EQ(stake->text(), "");
    // The receipt choice took the window's activation while it was shown.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClicks(stake, "5");
    EXPECT_EQ(stake->text(), "5");

    // Two ways into the field, by mouse click and by tab focus; each must let the typed 5 replace
    // the 10 rather than follow it.
    const std::pair<const char*, std::function<void()>> entries[] = {
        {"click", [stake] { QTest::mouseClick(stake, Qt::LeftButton); }},
        {"tab", [stake] { stake->setFocus(Qt::TabFocusReason); }},
    };
    for (const auto& [name, enter] : entries) {
        SCOPED_TRACE(name);
        // Focus is moved away first, so each entry is a fresh arrival in the field.
        Form->memCoupon->setFocus();
        stake->setText("10");
        enter();
        ASSERT_TRUE(stake->hasFocus());
        QTest::keyClicks(stake, "5");
        EXPECT_EQ(stake->text(), "5");
    }

    stake->setText("10");
    // Ctrl+A selects the whole text and, unlike the x earlier, raises no beep.
    QTest::keyClick(stake, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(stake->selectedText(), "10");
    EXPECT_EQ(Recorder->Beeps(), 0);
}

TEST_F(Coupon, PicksSurviveASwitchOfSets) {
    Open();
    ChooseSet(5);
    // One pick in set 5 and one in set 6 give two picks across sets.
    Click(2, OutcomeCodes::Draw);
    ChooseSet(6);
    Click(1, OutcomeCodes::Away);
    ChooseSet(5);
    EXPECT_TRUE(Box(2, OutcomeCodes::Draw)->isChecked());
    // The picked row's other boxes stay closed when the set is shown again.
    EXPECT_FALSE(Box(2, OutcomeCodes::Home)->isEnabled());
    EXPECT_EQ(Form->Slip.Count(), 2);
    ChooseSet(6);
    EXPECT_TRUE(Box(1, OutcomeCodes::Away)->isChecked());
}

TEST_F(Coupon, WinnerEventsListCompetitorsToBackOncePerEvent) {
    // The handler answers by evid: with none, it returns the event list; with any, it returns the
    // same two competitors.
    Server->ReplyWith("/scripts/spurl", [](const TRecordedRequest& r) {
        if (r.Form("evid").empty())
            return TCannedReply{"STATUS=0\r\nITEM_COUNT=2\r\nFIXNAME_1=Title race\r\nFIXID_1=501\r\n"
                                "FIXNAME_2=Top scorer\r\nFIXID_2=502\r\n"};
        return TCannedReply{"STATUS=0\r\nITEM_COUNT=2\r\nCOMPID_1=71\r\nRES_1=Rovers\r\nODDS_1=3.00\r\n"
                            "COMPID_2=72\r\nRES_2=Celtic\r\nODDS_2=4.50\r\n"};
    });
    Open();
    ChooseSet(7);
    // Set 7 was listed with event type 2, which is sent as bt.
    EXPECT_EQ(Server->LastRequest().Form("bt"), "2");
    EXPECT_EQ(Server->LastRequest().Form("cat"), "7");
    ASSERT_EQ(Form->WinnerEventList->RowCount(), 2);
    QTest::mouseClick(Form->WinnerEventList->Row(1), Qt::LeftButton);
    // Clicking row 1 asks for that event's competitors, by id 502.
    EXPECT_EQ(Server->LastRequest().Form("evid"), "502");
    ASSERT_EQ(Form->CompetitorList->RowCount(), 2);
    EXPECT_EQ(Form->CompetitorList->Row(1)->CellText(1), "4.50");

    QTest::mouseClick(Form->CompetitorList->Row(1), Qt::LeftButton);
    ASSERT_EQ(Form->Slip.Count(), 1);
    const TBetEvent400& pick = Form->Slip.Item(0);
    // The pick carries the event id and the competitor's COMPID 72, both as object id and as
    // outcome code.
    EXPECT_EQ(pick.BetType, BetTypes::Outright);
    EXPECT_EQ(pick.EventId, 502);
    EXPECT_EQ(pick.ObjectId, 72);
    EXPECT_EQ(pick.OutcomeCode, 72);
    QTest::mouseClick(Form->CompetitorList->Row(0), Qt::LeftButton);
    // A second competitor of the same event is refused with T120, leaving the slip at one pick.
    EXPECT_EQ(Recorder->Messages(), QStringList{"T120"});
    EXPECT_EQ(Form->Slip.Count(), 1);

    // Back on the event, the competitor already held is the highlighted one.
    QTest::mouseClick(Form->WinnerEventList->Row(1), Qt::LeftButton);
    EXPECT_EQ(Form->CompetitorList->SelectedIndex(), 1);
}

TEST_F(Coupon, ACorrectScorePickLocksTheRow) {
    // CS_EVID gives match 101 a correct-score button.
    SetRecords(6, {{{"FIXTUREID", "101"}, {"EVENTID", "101"}, {"CS_EVID", "101"}}});
    Server->Reply("/scripts/csurl",
                  "STATUS=0\r\nITEM_COUNT=2\r\nCOMPID_1=9001\r\nRES_1=Home1 2-1\r\nODDS_1=8.00\r\n"
                  "COMPID_2=9002\r\nRES_2=Draw 1-1\r\nODDS_2=6.50\r\n");
    // The dialog script clicks the first draw line and accepts only if that click made a pick.
    Recorder->OnModal("TF_CSHFDisplay", [](QDialog& d) {
        auto& cs = static_cast<TF_CSHFDisplay&>(d);
        QTest::mouseClick(cs.DrawList->Row(0), Qt::LeftButton);
        return cs.HasPick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    Open();
    ChooseSet(6);
    QTest::mouseClick(Form->FixtureList->ShownRow(0)->CsButton, Qt::LeftButton);

    ASSERT_EQ(Form->Slip.Count(), 1);
    const TBetEvent400& pick = Form->Slip.Item(0);
    EXPECT_EQ(pick.BetType, BetTypes::CorrectScore);
    EXPECT_EQ(pick.EventId, 101);
    // Draw row 0 is the Draw 1-1 line: COMPID 9002 at 6.50, stored with outcome code 0.
    EXPECT_EQ(pick.ObjectId, 9002);
    EXPECT_EQ(pick.OutcomeCode, 0);
    EXPECT_EQ(pick.Title, "Home1 - Away1");
    EXPECT_DOUBLE_EQ(pick.Odds.GetValue(), 6.5);
    // A correct-score pick closes all three outcome boxes and the extra button.
    for (const int tag : {OutcomeCodes::Home, OutcomeCodes::Draw, OutcomeCodes::Away})
        EXPECT_FALSE(Box(0, tag)->isEnabled());
    EXPECT_FALSE(Form->FixtureList->ShownRow(0)->ExtraButton->isEnabled());
    // Coming back to the set shows the row still locked.
    ChooseSet(5);
    ChooseSet(6);
    // The lock is kept in the row's data, not only in its view, so it survives the set switch.
    EXPECT_TRUE(Form->FixtureList->Row(0).HomeBox.Locked);
    EXPECT_FALSE(Box(0, OutcomeCodes::Home)->isEnabled());
}

// Kick-offs arrive in UTC (15 March 2025, 19:45) and the coupon runs on a computer set to Tokyo.
TEST_F(Coupon, KickoffsShowTheShopsClockWhateverZoneTheComputerIsSetTo) {
    // The UK locale fixes the dd/MM/yyyy format; the computer's own zone is Tokyo in every case.
    const TLocaleScope uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const TTimeZoneScope tokyo("Asia/Tokyo");
    struct TCase {
        const char* Name;
        const char* ShopZone;
        const char* Shown;
    };
    // Berlin is UTC+1 that day, so 19:45 shows as 20:45. New York is already on summer time at
    // UTC-4, giving 15:45. With no zone named, the computer's Tokyo clock at UTC+9 gives 04:45 the
    // next day.
    const TCase cases[] = {{"shop in Berlin", "Europe/Berlin", "15/03/2025 20:45"},
                           {"shop in New York", "America/New_York", "15/03/2025 15:45"},
                           {"a server that names no zone", "", "16/03/2025 04:45"}};
    for (const TCase& c : cases) {
        TermSettings().SetShopTimeZoneName(c.ShopZone);
        Open();
        ChooseSet(6);
        Form->FixtureList->EnsureRowVisible(0);
        EXPECT_EQ(Form->FixtureList->ShownRow(0)->KickoffLabel->text(), c.Shown) << c.Name;
        Click(0, OutcomeCodes::Home);
        ASSERT_EQ(Form->Slip.Count(), 1) << c.Name;
        // The slip keeps seconds in its text and displays the same minutes as the row.
        EXPECT_EQ(Form->Slip.Item(0).KickoffText, QString(c.Shown) + ":00") << c.Name;
        EXPECT_EQ(Form->Slip.Item(0).KickoffDisplay(), c.Shown) << c.Name;
        // Destroying the form lets the next case build it afresh under the new shop zone.
        Form.reset();
    }
}

// Match 101 of set 6 offers correct score, half-full and two extra offers (events 1011 and 1012); the
// CS/HF dialogs pick their first line and the extras dialog the away box of its first offer (or takes
// that pick back) whenever they are opened.
class OneMatchPerCoupon : public TCouponFixture {
protected:
    void SetUp() override {
        TCouponFixture::SetUp();
        // Match 101 gets CS and HF buttons; 102 is a plain match.
        SetRecords(6, {{{"FIXTUREID", "101"}, {"EVENTID", "101"}, {"CS_EVID", "901"}, {"HF_EVID", "902"}},
                       {{"FIXTUREID", "102"}, {"EVENTID", "102"}}});
        Server->Reply("/scripts/csurl", "STATUS=0\r\nITEM_COUNT=1\r\nCOMPID_1=9001\r\nRES_1=Home1 2-1\r\n"
                                        "ODDS_1=8.00\r\n");
        Server->Reply("/scripts/hfurl", "STATUS=0\r\nITEM_COUNT=1\r\nCOMPID_1=9101\r\nRES_1=1/1\r\n"
                                        "ODDS_1=3.00\r\n");
        // Each extra offer is an event of fixture 101 whose three competitor ids are the event id
        // with 1, 2 or 3 appended: 10111, 10112 and 10113 for event 1011.
        const auto extra = [](const char* event, const char* code) {
            const QString id = event;
            return TRecordFields{{"EVENTID", id},       {"OTCODE", code},      {"OTNAME", code},
                                 {"FIXTUREID", "101"},  {"COMPID1", id + "1"}, {"COMPIDX", id + "2"},
                                 {"COMPID2", id + "3"}, {"OBJDESC31", "Yes"},  {"OBJDESC32", "No"}};
        };
        // The group-events reply lists the match itself first, then the two extras, with CATID=6
        // put in front.
        const QString extras = "CATID=6\r\n" + FixtureReply({{{"FIXTUREID", "101"}, {"EVENTID", "101"}},
                                                             extra("1011", "BTS"),
                                                             extra("1012", "OU")})
                                                   .Text();
        Server->Reply("/scripts/llgroupeventsurl", extras.toStdString());
        Recorder->OnModal("TF_CSHFDisplay", [](QDialog& d) {
            auto& cshf = static_cast<TF_CSHFDisplay&>(d);
            // The CS and HF dialogs pick the first home line and accept only if a pick resulted.
            QTest::mouseClick(cshf.HomeList->Row(0), Qt::LeftButton);
            return cshf.HasPick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        Recorder->OnModal("TF_FixtureSelectExtras", [](QDialog& d) {
            auto& extras = static_cast<TF_FixtureSelectExtras&>(d);
            extras.List->EnsureRowVisible(0);
            QTest::mouseClick(extras.List->ShownRow(0)->Box(OutcomeCodes::Away), Qt::LeftButton);
            // OK closes the dialog, and its own result is handed back as the modal's outcome.
            QTest::mouseClick(extras.btnOK, Qt::LeftButton);
            return extras.result();
        });
    }

    TFixtureRowView& Row0() {
        Form->FixtureList->EnsureRowVisible(0);
        return *Form->FixtureList->ShownRow(0);
    }

    // What the operator can still click on match 101's row.
    void ExpectRowClosedBut(bool extraOpen) {
        TFixtureRowView& row = Row0();
        EXPECT_FALSE(row.CsButton->isEnabled());
        EXPECT_FALSE(row.HfButton->isEnabled());
        for (const int tag : {OutcomeCodes::Home, OutcomeCodes::Draw, OutcomeCodes::Away})
            EXPECT_FALSE(Box(0, tag)->isEnabled()) << tag;
        EXPECT_EQ(row.ExtraButton->isEnabled(), extraOpen);
    }

    // Every way into match 101 from the coupon, then the slip must still hold one selection of it.
    void TryEveryMarketAndExpectOnePick() {
        // CS, HF and the home box are each tried in turn; whatever each does, only one selection
        // with EventGroupId 101 may remain.
        QTest::mouseClick(Row0().CsButton, Qt::LeftButton);
        QTest::mouseClick(Row0().HfButton, Qt::LeftButton);
        Click(0, OutcomeCodes::Home);
        int ofMatch = 0;
        for (int i = 0; i < Form->Slip.Count(); ++i)
            ofMatch += Form->Slip.Item(i).EventGroupId == 101;
        EXPECT_EQ(ofMatch, 1);
    }
};

TEST_F(OneMatchPerCoupon, AnExtraPickedThroughThePlusButtonClosesTheRowsOtherMarkets) {
    Open();
    ChooseSet(6);
    QTest::mouseClick(Row0().ExtraButton, Qt::LeftButton);
    ASSERT_EQ(Form->Slip.Count(), 1);
    // The dialog's first row is the extra event 1011, and its away box was picked.
    EXPECT_EQ(Form->Slip.Item(0).EventId, 1011);
    EXPECT_TRUE(Form->FixtureList->Row(0).HasSelection);
    // The row counts as one selection even though the pick is of an extra event.
    EXPECT_EQ(Form->FixtureList->SelectionCount, 1);
    ExpectRowClosedBut(true);
    TryEveryMarketAndExpectOnePick();
    EXPECT_EQ(Form->Slip.Item(0).EventId, 1011);
    // The other match is untouched.
    EXPECT_TRUE(Box(1, OutcomeCodes::Home)->isEnabled());
}

TEST_F(OneMatchPerCoupon, AnExtraPickKeepsTheRowClosedAcrossASwitchOfSets) {
    Open();
    ChooseSet(6);
    QTest::mouseClick(Row0().ExtraButton, Qt::LeftButton);
    ASSERT_EQ(Form->Slip.Count(), 1);
    ChooseSet(5);
    ChooseSet(6);
    EXPECT_TRUE(Form->FixtureList->Row(0).HasSelection);
    ExpectRowClosedBut(true);
    TryEveryMarketAndExpectOnePick();
    // The closed controls are disabled and take no clicks, so no refusal message was raised.
    EXPECT_TRUE(Recorder->Messages().isEmpty()) << Recorder->Messages().join('|').toStdString();

    // Taking the extra back in its dialog (the same box again) opens the row again.
    QTest::mouseClick(Row0().ExtraButton, Qt::LeftButton);
    // The dialog script clicks the same away box again, which takes the pick back.
    EXPECT_EQ(Form->Slip.Count(), 0);
    EXPECT_FALSE(Form->FixtureList->Row(0).HasSelection);
    EXPECT_TRUE(Box(0, OutcomeCodes::Home)->isEnabled());
    EXPECT_TRUE(Row0().CsButton->isEnabled());
}

TEST_F(OneMatchPerCoupon, TheExtrasRefuseASecondMarketOfAMatchOnTheCoupon) {
    Open();
    ChooseSet(6);
    Click(0, OutcomeCodes::Home);
    // The row's "+" is closed by its pick; the dialog itself holds the line as well.
    TF_FixtureSelectExtras extras(Form.get(), 101, Form->Slip);
    extras.show();
    extras.List->EnsureRowVisible(1);
    // Row 1 is the first extra offer; the home pick already held on match 101 makes the form
    // refuse it with T120.
    QTest::mouseClick(extras.List->ShownRow(1)->Box(OutcomeCodes::Home), Qt::LeftButton);
    EXPECT_EQ(Recorder->Messages(), QStringList{"T120"});
    EXPECT_FALSE(extras.List->ShownRow(1)->Box(OutcomeCodes::Home)->isChecked());
    ASSERT_EQ(Form->Slip.Count(), 1);
    EXPECT_EQ(Form->Slip.Item(0).EventId, 101);
}

TEST_F(Coupon, IdleTicksReturnToThePageAndClearTheCoupon) {
    struct TCase {
        QString Text;
        int TicksToReset; // 0: never
    };
    // Text 204 sets the idle limit: with 3, the sixth tick resets the coupon; with none, ten ticks
    // pass and nothing happens.
    for (const TCase& c : {TCase{"3", 6}, TCase{"none", 0}}) {
        StoreTexts({{204, c.Text}});
        Open();
        ChooseSet(6);
        Click(0, OutcomeCodes::Home);
        // Every tick before the resetting one leaves the pick in place.
        for (int tick = 1; tick < (c.TicksToReset ? c.TicksToReset : 10); ++tick)
            Form->Timer1Timer();
        EXPECT_EQ(Form->Slip.Count(), 1) << c.Text.toStdString();
        Form->Timer1Timer();
        EXPECT_EQ(Form->Slip.Count(), c.TicksToReset ? 0 : 1) << c.Text.toStdString();
        // A reset shows the web page again and hides the fixtures panel.
        EXPECT_EQ(Form->CppWebBrowser1->isVisible(), c.TicksToReset != 0);
        EXPECT_EQ(Form->panMatchFixtures->isVisible(), c.TicksToReset == 0);
        Form.reset();
    }
}

TEST_F(Coupon, ClosesItselfWhenTheSetsCannotBeLoaded) {
    // The sets request fails with status 500 and an empty body.
    Server->Reply("/scripts/leagueurl", "", 500);
    TExecRecorder exec;
    TF_SelectFixtures form;
    EndUnlessItClosesItself(form, form.Timer1, exec);
    // With no sets, the form shows T384 and ends its modal loop rejected.
    EXPECT_EQ(Dialogs::RunModal(form), QDialog::Rejected);
    EXPECT_EQ(exec.Messages(), QStringList{"T384"});
}

TEST_F(Coupon, RunsInItsOwnModalLoopUntilClosed) {
    TExecRecorder exec;
    TF_SelectFixtures form;
    // The form pumps messages while it loads; the operator acts once the sets are listed.
    std::function<void()> operate = [&] {
        // Requeues itself every 10 ms until the form has built its fixture list, because the first
        // run can come before loading ends.
        if (!form.FixtureList) {
            QTimer::singleShot(10, &form, operate);
            return;
        }
        ChooseSet(form, 6);
        form.CloseButton->Click();
    };
    QTimer::singleShot(0, &form, operate);
    // Closing by the button ends the loop rejected, with no message shown.
    EXPECT_EQ(Dialogs::RunModal(form), QDialog::Rejected);
    EXPECT_TRUE(exec.Messages().isEmpty()) << exec.Messages().join('|').toStdString();
}

} // namespace

namespace {

class CouponButtons : public TCouponFixture {};

TEST_F(CouponButtons, EventNumberButtonOpensTheEntryFormInARealModalLoop) {
    Server->Reply("/scripts/alphacodelisturl",
                  "STATUS=0\r\nITEM_COUNT=1\r\nOTCODE_1=DC\r\nOTDESC_1=Double\r\n");
    TF_SelectFixtures& form = Open();
    // With no backend, the event-number form runs in a real modal loop, so the check has to be
    // queued before the click that blocks.
    Dialogs::SetBackend(nullptr);
    QString title;
    // Runs inside that modal loop, reads the active modal's title and closes it through its own
    // button.
    QTimer::singleShot(0, &form, [&title] {
        auto* numbers = qobject_cast<TF_EventNumbers*>(QApplication::activeModalWidget());
        if (!numbers)
            return;
        title = numbers->windowTitle();
        numbers->CloseButton->Click();
    });
    form.NumberSelButton->Click();
    EXPECT_EQ(title, "T389");
    // Opening the entry form loads its codes from the alphacodelisturl reply.
    EXPECT_EQ(Server->LastRequest().Path, "/scripts/alphacodelisturl");
}

} // namespace
