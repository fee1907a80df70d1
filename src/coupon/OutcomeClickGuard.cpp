/*
 * Keeps a click on an outcome box from adding a pick to a full slip. Press decides from the box's
 * state and the slip count, and Release flips the box back when Press refused the click.
 */
#include "coupon/OutcomeClickGuard.h"

#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "settings/AppTextStrings.h"
#include "slip/BetSlip400.h"

namespace {
constexpr int CouponFullText = 40;
}

void TOutcomeClickGuard::Press(bool boxChecked, int slipCount) {
    RevertClick = false;
    // MouseBusy blocks a second press while the coupon-full message is still open.
    if (MouseBusy)
        return;
    MouseBusy = true;
    // Only a box that is not yet checked, pressed while the slip is at its limit, is refused;
    // unchecking is always allowed.
    if (slipCount >= TBetSlip400::MaxSelections && !boxChecked) {
        RevertClick = true;
        Dialogs::ShowMessage(Texts().Text(CouponFullText));
    } else {
        MouseAllowed = true;
    }
    MouseBusy = false;
}

void TOutcomeClickGuard::Release(bool& boxChecked) {
    MouseAllowed = false;
    if (RevertClick)
        boxChecked = !boxChecked;
}
