#pragma once

#include <QDateTime>
#include <QTimeZone>

// The shop's clock. The server sends kick-offs as UTC day counts and names the shop's time zone with
// the terminal parameters; the coupon, the event-number grid and the slip show kick-offs as the shop's
// wall clock, whatever zone the terminal's computer is set to. A server that names no zone (or one this
// computer does not know) leaves the computer's own zone.
class TShopTime {
public:
    explicit TShopTime(const QTimeZone& zone);
    // The zone of the last terminal parameters, else the computer's own.
    static TShopTime Current();

    const QTimeZone& Zone() const { return FZone; }
    // A kick-off as the terminal keeps it (the server's day count plus two days) on the shop's clock.
    QDateTime FromUtcDays(double days) const;

private:
    QTimeZone FZone;
};
