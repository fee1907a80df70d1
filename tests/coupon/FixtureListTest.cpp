/*
 * Builds fixture lists over canned replies and checks what each row widget shows: captions,
 * enabled and checked boxes, backgrounds, button states and exact pixel geometry. The fixture
 * loads a reply into an event list and builds the coupon list on a fixed-width host. Its handlers
 * record each mouse event as text, and it adds the match events against a bet slip that tests may
 * pre-fill with Pick. Rows are reached through Shown, which scrolls a row into view first, because
 * the list keeps widgets only for visible rows and re-binds them as it scrolls. The plain
 * TBaseFixtureEventList is checked separately for its layout with odds labels.
 */
#include "coupon/BaseFixtureSelectionHeader.h"
#include "coupon/EventDataListClass.h"
#include "coupon/FixSelectBox.h"
#include "coupon/FixtureEventList.h"
#include "slip/BetSlip400.h"

#include "FixtureReply.h"
#include "GlobalsFixture.h"
#include "LocaleScope.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

constexpr int RowHeight = 30;
constexpr int ScrollBarWidth = 20;
// A host this wide gives rows exactly 1000 pixels wide.
constexpr int HostWidth = 1000 + ScrollBarWidth + 6;

QColor Background(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}

class FixtureList : public TGlobalsFixture {
protected:
    void SetUp() override {
        TGlobalsFixture::SetUp();
        // The headers are worded in the counter's language, here German.
        StoreTexts({{256, "Single"},
                    {257, "Min "},
                    {64, "Heim"},
                    {63, "Remis"},
                    {6, "Gast"},
                    {71, "Anstoß"},
                    {453, "Spiel/Wettart"},
                    {454, "Extra"}});
        // Ten rows tall, so a long list needs scrolling.
        Host.resize(HostWidth, 10 * RowHeight);
        Host.show();
    }

    // The coupon list over a reply whose records take these overrides; handlers log "down/click/up row tag".
    TFixtureEventList& Coupon(const std::vector<TRecordFields>& records) {
        // Each call reloads the events and replaces the list, so a loop can build a fresh coupon
        // for each case.
        Events.Clear();
        Events.LoadFromReply(FixtureReply(records), 5, OddsNotation::Decimal);
        // Handlers go in the order down, up, click, cshf, extra, and each logs its own name with
        // the row and tag.
        auto log = [this](const char* what) {
            return [this, what](int row, int tag) {
                Log.push_back(QString("%1 %2 %3").arg(what).arg(row).arg(tag));
            };
        };
        List = std::make_unique<TFixtureEventList>(nullptr, &Host, RowHeight, ScrollBarWidth, log("down"),
                                                   log("up"), log("click"), log("cshf"), log("extra"));
        List->AddMatchEvents(Events, Slip);
        return *List;
    }

    TFixtureRowView& Shown(int row) {
        // The widget is fetched only after the row is scrolled in, because rows out of view have
        // none.
        List->EnsureRowVisible(row);
        TFixtureRowView* view = List->ShownRow(row);
        EXPECT_NE(view, nullptr) << row;
        return *view;
    }

    // Adds a slip selection for eventId before Coupon builds the rows, so the rows start from the
    // slip's pick.
    void Pick(int eventId, int outcomeCode, int betType) {
        auto selection =
            std::make_unique<TBetEvent400>("Set", "Fix", "Match", 0, "0001", eventId, eventId, betType, 1, "",
                                           11, "Home", "Home", outcomeCode, TOdds::FromDecimal(2.0), 0.0);
        ASSERT_TRUE(Slip.Add(selection));
    }

    QWidget Host;
    TEventDataListClass Events;
    TBetSlip400 Slip;
    std::unique_ptr<TFixtureEventList> List;
    QStringList Log;
};

} // namespace

