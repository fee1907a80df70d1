// Selling a bet from the coupon form against kalvo-server running in-process on a seeded database:
// picks in two sets, a correct score and an extra offer, a stake, Enter Bet.
#include "DialogRecorder.h"
#include "TerminalEndToEnd.h"
#include "TestHome.h"
#include "coupon/BasePanel.h"
#include "coupon/CSHFDisplay.h"
#include "coupon/FixSelectBox.h"
#include "coupon/FixtureEventList.h"
#include "coupon/FixtureSelectExtras.h"
#include "coupon/ScrollPanel.h"
#include "coupon/SelectFixtures.h"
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
#include "slip/BetSlip400.h"

#include "storage/Database.h"
#include "storage/DatabasePool.h"
#include "InProcessServer.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kalvo_server;

namespace {

// Drives the coupon form of a terminal that is logged on to the in-process server. Each test owns
// Form, and TearDown destroys it before the base fixture tears down.
class CouponEndToEnd : public TTerminalEndToEnd {
protected:
    // ASSERT_NO_FATAL_FAILURE returns from SetUp on a failed start or download, so the test body
    // does not run against a half-prepared terminal.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            StartLoggedOn("KalvoCouponE2E", {"PLACE=place", "STRDATA=strdata", "LEAGUEURL=leagues",
                                             "LLOFFERURL=offers", "SPURL=specials", "CSURL=cs", "HFURL=hf",
                                             "LLGROUPEVENTSURL=groupevents", "INTTELCODES=inttelcodes"}));
        TermSettings().WriteInt(TermSettings().DataKey(), "FixEntryHeight", 34);
        // The shop's own texts, so the form reads as the operator sees it.
        ASSERT_NO_FATAL_FAILURE(DownloadTexts());
        // Runs after DownloadTexts so that the downloaded value of text 204 is overwritten with
        // "0" and not the other way round.
        StoreTextsForTheTest();
    }

    // No idle reset while the test works through the form.
    static void StoreTextsForTheTest() { Texts().StoreText(TAppTextStrings::ItemName(204), "0"); }

    void TearDown() override {
        // Resetting the form first means it is gone before the terminal state it was built on is
        // torn down.
        Form.reset();
        TTerminalEndToEnd::TearDown();
    }

    // The match sets as listed, smallest first so that the large coupon is not the one opened.
    std::vector<TBasePanel*> MatchSets() const {
        // Only rows of MatchSetKind count. They are ordered by the number in cell 1, where text
        // that is not a number converts to 0 and sorts first.
        std::vector<TBasePanel*> sets;
        for (int i = 0; i < Form->SetList->RowCount(); ++i)
            if (Form->SetList->Row(i)->Kind == TF_SelectFixtures::MatchSetKind)
                sets.push_back(Form->SetList->Row(i));
        std::sort(sets.begin(), sets.end(), [](TBasePanel* a, TBasePanel* b) {
            return a->CellText(1).toInt() < b->CellText(1).toInt();
        });
        return sets;
    }

    // Scrolls the row into view before taking its view, so clicks land on a widget that is on
    // screen.
    TFixtureRowView& Shown(int row) {
        Form->FixtureList->EnsureRowVisible(row);
        return *Form->FixtureList->ShownRow(row);
    }

    // Opens the extras of rows in turn until one offers something to pick; the row picked, or -1.
    int PickAnExtra(int skip) {
        // One handler serves every extras dialog opened below. An empty list is rejected at once,
        // and picked records whether clicking the first row left a selection.
        bool picked = false;
        Recorder->OnModal("TF_FixtureSelectExtras", [&picked](QDialog& d) {
            auto& extras = static_cast<TF_FixtureSelectExtras&>(d);
            if (extras.List->RowCount() == 0)
                return int(QDialog::Rejected);
            extras.List->EnsureRowVisible(0);
            QTest::mouseClick(extras.List->ShownRow(0)->HomeBox, Qt::LeftButton);
            picked = extras.HasSelection;
            return int(picked ? QDialog::Accepted : QDialog::Rejected);
        });
        // Rows equal to skip, and rows whose extra button has Tag 0, are never opened. For
        // example, with skip 2, row 0 tagged 0 and row 1 offering nothing, row 3 is returned if
        // its first entry selects.
        for (int row = 0; row < Form->FixtureList->RowCount(); ++row) {
            if (row == skip || Form->FixtureList->CouponRow(row).ExtraButton.Tag == 0)
                continue;
            QTest::mouseClick(Shown(row).ExtraButton, Qt::LeftButton);
            if (picked)
                return row;
        }
        return -1;
    }

    std::unique_ptr<TF_SelectFixtures> Form;
};

