/*
 * A dialog listing one fixture's further offers. On first show it posts the fixture id and odds
 * notation to the group-events address, turns each reply item into an event, puts the match offer
 * in the header, gives every other offer a row and locks the rows around any pick the slip already
 * holds. Box presses and releases feed the click guard; an allowed click adds the pick to the slip
 * or takes it out and locks or unlocks the other boxes. Cancel removes the dialog's pick.
 */
#include "coupon/FixtureSelectExtras.h"

#include "coupon/BaseFixtureEventList.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"
#include "settings/ShopTime.h"
#include "slip/BetSlip400.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString T(int n) {
    return Texts().Text(n);
}

// "An event of the same group is already on the coupon".
constexpr int MatchOnCouponText = 120;

// Further offers name their price texts with the notation first (ODDSUK1), unlike the match list.
TOdds ReadPrice(const TBaseStringList& reply, int n, QChar code, int notation) {
    // Reads item n's price for the outcome code: the value from "ODDS1" for code 1, plus, for UK
    // or US notation, the server's own text from "ODDSUK1" or "ODDSUS1"; other notations build the
    // price from the value alone.
    TOdds odds(notation);
    const double value = reply.FloatValue(QStringLiteral("ODDS") + code, n);
    if (notation == OddsNotation::Uk)
        odds.SetValueAndText(value, reply.Value(QStringLiteral("ODDSUK") + code, n));
    else if (notation == OddsNotation::Us)
        odds.SetValueAndText(value, reply.Value(QStringLiteral("ODDSUS") + code, n));
    else
        odds.SetDecimal(value);
    return odds;
}

void ReadOutcome(TEventDataObjectClass& outcome, const TBaseStringList& reply, int n, QChar code,
                 int notation) {
    // Each key carries the outcome code as suffix, so outcome X of item n reads "COMPIDX",
    // "OBJDESC2X" and "OBJDESC3X".
    outcome.ObjectId = reply.IntValue(QStringLiteral("COMPID") + code, n);
    outcome.SelName = reply.Value(QStringLiteral("OBJDESC2") + code, n);
    outcome.SelText = reply.Value(QStringLiteral("OBJDESC3") + code, n);
    outcome.Odds = ReadPrice(reply, n, code, notation);
}

TEventDataClass ReadOffer(const TBaseStringList& reply, int n, int setNumber, const QString& ligaName,
                          int notation, const TShopTime& clock) {
    TEventDataClass e;
    e.FixName = reply.Value(QStringLiteral("FIXNAME"), n);
    e.OfferCode = reply.Value(QStringLiteral("OTCODE"), n);
    e.OfferName = e.OfferShortName = reply.Value(QStringLiteral("OTNAME"), n);
    e.MinAcc = reply.IntValue(QStringLiteral("MIN_ACC"), n);
    e.EventCode = reply.Value(QStringLiteral("EVENTCODE"), n);
    e.FixtureId = reply.IntValue(QStringLiteral("FIXTUREID"), n);
    e.EventId = reply.IntValue(QStringLiteral("EVENTID"), n);
    e.LigaName = ligaName;
    e.LeagueNum = setNumber;
    e.SetKickoff(reply.FloatValue(QStringLiteral("KICKOFFVAL"), n) + TEventDataClass::KickoffOffset, clock);
    e.KickoffDisplay = e.KickoffText;
    ReadOutcome(e.Outcome1, reply, n, QLatin1Char('1'), notation);
    ReadOutcome(e.OutcomeX, reply, n, QLatin1Char('X'), notation);
    ReadOutcome(e.Outcome2, reply, n, QLatin1Char('2'), notation);
    // Without a selection text for the home outcome, home and away fall back to their names and
    // the draw takes text 108.
    if (e.Outcome1.SelText.isEmpty()) {
        e.Outcome1.SelText = e.Outcome1.SelName;
        e.Outcome2.SelText = e.Outcome2.SelName;
        e.OutcomeX.SelText = T(108);
    }
    // Home and away are always offered; the draw only when ACTIVEX is non-zero.
    e.Outcome1.Active = e.Outcome2.Active = true;
    e.OutcomeX.Active = reply.IntValue(QStringLiteral("ACTIVEX"), n) != 0;
    return e;
}

