#pragma once

#include "coupon/EventDataClass.h"

#include <QString>

class TBetSlip400;

// What one outcome box of a row shows and allows. Rows keep this state whether or not the row has a
// widget on screen, so a row scrolled out of view still answers the coupon and the slip.
struct TRowBoxState {
    int Tag = 0; // the outcome code: 4 home, 2 draw, 1 away
    int ObjectId = 0;
    int OutcomeTag = 0;
    QString Caption;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    // Silver after a correct-score or half-full pick locked the row, white otherwise.
    bool Locked = false;
};

struct TRowLabelState {
    QString Text;
    bool Visible = true;
    bool Enabled = true;
};

struct TRowButtonState {
    int Tag = 0;
    bool Enabled = true;
    bool Visible = true;
};

// One row of a fixture list: an event with the state of its code, name, minimum accumulator, outcome
// boxes and (in rows that list several offers) odds labels.
class TBaseFixtureEvent {
public:
    TBaseFixtureEvent(int index, bool showOfferName);
    virtual ~TBaseFixtureEvent() = default;

    // Copies the event in, sets every caption and restores the slip's pick of this event. A failure
    // part-way leaves the row as far as it got, so one bad record never stops a list from loading.
    void Fill(const TEventDataClass& event, const TBetSlip400& slip);
    virtual void RestoreFromSlip(const TBetSlip400& slip);
    virtual void Reset();
    virtual void Lock();

    // The box with this outcome code; the home box for an unknown code.
    TRowBoxState& Box(int outcomeTag);
    const TRowBoxState& Box(int outcomeTag) const;
    TRowLabelState& OddsLabel(int outcomeTag);
    virtual bool IsCouponRow() const { return false; }

    int Index = 0;
    bool ShowOfferName = false;
    bool HasSelection = false;
    bool PanelEnabled = true;
    bool PanelVisible = false;
    TRowLabelState CodeLabel;
    TRowLabelState NameLabel;
    TRowLabelState MinAccLabel;
    TRowBoxState HomeBox;
    TRowBoxState DrawBox;
    TRowBoxState AwayBox;
    TRowLabelState HomeOddsLabel;
    TRowLabelState DrawOddsLabel;
    TRowLabelState AwayOddsLabel;
    TEventDataClass EventData;
    bool CsAvailable = false;
    bool HfAvailable = false;

protected:
    // The part of filling that only coupon rows have.
    virtual void FillMore() {}
    // The slip's pick of this row's event, or nullptr.
    const class TBetEvent400* SlipSelection(const TBetSlip400& slip) const;

private:
    void FillBoxes();
    void FillLabels();
};