TEST_F(CouponEndToEnd, ABetBuiltOnTheCouponIsStoredAsPicked) {
    Form = std::make_unique<TF_SelectFixtures>();
    Form->show();
    const std::vector<TBasePanel*> sets = MatchSets();
    ASSERT_GE(sets.size(), 2u);

    // First set, one with correct-score prices: a correct score, an extra offer and a plain pick.
    int csRow = -1;
    TBasePanel* first = nullptr;
    for (TBasePanel* set : sets) {
        QTest::mouseClick(set, Qt::LeftButton);
        for (int row = 0; row < Form->FixtureList->RowCount() && csRow < 0; ++row)
            if (Form->FixtureList->CouponRow(row).CsAvailable)
                csRow = row;
        if (csRow >= 0 && Form->FixtureList->RowCount() > 3) {
            first = set;
            break;
        }
        csRow = -1;
    }
    ASSERT_NE(first, nullptr) << "the seed has no set with correct-score prices";
    // The second set is the smallest set that is not the first.
    TBasePanel* second = sets[0] == first ? sets[1] : sets[0];
    // Clicks the first row of the home, draw and away lists in turn until one gives a pick, and
    // accepts only if one did.
    Recorder->OnModal("TF_CSHFDisplay", [](QDialog& d) {
        auto& cs = static_cast<TF_CSHFDisplay&>(d);
        for (TScrollPanel* list : {cs.HomeList.data(), cs.DrawList.data(), cs.AwayList.data()})
            if (list && list->RowCount() > 0 && !cs.HasPick())
                QTest::mouseClick(list->Row(0), Qt::LeftButton);
        return int(cs.HasPick() ? QDialog::Accepted : QDialog::Rejected);
    });
    QTest::mouseClick(Shown(csRow).CsButton, Qt::LeftButton);
    ASSERT_EQ(Form->Slip.Count(), 1);
    const int extraRow = PickAnExtra(csRow);
    ASSERT_GE(extraRow, 0);
    ASSERT_EQ(Form->Slip.Count(), 2);
    // Steps past the rows already used. With csRow 0 and extraRow 1, the plain pick lands on row
    // 2.
    int plainRow = 0;
    while (plainRow == csRow || plainRow == extraRow)
        ++plainRow;
    QTest::mouseClick(Shown(plainRow).HomeBox, Qt::LeftButton);

    // Second set: an away win.
    QTest::mouseClick(second, Qt::LeftButton);
    QTest::mouseClick(Shown(0).AwayBox, Qt::LeftButton);
    // Four picks: the correct score, the extra, the plain home pick and the away win.
    ASSERT_EQ(Form->Slip.Count(), 4) << Recorder->Log().join("|").toStdString();

    // A stake of 5 is expected to be stored as 500 cents.
    QTest::keyClicks(Form->edTotalStake, "5");
    ASSERT_TRUE(Form->EnterBetButton->isEnabled()) << Form->panTotalSelection->text().toStdString();
    std::string expected;
    // Built before Enter Bet because the slip is emptied afterwards. Odds are scaled to hundredths
    // to compare with the SQL below, so odds of 2.35 give 235.
    for (int i = 0; i < Form->Slip.Count(); ++i) {
        const TBetEvent400& s = Form->Slip.Item(i);
        expected += QStringLiteral("%1,%2,%3,%4;")
                        .arg(s.EventId)
                        .arg(s.ObjectId)
                        .arg(s.BetType)
                        .arg(qRound(s.Odds.GetValue() * 100))
                        .toStdString();
    }
    // A screenshot is saved only when KALVO_SHOT_DIR is set.
    if (const QByteArray dir = qgetenv("KALVO_SHOT_DIR"); !dir.isEmpty())
        Form->grab().save(QString::fromLocal8Bit(dir) + "/coupon.png");

    // Done before the click, so exactly one PDF is then expected from the bet itself.
    TakePrintedReceipts();
    Form->EnterBetButton->Click();
    EXPECT_EQ(Pdfs(), QStringList{"print-0001.pdf"});
    // Rows joins each result row with a trailing ";", so one bet reads "1;".
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM bets"), "1;") << Recorder->Log().join("|").toStdString();
    EXPECT_EQ(Rows("SELECT stake_cents FROM bets"), "500;");
    EXPECT_EQ(Rows("SELECT event_id || ',' || outcome_id || ',' || bet_type || ',' || CAST(ROUND(odds * 100) "
                   "AS INTEGER) "
                   "FROM bet_selections ORDER BY position"),
              expected);
    // A stored bet leaves both the slip and the coupon text empty.
    EXPECT_EQ(Form->Slip.Count(), 0);
    EXPECT_TRUE(Form->memCoupon->toPlainText().isEmpty());
}

} // namespace