TEST_F(FixtureList, ShowsAnEventInItsRow) {
    TLocaleScope locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The second record's day fraction .875 gives the 21:00 kickoff, and MIN_ACC 1 is shown as
    // Single.
    Coupon({{{"MIN_ACC", "1"}}, {{"MIN_ACC", "3"}, {"KICKOFFVAL", "45729.875"}}});
    TFixtureRowView& row = Shown(1);
    EXPECT_EQ(row.CodeLabel->text(), "0002");
    EXPECT_EQ(row.NameLabel->text(), " Home2 v Away2");
    EXPECT_EQ(row.MinAccLabel->text(), "Min 3");
    EXPECT_EQ(Shown(0).MinAccLabel->text(), "Single");
    EXPECT_EQ(row.KickoffLabel->text(), "21:00");
    // The row tag is the row index.
    EXPECT_EQ(row.property("Tag").toInt(), 1);
    const struct {
        int tag;
        const char* caption;
        int objectId;
    } boxes[] = {{4, "2.50", 21}, {2, "3.20", 22}, {1, "2.75", 23}};
    for (const auto& b : boxes) {
        TFixSelectBox* box = row.Box(b.tag);
        EXPECT_EQ(box->text(), b.caption);
        EXPECT_EQ(box->ObjectId, b.objectId);
        EXPECT_EQ(box->OutcomeTag, b.tag);
        EXPECT_EQ(box->Tag(), b.tag);
        EXPECT_TRUE(box->isEnabled() && box->isVisible() && !box->isChecked());
        EXPECT_FALSE(row.OddsLabel(b.tag)->isVisible()) << "coupon rows show no odds labels";
    }
}

TEST_F(FixtureList, OnlyPlainMatchOffersGetRows) {
    // The DC record stays in the events but gets no row, so row 1 holds event 3.
    Coupon({{}, {{"OTCODE", "DC"}}, {}});
    EXPECT_EQ(Events.Count(), 3);
    ASSERT_EQ(List->RowCount(), 2);
    EXPECT_EQ(List->Row(1).EventData.EventId, 3);
}

TEST_F(FixtureList, ButtonsFollowTheEvent) {
    const struct {
        TRecordFields fields;
        bool cs, hf;
        int extraTag;
    } cases[] = {{{{"CS_EVID", "0"}, {"HF_EVID", "7"}}, false, true, 1},
                 {{{"CS_EVID", "6"}, {"HF_EVID", "0"}}, true, false, 1},
                 {{{"FIXTUREID", "40"}, {"EVENTID", "41"}}, false, false, 0}};
    for (const auto& c : cases) {
        Coupon({c.fields});
        TFixtureRowView& row = Shown(0);
        EXPECT_EQ(row.CsButton->isEnabled(), c.cs);
        EXPECT_EQ(row.HfButton->isEnabled(), c.hf);
        EXPECT_TRUE(row.ExtraButton->isVisible());
        EXPECT_EQ(row.ExtraButton->property("Tag").toInt(), c.extraTag);
    }
    // The extra click uses the last case's row; the cs and hf clicks both go through the cshf
    // handler, tagged 3 and 5.
    QTest::mouseClick(Shown(0).ExtraButton, Qt::LeftButton);
    Coupon({{{"CS_EVID", "6"}, {"HF_EVID", "7"}}});
    QTest::mouseClick(Shown(0).CsButton, Qt::LeftButton);
    QTest::mouseClick(Shown(0).HfButton, Qt::LeftButton);
    EXPECT_EQ(Log, QStringList({"extra 0 0", "cshf 0 3", "cshf 0 5"}));
}

TEST_F(FixtureList, AnInactiveDrawIsHidden) {
    Coupon({{{"ACTIVEX", "0"}}});
    EXPECT_FALSE(Shown(0).DrawBox->isVisible());
    EXPECT_FALSE(List->Row(0).DrawBox.Enabled);

    // The base list takes three handlers and shows odds labels beside its boxes; ACTIVEX decides
    // whether the draw label and box are shown at all.
    TBaseFixtureEventList extras(nullptr, &Host, RowHeight, ScrollBarWidth, {}, {}, {});
    for (int active : {0, 1}) {
        extras.ClearRows();
        Events.Clear();
        Events.LoadFromReply(FixtureReply({{{"ACTIVEX", QString::number(active)}}}), 5, 1);
        extras.AddEvent(Events.Item(0), Slip);
        extras.EnsureRowVisible(0);
        TFixtureRowView& row = *extras.ShownRow(0);
        EXPECT_EQ(row.NameLabel->text(), " Match");
        EXPECT_EQ(row.HomeOddsLabel->text(), "1");
        EXPECT_TRUE(row.HomeOddsLabel->isVisible());
        EXPECT_TRUE(row.AwayOddsLabel->isVisible());
        EXPECT_EQ(row.DrawOddsLabel->isVisible(), active == 1);
        EXPECT_EQ(row.DrawBox->isVisible(), active == 1);
    }
}