const TEventDataObjectClass& OutcomeOf(const TEventDataClass& e, int outcomeTag) {
    // Home maps to outcome 1, draw to X, and any other code to outcome 2.
    if (outcomeTag == OutcomeCodes::Home)
        return e.Outcome1;
    return outcomeTag == OutcomeCodes::Draw ? e.OutcomeX : e.Outcome2;
}

} // namespace

TF_FixtureSelectExtras::TF_FixtureSelectExtras(QWidget* owner, int fixtureId, TBetSlip400& slip)
    : QDialog(owner), FixtureId(fixtureId), Slip(slip) {
    setObjectName(QStringLiteral("F_FixtureSelectExtras"));
    setWindowTitle(T(462));
    resize(927, 591);
    panTopHdr = new QLabel(this);
    panTopHdr->setObjectName(QStringLiteral("panTopHdr"));
    panTopHdr->setMinimumHeight(32);
    panTopHdr->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    panScrollPanel = new QWidget(this);
    panScrollPanel->setObjectName(QStringLiteral("panScrollPanel"));
    BitBtn1 = new QPushButton(T(3), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    btnOK = new QPushButton(T(73), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK stays off until an allowed box click.
    btnOK->setEnabled(false);
    for (QPushButton* b : {BitBtn1, btnOK}) {
        b->setMinimumSize(150, 48);
        b->setAutoDefault(false);
    }
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes through the reject override, which takes the dialog's pick off the slip.
    connect(BitBtn1, &QPushButton::clicked, this, &TF_FixtureSelectExtras::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panTopHdr);
    layout->addWidget(panScrollPanel, 1);
    layout->addLayout(buttons);
}

TF_FixtureSelectExtras::~TF_FixtureSelectExtras() {
    // The guarded pointer reads null once the list is gone, and deleting null does nothing.
    delete List.data();
}

void TF_FixtureSelectExtras::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Offers are loaded on the first show only; later shows keep the list as built.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TF_FixtureSelectExtras::FormShow() {
    SelectedEventId = 0;
    // Activating the layout first gives panScrollPanel its size before the list is built on it.
    layout()->activate();
    List = new TBaseFixtureEventList(
        this, panScrollPanel, TermSettings().FixEntryHeight(), TermSettings().ScrollBarWidth(),
        [this](int row, int tag) { BoxMouseDown(row, tag); },
        [this](int row, int tag) { BoxMouseUp(row, tag); }, [this](int row, int tag) { BoxClick(row, tag); });
    OddsNotation = TermSettings().OddsType();
    const QStringList pairs = {QStringLiteral("evid=%1").arg(FixtureId),
                               QStringLiteral("oddstype=%1").arg(OddsNotation)};
    // On a failed post or a non-OK status the dialog stays open with no rows and OK disabled.
    if (!Connection().PostForm(UrlList().URL(QStringLiteral("LLGROUPEVENTSURL")), pairs) ||
        Connection().StatusCode() != THttpConnectStatus::StatusOk)
        return;
    ReadReply();
    ShowOffers();
}

void TF_FixtureSelectExtras::ReadReply() {
    const TBaseStringList& reply = Connection().ReplyList();
    const int setNumber = reply.IntValue(QStringLiteral("CATID"));
    const QString ligaName = reply.Value(QStringLiteral("LigaName")).trimmed();
    List->FixtureSetName = ligaName;
    const int count = reply.IntValue(QStringLiteral("ITEM_COUNT"));
    const TShopTime clock = TShopTime::Current();
    // Reply items are numbered 1 to ITEM_COUNT and all share the set number, league name and one
    // clock reading.
    for (int n = 1; n <= count; ++n)
        Events.Add(ReadOffer(reply, n, setNumber, ligaName, OddsNotation, clock));
    // A reply of one item or none still opens the dialog, after text 406.
    if (count <= 1)
        Dialogs::ShowMessage(T(406));
}

void TF_FixtureSelectExtras::ShowOffers() {
    int pickedCode = 0;
    for (int i = 0; i < Events.Count(); ++i) {
        const TEventDataClass& e = Events.Item(i);
        // The match offer only fills the header with league, fixture and its three prices; it gets
        // no row.
        if (e.IsMatchOffer()) {
            panTopHdr->setText(QStringLiteral("%1, %2 %3, %4, %5")
                                   .arg(e.LigaName, e.FixName, e.Outcome1.Odds.GetText(),
                                        e.OutcomeX.Odds.GetText(), e.Outcome2.Odds.GetText()));
            continue;
        }
        List->AddEvent(e, Slip);
        // If the slip holds more than one of these offers, the last one found is the one locked.
        if (const TBetEvent400* held = Slip.FindByEventId(e.EventId)) {
            HasSelection = true;
            SelectedEventId = e.EventId;
            pickedCode = held->OutcomeCode;
        }
    }
    if (HasSelection)
        Lock(SelectedEventId, pickedCode);
}

// Disables every box except the picked outcome's box on the picked event's row, which keeps its
// state: with event 42 and the draw picked, only row 42's draw box is untouched. Nothing is
// enabled here.
void TF_FixtureSelectExtras::Lock(int eventId, int outcomeTag) {
    // Each lock adds one and each Unlock takes one off, never going below 0.
    ++List->SelectionCount;
    for (int i = 0; i < List->RowCount(); ++i) {
        TBaseFixtureEvent& row = List->Row(i);
        const bool picked = row.EventData.EventId == eventId;
        for (TRowBoxState* box : {&row.HomeBox, &row.DrawBox, &row.AwayBox})
            if (!picked || box->Tag != outcomeTag)
                box->Enabled = false;
    }
    RefreshRows();
}

// Re-enables each visible box, so a hidden draw box stays disabled.
void TF_FixtureSelectExtras::Unlock() {
    List->SelectionCount = std::max(0, List->SelectionCount - 1);
    for (int i = 0; i < List->RowCount(); ++i) {
        TBaseFixtureEvent& row = List->Row(i);
        for (TRowBoxState* box : {&row.HomeBox, &row.DrawBox, &row.AwayBox})
            box->Enabled = box->Visible;
    }
    RefreshRows();
}

void TF_FixtureSelectExtras::RefreshRows() {
    for (int i = 0; i < List->RowCount(); ++i)
        List->RefreshRow(i);
}

void TF_FixtureSelectExtras::BoxMouseDown(int row, int outcomeTag) {
    // The guard gets the box's state and the slip's size at the press and the box's state at the
    // release; BoxClick acts only when it then allows the click.
    Guard.Press(List->Row(row).Box(outcomeTag).Checked, Slip.Count());
}

void TF_FixtureSelectExtras::BoxMouseUp(int row, int outcomeTag) {
    Guard.Release(List->Row(row).Box(outcomeTag).Checked);
}

void TF_FixtureSelectExtras::BoxClick(int index, int outcomeTag) {
    if (!Guard.MouseAllowed)
        return;
    TBaseFixtureEvent& row = List->Row(index);
    const TEventDataClass& e = row.EventData;
    // A tick while the slip already holds any pick of this fixture's group is reverted and
    // reported, and the slip is left as it was.
    if (row.Box(outcomeTag).Checked && Slip.HasEventGroup(e.FixtureId)) {
        // Another market of this match is on the coupon already (the match result, a correct score):
        // a bet takes one selection of a match.
        row.Box(outcomeTag).Checked = false;
        Dialogs::ShowMessage(T(MatchOnCouponText));
        return;
    }
    // Any allowed click enables OK, an untick included.
    btnOK->setEnabled(true);
    HasSelection = row.HasSelection = row.Box(outcomeTag).Checked;
    SelectedEventId = e.EventId;
    // Unticking unlocks every row and removes this event's pick from the slip.
    if (!HasSelection) {
        Unlock();
        SelectedEventId = 0;
        Slip.RemoveByEventId(e.EventId);
        return;
    }
    // Rows are locked before the add; a refused add only shows text 85.
    Lock(e.EventId, outcomeTag);
    const TEventDataObjectClass& outcome = OutcomeOf(e, outcomeTag);
    // The pick is a match-result bet on this offer, with the outcome's selection text as both
    // texts, the box's object id and the outcome's price.
    auto selection = std::make_unique<TBetEvent400>(
        e.FixName, List->FixtureSetName, e.OfferName, 0, e.EventCode, e.FixtureId, e.EventId,
        BetTypes::MatchResult, e.MinAcc, e.KickoffText, row.Box(outcomeTag).ObjectId, outcome.SelText,
        outcome.SelText, outcomeTag, outcome.Odds, e.Kickoff);
    if (!Slip.Add(selection))
        Dialogs::ShowMessage(T(85));
}

void TF_FixtureSelectExtras::reject() {
    // Cancel leaves the fixture without an extra pick, also one made before the dialog opened.
    if (HasSelection)
        Slip.RemoveByEventId(SelectedEventId);
    QDialog::reject();
}
