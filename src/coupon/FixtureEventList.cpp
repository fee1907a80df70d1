/*
 * Builds the coupon's match list on the shared fixture list and routes its CS/HF and extra-button
 * clicks through one wrapper.
 */
#include "coupon/FixtureEventList.h"

#include "coupon/EventDataListClass.h"
#include "coupon/FixtureEvent.h"

TFixtureEventList::TFixtureEventList(QObject* owner, QWidget* host, int rowHeight, int scrollBarWidth,
                                     TOutcomeHandler mouseDown, TOutcomeHandler mouseUp,
                                     TOutcomeHandler click, TButtonHandler csHf, TButtonHandler extra)
    : TBaseFixtureEventList(true, owner, host, rowHeight, scrollBarWidth, std::move(mouseDown),
                            std::move(mouseUp), std::move(click)) {
    auto wrap = [this](TButtonHandler handler) {
        return [this, handler = std::move(handler)](int row, int tag) {
            // An index outside 0 to RowCount()-1 is dropped before the handler runs; after it, the
            // row is refreshed even when no handler is set, so its view shows whatever state the
            // handler changed.
            if (row < 0 || row >= RowCount())
                return;
            if (handler)
                handler(row, tag);
            RefreshRow(row);
        };
    };
    FHandlers.CsHfClicked = wrap(std::move(csHf));
    FHandlers.ExtraClicked = wrap(std::move(extra));
}

TFixtureEvent& TFixtureEventList::CouponRow(int index) const {
    return static_cast<TFixtureEvent&>(Row(index));
}

int TFixtureEventList::AddMatchEvents(const TEventDataListClass& events, const TBetSlip400& slip) {
    int added = 0;
    // Returns the number of rows added, not the set's size: five loaded offers of which two are
    // match offers give 2.
    for (int i = 0; i < events.Count(); ++i) {
        if (!events.Item(i).IsMatchOffer())
            continue;
        AddEvent(events.Item(i), slip);
        ++added;
    }
    return added;
}