TEST_F(FixtureList, RowsRestoreTheSlipsPick) {
    // Bet type 1 leaves only the picked box enabled and checked; types 3 and 5 lock the row in
    // silver with nothing checked; type 2 disables every box without silver. Cs, Hf and Extra are
    // off in each case, while the unpicked row 0 keeps Extra on.
    const struct {
        int outcome, betType;
        bool home, draw, away; // enabled
        int checkedTag;
        bool cshf, extra, silver;
    } cases[] = {
        {4, 1, true, false, false, 4, false, false, false},
        {2, 1, false, true, false, 2, false, false, false},
        {1, 1, false, false, true, 1, false, false, false},
        {0, 3, false, false, false, 0, false, false, true},
        {0, 5, false, false, false, 0, false, false, true},
        {0, 2, false, false, false, 0, false, false, false},
    };
    for (const auto& c : cases) {
        Slip.Clear();
        Pick(2, c.outcome, c.betType);
        Coupon({{{"CS_EVID", "6"}, {"HF_EVID", "7"}}, {{"CS_EVID", "6"}, {"HF_EVID", "7"}}});
        const QString where = QString("outcome %1 bet type %2").arg(c.outcome).arg(c.betType);
        TFixtureRowView& row = Shown(1);
        EXPECT_TRUE(List->Row(1).HasSelection) << where.toStdString();
        EXPECT_EQ(row.HomeBox->isEnabled(), c.home) << where.toStdString();
        EXPECT_EQ(row.DrawBox->isEnabled(), c.draw) << where.toStdString();
        EXPECT_EQ(row.AwayBox->isEnabled(), c.away) << where.toStdString();
        for (int tag : {4, 2, 1}) {
            EXPECT_EQ(row.Box(tag)->isChecked(), tag == c.checkedTag) << where.toStdString();
            EXPECT_EQ(Background(row.Box(tag)), c.silver ? FixtureColours::Silver : QColor(Qt::white));
        }
        EXPECT_EQ(row.CsButton->isEnabled(), c.cshf) << where.toStdString();
        EXPECT_EQ(row.HfButton->isEnabled(), c.cshf) << where.toStdString();
        EXPECT_EQ(row.ExtraButton->isEnabled(), c.extra) << where.toStdString();
        EXPECT_FALSE(List->Row(0).HasSelection);
        EXPECT_TRUE(Shown(0).ExtraButton->isEnabled());
    }
}

TEST_F(FixtureList, ResetOpensEveryRow) {
    Pick(1, 4, 1);
    Pick(2, 0, 3);
    Coupon({{{"CS_EVID", "6"}}, {}, {}});
    // SelectionCount is set by hand so the reset has something to zero.
    List->SelectionCount = 2;
    List->ResetSelections();
    EXPECT_EQ(List->SelectionCount, 0);
    for (int i = 0; i < 2; ++i) {
        TFixtureRowView& row = Shown(i);
        EXPECT_FALSE(List->Row(i).HasSelection);
        for (int tag : {4, 2, 1}) {
            EXPECT_TRUE(row.Box(tag)->isEnabled() && !row.Box(tag)->isChecked());
            EXPECT_EQ(Background(row.Box(tag)), QColor(Qt::white));
        }
        EXPECT_TRUE(row.ExtraButton->isEnabled());
        // Only row 0's record carries a CS event id.
        EXPECT_EQ(row.CsButton->isEnabled(), i == 0);
    }
    // LockRow disables a row's boxes and Extra and paints the boxes silver.
    List->LockRow(2);
    EXPECT_FALSE(Shown(2).HomeBox->isEnabled());
    EXPECT_FALSE(Shown(2).ExtraButton->isEnabled());
    EXPECT_EQ(Background(Shown(2).AwayBox), FixtureColours::Silver);
    // After ClearRows no row or row widget remains.
    List->ClearRows();
    EXPECT_EQ(List->RowCount(), 0);
    EXPECT_EQ(List->ShownRow(0), nullptr);
}

