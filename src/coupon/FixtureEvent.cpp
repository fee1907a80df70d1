#include "coupon/FixtureEvent.h"

#include "slip/BetSlip400.h"

TFixtureEvent::TFixtureEvent(int index) : TBaseFixtureEvent(index, false) {
    CsButton.Tag = CsTag;
    HfButton.Tag = HfTag;
}

void TFixtureEvent::FollowAvailability() {
    CsButton.Enabled = CsAvailable;
    HfButton.Enabled = HfAvailable;
}

void TFixtureEvent::FillMore() {
    CsAvailable = EventData.CsEventId != 0;
    HfAvailable = EventData.HfEventId != 0;
    KickoffLabel.Text = EventData.KickoffDisplay;
    FollowAvailability();
    ExtraButton.Tag = EventData.FixtureId == EventData.EventId ? EventData.FixtureId : 0;
    ExtraButton.Visible = true;
}

const TBetEvent400* TFixtureEvent::MatchSelection(const TBetSlip400& slip) const {
    if (const TBetEvent400* pick = slip.FindByEventGroup(EventData.FixtureId))
        return pick;
    return SlipSelection(slip);
}

void TFixtureEvent::RestoreFromSlip(const TBetSlip400& slip) {
    // A coupon row stands for its whole match: a bet takes one selection of a match, whatever the
    // market, so a pick of any market of the match closes the row's other ways in.
    const TBetEvent400* pick = MatchSelection(slip);
    if (!pick) {
        TBaseFixtureEvent::RestoreFromSlip(slip);
        for (TRowBoxState* box : {&HomeBox, &DrawBox, &AwayBox})
            box->Enabled = true;
        DrawBox.Enabled = DrawBox.Visible;
        FollowAvailability();
        ExtraButton.Enabled = true;
        return;
    }
    if (pick->EventId != EventData.EventId) {
        ShowOtherMarketPicked();
        return;
    }
    TBaseFixtureEvent::RestoreFromSlip(slip);
    ExtraButton.Enabled = false;
    if (pick->BetType == BetTypes::CorrectScore || pick->BetType == BetTypes::HalfFull) {
        Lock();
        return;
    }
    CsButton.Enabled = HfButton.Enabled = false;
    // A pick that is none of the three boxes leaves none of them open either.
    if (!HomeBox.Checked && !DrawBox.Checked && !AwayBox.Checked)
        for (TRowBoxState* box : {&HomeBox, &DrawBox, &AwayBox})
            box->Enabled = false;
}

void TFixtureEvent::ShowOtherMarketPicked() {
    HasSelection = true;
    for (TRowBoxState* box : {&HomeBox, &DrawBox, &AwayBox}) {
        box->Checked = false;
        box->Enabled = false;
    }
    CsButton.Enabled = HfButton.Enabled = false;
    // The extra offers are where that pick is changed or taken back.
    ExtraButton.Enabled = true;
}

void TFixtureEvent::Reset() {
    TBaseFixtureEvent::Reset();
    FollowAvailability();
    ExtraButton.Enabled = true;
}

void TFixtureEvent::Lock() {
    TBaseFixtureEvent::Lock();
    CsButton.Enabled = HfButton.Enabled = ExtraButton.Enabled = false;
}
