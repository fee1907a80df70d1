/*
 * Opens the extras dialog for fixture 1 against a canned group-events reply and checks how picking
 * an offer changes the slip and the other rows. SetUp logs on, stores texts and answers with the
 * match result plus two further offers. Reply prepends CATID=5, so a test can swap in other
 * records before Open. Box scrolls a row into view before fetching its box, and Enabled flattens
 * each row's home and away enabled states into one list for a single comparison.
 */
#include "ExecRecorder.h"

#include "coupon/BaseFixtureEventList.h"
#include "coupon/FixSelectBox.h"
#include "coupon/FixtureSelectExtras.h"
#include "slip/BetSlip400.h"

#include "FixtureReply.h"
#include "GlobalsFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Fixture 1's match result (event 1) and two further offers, events 11 and 12.
std::vector<TRecordFields> Offers() {
    auto offer = [](int event, const char* code, const char* name) {
        const QString id = QString::number(event);
        // Object ids are the event id with 1, 2 or 3 appended, so event 12's away object is 123;
        // ACTIVEX 0 closes the draw.
        return TRecordFields{{"EVENTID", id},       {"OTCODE", code},      {"OTNAME", name},
                             {"FIXTUREID", "1"},    {"COMPID1", id + "1"}, {"COMPIDX", id + "2"},
                             {"COMPID2", id + "3"}, {"OBJDESC31", "Yes"},  {"OBJDESC32", "No"},
                             {"ACTIVEX", "0"}};
    };
    // The default first record gets no row, so rows 0 and 1 are events 11 and 12.
    return {{}, offer(11, "BTS", "Both score"), offer(12, "OU", "Over/under")};
}

class Extras : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        FakeLogon(31, 4400, 987654321);
        StoreTexts({{40, "T40"}, {85, "T85"}, {108, "T108"}, {406, "T406"}});
        Reply(Offers());
    }

    void Reply(const std::vector<TRecordFields>& records) {
        const QString text = "CATID=5\r\n" + FixtureReply(records).Text();
        Server->Reply("/scripts/llgroupeventsurl", text.toStdString());
    }

    std::unique_ptr<TF_FixtureSelectExtras> Open() {
        auto d = std::make_unique<TF_FixtureSelectExtras>(nullptr, 1, Slip);
        d->show();
        return d;
    }

    static TFixSelectBox* Box(TF_FixtureSelectExtras& d, int row, int tag) {
        d.List->EnsureRowVisible(row);
        return d.List->ShownRow(row)->Box(tag);
    }

    static QList<bool> Enabled(TF_FixtureSelectExtras& d) {
        QList<bool> enabled;
        for (int row = 0; row < d.List->RowCount(); ++row)
            enabled << Box(d, row, OutcomeCodes::Home)->isEnabled()
                    << Box(d, row, OutcomeCodes::Away)->isEnabled();
        return enabled;
    }

    TBetSlip400 Slip;
};

TEST_F(Extras, OnlyOneOfferOfAnEventCanBePickedAtATime) {
    auto d = Open();
    EXPECT_EQ(Server->LastRequest().Form("evid"), "1");
    EXPECT_EQ(Server->LastRequest().Form("oddstype"), "1");
    ASSERT_EQ(d->List->RowCount(), 2);
    EXPECT_TRUE(d->panTopHdr->text().startsWith("Premier Division, Home1 v Away1 2.50"));
    EXPECT_FALSE(d->btnOK->isEnabled());

    // Picking away on event 12 puts object 123 "No" on the slip and disables the other home and
    // away boxes.
    QTest::mouseClick(Box(*d, 1, OutcomeCodes::Away), Qt::LeftButton);
    EXPECT_EQ(Enabled(*d), (QList<bool>{false, false, false, true}));
    ASSERT_EQ(Slip.Count(), 1);
    EXPECT_EQ(Slip.Item(0).EventId, 12);
    EXPECT_EQ(Slip.Item(0).ObjectId, 123);
    EXPECT_EQ(Slip.Item(0).SelName, "No");
    EXPECT_TRUE(d->HasSelection);
    EXPECT_TRUE(d->btnOK->isEnabled());

    // Clicking the same box again takes the pick off and reopens all the boxes.
    QTest::mouseClick(Box(*d, 1, OutcomeCodes::Away), Qt::LeftButton);
    EXPECT_EQ(Enabled(*d), (QList<bool>{true, true, true, true}));
    EXPECT_EQ(Slip.Count(), 0);
    EXPECT_FALSE(d->HasSelection);
}

TEST_F(Extras, CancelTakesARestoredPickOff) {
    // A slip pick of event 11's home object 111 is restored as checked and locks the rest.
    auto held =
        std::make_unique<TBetEvent400>("Fix", "Set", "Both score", 0, "0001BTS", 1, 11, 1, 1, "", 111, "Yes",
                                       "Yes", OutcomeCodes::Home, TOdds::FromDecimal(1.8), 0.0);
    ASSERT_TRUE(Slip.Add(held));
    auto d = Open();
    EXPECT_TRUE(Box(*d, 0, OutcomeCodes::Home)->isChecked());
    EXPECT_EQ(Enabled(*d), (QList<bool>{true, false, false, false}));
    // Cancel rejects the dialog and removes the restored pick.
    d->BitBtn1->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(Slip.Count(), 0);
}

TEST_F(Extras, RepliesWithoutFurtherOffersOrSecondTextsShowWhatThereIs) {
    // With only the match result there are no further offers: text 406 and no rows.
    Reply({{}});
    auto d = Open();
    EXPECT_EQ(Recorder->Messages(), QStringList{"T406"});
    EXPECT_EQ(d->List->RowCount(), 0);

    std::vector<TRecordFields> offers = Offers();
    // With its first description blank and the draw open, event 11's row shows Home2, Away2 and
    // text 108 for the draw.
    offers[1]["OBJDESC31"] = "";
    offers[1]["ACTIVEX"] = "1";
    Reply(offers);
    auto plain = Open();
    plain->List->EnsureRowVisible(0);
    TFixtureRowView& row = *plain->List->ShownRow(0);
    EXPECT_EQ(row.HomeOddsLabel->text(), "Home2");
    EXPECT_EQ(row.DrawOddsLabel->text(), "T108");
    EXPECT_EQ(row.AwayOddsLabel->text(), "Away2");
}

TEST_F(Extras, APickIsConfirmedInTheModalLoop) {
    TExecRecorder exec;
    TF_FixtureSelectExtras d(nullptr, 1, Slip);
    // The zero-delay timer runs inside RunModal's loop, picks home on row 0 and confirms.
    QTimer::singleShot(0, &d, [&d] {
        QTest::mouseClick(Box(d, 0, OutcomeCodes::Home), Qt::LeftButton);
        d.btnOK->click();
    });
    EXPECT_EQ(Dialogs::RunModal(d), QDialog::Accepted);
    EXPECT_TRUE(d.HasSelection);
    EXPECT_EQ(Slip.Count(), 1);
}

} // namespace