TEST_F(FixtureList, RowsAndHeaderFollowTheLayout) {
    Coupon({{}, {}});
    EXPECT_EQ(List->RowWidth(), 1000);
    EXPECT_EQ(List->ScrollBox()->geometry(), QRect(1, 1, HostWidth, Host.height() - 1));
    EXPECT_EQ(List->Header()->geometry(), QRect(0, 0, 1000, RowHeight));
    EXPECT_EQ(Background(List->Header()), FixtureColours::Silver);
    // Rows start below the header at RowHeight + 2; row 0 is money green and row 1 white.
    EXPECT_EQ(Shown(0).geometry(), QRect(0, RowHeight + 2, 1000, RowHeight));
    EXPECT_EQ(Shown(1).geometry(), QRect(0, 2 * RowHeight + 2, 1000, RowHeight));
    EXPECT_EQ(Background(&Shown(0)), FixtureColours::MoneyGreen);
    EXPECT_EQ(Background(&Shown(1)), QColor(Qt::white));

    const TFixtureRowView& row = Shown(0);
    // Controls run left to right with 2-pixel gaps, e.g. code at 2 + 60 + 2 = 64 for Extra; Cs and
    // Hf are 1 pixel apart and the kickoff fills the rest, 849 + 151 = 1000. Boxes sit at y 0 and
    // the other controls at y 1.
    const std::pair<QWidget*, QRect> controls[] = {
        {row.CodeLabel, {2, 1, 60, 28}},     {row.ExtraButton, {64, 1, 40, 28}},
        {row.NameLabel, {106, 1, 380, 28}},  {row.HomeBox, {488, 0, 80, 28}},
        {row.DrawBox, {570, 0, 80, 28}},     {row.AwayBox, {652, 0, 80, 28}},
        {row.MinAccLabel, {734, 1, 30, 28}}, {row.CsButton, {766, 1, 40, 28}},
        {row.HfButton, {807, 1, 40, 28}},    {row.KickoffLabel, {849, 1, 151, 28}}};
    for (const auto& [widget, rect] : controls)
        EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();
    // The narrow min-acc column shrinks its text to fit rather than cutting it.
    EXPECT_LE(QFontMetrics(row.MinAccLabel->font()).horizontalAdvance(row.MinAccLabel->text()),
              row.MinAccLabel->width() - 2)
        << row.MinAccLabel->text().toStdString();

    // Header labels line up with the row columns; CSHF spans both buttons from 766 to 847, 81
    // wide.
    const std::pair<const char*, QRect> header[] = {
        {" Code", {2, 0, 60, 30}},   {"Extra", {64, 0, 40, 30}},   {" Spiel/Wettart", {106, 0, 380, 30}},
        {" Heim", {488, 0, 80, 30}}, {" Remis", {570, 0, 80, 30}}, {" Gast", {652, 0, 80, 30}},
        {"M", {734, 0, 30, 30}},     {"CSHF", {766, 0, 81, 30}},   {"Anstoß", {849, 0, 151, 30}}};
    ASSERT_EQ(List->Header()->LabelCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(List->Header()->Label(i)->text(), header[i].first);
        EXPECT_EQ(List->Header()->Label(i)->geometry(), header[i].second) << header[i].first;
    }
}

