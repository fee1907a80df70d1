#pragma once

#include "coupon/BaseFixtureEvent.h"

class TBetEvent400;

// A row of the coupon's match list: adds the correct-score, half-full and extra-offers buttons and the
// kick-off.
class TFixtureEvent : public TBaseFixtureEvent {
public:
    static constexpr int CsTag = 3;
    static constexpr int HfTag = 5;

    explicit TFixtureEvent(int index);

    // Restores the row from the slip's pick of its match (event group), whichever market it is on.
    void RestoreFromSlip(const TBetSlip400& slip) override;
    void Reset() override;
    void Lock() override;
    bool IsCouponRow() const override { return true; }

    TRowButtonState CsButton;
    TRowButtonState HfButton;
    // Tag: the fixture id when this row is the fixture's main offer, else 0 (the button opens nothing).
    TRowButtonState ExtraButton;
    TRowLabelState KickoffLabel;

protected:
    void FillMore() override;

private:
    void FollowAvailability();
    // The slip's pick of this row's match, or nullptr.
    const TBetEvent400* MatchSelection(const TBetSlip400& slip) const;
    // Another market of the match (an extra offer) is on the slip: nothing of this row can be added.
    void ShowOtherMarketPicked();
};
