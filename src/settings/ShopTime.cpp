/*
 * Converts the server's UTC day counts to the shop's wall clock, in the zone from the terminal
 * parameters or else in the computer's own zone.
 */
#include "settings/ShopTime.h"

#include "platform/DateTimeText.h"
#include "platform/Globals.h"
#include "settings/RegistryTermApp.h"

// An empty or unknown zone name gives an invalid QTimeZone, which falls back to the system zone
// here.
TShopTime::TShopTime(const QTimeZone& zone) : FZone(zone.isValid() ? zone : QTimeZone::systemTimeZone()) {}

TShopTime TShopTime::Current() {
    if (!HasTermSettings())
        return TShopTime(QTimeZone::systemTimeZone());
    return TShopTime(QTimeZone(TermSettings().ShopTimeZoneName().toLatin1()));
}

QDateTime TShopTime::FromUtcDays(double days) const {
    return UtcOleDateToDateTime(days).toTimeZone(FZone);
}
