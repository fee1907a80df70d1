#pragma once

#include "coupon/BaseFixtureEventList.h"
#include "coupon/FixtureEvent.h"

class TEventDataListClass;

// The coupon's match list: coupon rows, whose CS/HF buttons (tag 3 or 5) and "+" button (tag: the
// fixture id, or 0) report to the owner by row index and button tag.
class TFixtureEventList : public TBaseFixtureEventList {
    Q_OBJECT
public:
    using TButtonHandler = std::function<void(int row, int buttonTag)>;

    TFixtureEventList(QObject* owner, QWidget* host, int rowHeight, int scrollBarWidth,
                      TOutcomeHandler mouseDown, TOutcomeHandler mouseUp, TOutcomeHandler click,
                      TButtonHandler csHf, TButtonHandler extra);

    TFixtureEvent& CouponRow(int index) const;
    // Adds a row for each plain match offer of a loaded set; the set's other offers get none.
    int AddMatchEvents(const TEventDataListClass& events, const TBetSlip400& slip);
};