TEST_F(FixtureList, ExtrasRowsFollowTheirLayout) {
    TBaseFixtureEventList extras(nullptr, &Host, RowHeight, ScrollBarWidth, {}, {}, {});
    Events.LoadFromReply(FixtureReply({{}}), 5, 1);
    extras.AddEvent(Events.Item(0), Slip);
    extras.EnsureRowVisible(0);
    const TFixtureRowView& row = *extras.ShownRow(0);
    // The base list has no Cs button.
    EXPECT_EQ(row.CsButton, nullptr);
    // Each odds label comes before its box: the home odds label ends at 386 + 180 + 2 = 568, where
    // the home box starts.
    const std::pair<QWidget*, QRect> controls[] = {
        {row.CodeLabel, {2, 1, 60, 28}},        {row.NameLabel, {64, 1, 320, 28}},
        {row.HomeOddsLabel, {386, 1, 180, 28}}, {row.HomeBox, {568, 0, 50, 28}},
        {row.DrawOddsLabel, {620, 1, 50, 28}},  {row.DrawBox, {672, 0, 50, 28}},
        {row.AwayOddsLabel, {724, 1, 180, 28}}, {row.AwayBox, {906, 0, 50, 28}},
        {row.MinAccLabel, {958, 1, 30, 28}}};
    for (const auto& [widget, rect] : controls)
        EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();
    const QStringList captions = {" Code", " Spiel/Wettart", " Heim", " Remis", " Gast", "M"};
    // Header widths cover a label plus its box: 180 + 2 + 50 = 232 for home and away, 50 + 2 + 50
    // = 102 for the draw.
    const int widths[] = {60, 320, 232, 102, 232, 30};
    ASSERT_EQ(extras.Header()->LabelCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(extras.Header()->Label(i)->text(), captions[i]);
        EXPECT_EQ(extras.Header()->Label(i)->width(), widths[i]) << i;
    }
}

TEST_F(FixtureList, ALargeSetBuildsWidgetsOnlyForTheRowsInView) {
    // With 2000 default records, only rows in view get widgets, so fewer than 20 exist and row
    // 1999 has none.
    Coupon(std::vector<TRecordFields>(2000));
    ASSERT_EQ(List->RowCount(), 2000);
    EXPECT_LT(List->ShownRowWidgets(), 20);
    EXPECT_EQ(List->ShownRow(1999), nullptr);
    EXPECT_EQ(List->ScrollBox()->verticalScrollBar()->width(), ScrollBarWidth);

    // Clicking away on row 0 logs down, click and up with tag 1.
    QTest::mouseClick(Shown(0).AwayBox, Qt::LeftButton);
    // Scrolling to the last row re-binds widgets, and the one now showing row 1999 must not keep
    // row 0's check.
    TFixtureRowView& last = Shown(1999);
    EXPECT_EQ(last.geometry().top(), List->RowTop(1999));
    EXPECT_EQ(last.CodeLabel->text(), "2000");
    EXPECT_FALSE(last.AwayBox->isChecked()) << "a re-bound widget shows its new row";
    QTest::mouseClick(last.HomeBox, Qt::LeftButton);
    EXPECT_EQ(Log,
              QStringList({"down 0 1", "click 0 1", "up 0 1", "down 1999 4", "click 1999 4", "up 1999 4"}));
    // The pick lives in the row data, not the widget, so row 0 shows checked again once back in
    // view.
    EXPECT_TRUE(List->Row(1999).HomeBox.Checked);
    EXPECT_TRUE(Shown(0).AwayBox->isChecked()) << "the pick survives scrolling away and back";
    EXPECT_LT(List->ShownRowWidgets(), 20);
}

TEST_F(FixtureList, TheOwnerCanUndoAClickOnRelease) {
    Coupon({{}});
    // As the up handler, this flips the row's stored check back, so the click ends unchecked in
    // both the widget and the row data.
    auto undo = [this](int row, int tag) {
        List->Row(row).Box(tag).Checked = !List->Row(row).Box(tag).Checked;
    };
    // The list is rebuilt so the undo handler can reach it; down, click, cshf and extra are null.
    List = std::make_unique<TFixtureEventList>(nullptr, &Host, RowHeight, ScrollBarWidth, nullptr, undo,
                                               nullptr, nullptr, nullptr);
    List->AddMatchEvents(Events, Slip);
    QTest::mouseClick(Shown(0).HomeBox, Qt::LeftButton);
    EXPECT_FALSE(Shown(0).HomeBox->isChecked());
    EXPECT_FALSE(List->Row(0).HomeBox.Checked);
}
