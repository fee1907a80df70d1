/*
 * Holds the display state of one fixture row, apart from any widget. Fill copies the event in and
 * sets the three outcome boxes with their odds labels, plus the name, code and minimum-accumulator
 * labels. It then lets subclasses add more through FillMore and marks the slip's pick. Reset, Lock
 * and RestoreFromSlip later change only box flags, so a view can redraw the row from this state at
 * any time.
 */
#include "coupon/BaseFixtureEvent.h"

#include "platform/Globals.h"
#include "settings/AppTextStrings.h"
#include "slip/BetSlip400.h"

namespace {

constexpr int MinAccSingleText = 256;
constexpr int MinAccFoldText = 257;

// A minimum of 1 shows the single text alone; any other value, for example 3, shows the fold text
// followed by "3".
QString MinAccText(int minAcc) {
    if (minAcc == 1)
        return Texts().Text(MinAccSingleText);
    return Texts().Text(MinAccFoldText) + QString::number(minAcc);
}

} // namespace

TBaseFixtureEvent::TBaseFixtureEvent(int index, bool showOfferName)
    : Index(index), ShowOfferName(showOfferName) {
    HomeBox.Tag = OutcomeCodes::Home;
    DrawBox.Tag = OutcomeCodes::Draw;
    AwayBox.Tag = OutcomeCodes::Away;
}

TRowBoxState& TBaseFixtureEvent::Box(int outcomeTag) {
    if (outcomeTag == OutcomeCodes::Draw)
        return DrawBox;
    if (outcomeTag == OutcomeCodes::Away)
        return AwayBox;
    return HomeBox;
}

const TRowBoxState& TBaseFixtureEvent::Box(int outcomeTag) const {
    // Reuses the non-const lookup, so both overloads fall back to the home box in the same way.
    return const_cast<TBaseFixtureEvent*>(this)->Box(outcomeTag);
}

TRowLabelState& TBaseFixtureEvent::OddsLabel(int outcomeTag) {
    if (outcomeTag == OutcomeCodes::Draw)
        return DrawOddsLabel;
    if (outcomeTag == OutcomeCodes::Away)
        return AwayOddsLabel;
    return HomeOddsLabel;
}

void TBaseFixtureEvent::Fill(const TEventDataClass& event, const TBetSlip400& slip) {
    try {
        // The event is copied first because every later step reads EventData. The slip is restored
        // last so that FillBoxes cannot undo its disabling of the other boxes.
        EventData = event;
        FillBoxes();
        FillLabels();
        FillMore();
        RestoreFromSlip(slip);
    } catch (...) {
        // Leave the row as far as it was filled; the rest of the list still loads.
    }
}

void TBaseFixtureEvent::FillBoxes() {
    const std::pair<int, const TEventDataObjectClass*> outcomes[] = {
        {OutcomeCodes::Home, &EventData.Outcome1},
        {OutcomeCodes::Draw, &EventData.OutcomeX},
        {OutcomeCodes::Away, &EventData.Outcome2}};
    for (const auto& [tag, outcome] : outcomes) {
        TRowBoxState& box = Box(tag);
        box.ObjectId = outcome->ObjectId;
        box.OutcomeTag = tag;
        box.Caption = outcome->Odds.GetText();
        OddsLabel(tag).Text = outcome->SelText;
    }
    // The draw box is hidden and disabled when the event has no active draw outcome, and its odds
    // label then stays hidden even in rows that show offer names.
    DrawBox.Enabled = DrawBox.Visible = EventData.OutcomeX.Active;
    HomeOddsLabel.Visible = AwayOddsLabel.Visible = ShowOfferName;
    DrawOddsLabel.Visible = ShowOfferName && DrawBox.Visible;
}

void TBaseFixtureEvent::FillLabels() {
    PanelVisible = true;
    NameLabel.Text = QLatin1Char(' ') + (ShowOfferName ? EventData.OfferName : EventData.FixName);
    CodeLabel.Text = EventData.EventCode;
    MinAccLabel.Text = MinAccText(EventData.MinAcc);
    MinAccLabel.Enabled = MinAccLabel.Visible = true;
}

const TBetEvent400* TBaseFixtureEvent::SlipSelection(const TBetSlip400& slip) const {
    // An event id below 1 never matches a slip pick.
    if (EventData.EventId < 1)
        return nullptr;
    return slip.FindByEventId(EventData.EventId);
}

void TBaseFixtureEvent::RestoreFromSlip(const TBetSlip400& slip) {
    const TBetEvent400* selection = SlipSelection(slip);
    HasSelection = selection != nullptr;
    // Checks are cleared on each restore, but boxes disabled by an earlier restore stay disabled
    // until Reset.
    HomeBox.Checked = DrawBox.Checked = AwayBox.Checked = false;
    if (!selection)
        return;
    const int code = selection->OutcomeCode;
    // A pick of another market of the event leaves the boxes as they are.
    if (code != OutcomeCodes::Home && code != OutcomeCodes::Draw && code != OutcomeCodes::Away)
        return;
    // Only the picked outcome stays usable: the other two boxes are disabled before the picked one
    // is checked.
    for (TRowBoxState* box : {&HomeBox, &DrawBox, &AwayBox})
        if (box->Tag != code)
            box->Enabled = false;
    Box(code).Checked = true;
}

void TBaseFixtureEvent::Reset() {
    PanelEnabled = true;
    for (TRowBoxState* box : {&HomeBox, &DrawBox, &AwayBox}) {
        box->Locked = false;
        box->Enabled = true;
        box->Checked = false;
    }
    HasSelection = false;
}

// Lock leaves the check marks as they are; Reset is what unlocks and re-enables the boxes.
void TBaseFixtureEvent::Lock() {
    for (TRowBoxState* box : {&HomeBox, &DrawBox, &AwayBox}) {
        box->Enabled = false;
        box->Locked = true;
    }
}
