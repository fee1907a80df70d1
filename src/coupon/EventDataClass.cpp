/*
 * Turns one indexed record of a fixture reply into a TEventDataClass. Offer and fixture fields are
 * read by key. The kick-off is shifted by KickoffOffset and shown on the shop's clock. Each of the
 * three outcomes gets its id, names and odds from keys suffixed with 1, X or 2. TDayGrouping
 * carries state across records, so FromRecord must be called in reply order, with one grouping per
 * list.
 */
#include "coupon/EventDataClass.h"

#include "net/BaseStringList.h"
#include "platform/DateTimeText.h"
#include "settings/AppTextStrings.h"
#include "settings/ShopTime.h"

#include <algorithm>
#include <cmath>

bool TDayGrouping::StartsNewDay(const QDate& shopDate) {
    // A record on the same date as the previous one gets no heading; any other date, earlier or
    // later, starts a new one.
    if (shopDate == FPreviousDay)
        return false;
    FPreviousDay = shopDate;
    return true;
}

namespace {

// Kick-offs are on the minute, and the row has no room for seconds.
QString ClockText(const QDateTime& dateTime) {
    return QLocale().toString(dateTime.time(), QStringLiteral("hh:mm"));
}

// The home and draw texts sit under ODDS1UK / ODDSXUK and the away text under ODDS2UK, and alike for US.
QString OddsTextKey(const QString& priceKey, int oddsNotation) {
    if (oddsNotation == OddsNotation::Uk)
        return priceKey + QStringLiteral("UK");
    if (oddsNotation == OddsNotation::Us)
        return priceKey + QStringLiteral("US");
    // Notations other than UK and US have no text key.
    return QString();
}

TOdds ReadOutcomeOdds(const TBaseStringList& reply, int n, const QString& priceKey, int oddsNotation) {
    TOdds odds(oddsNotation);
    const double value = reply.FloatValue(priceKey, n);
    // Decimal odds are set from the number alone. UK and US odds also take the server's text from
    // the matching key. Any other notation gets the number with empty text.
    if (oddsNotation == OddsNotation::Decimal) {
        odds.SetDecimal(value);
        return odds;
    }
    const QString textKey = OddsTextKey(priceKey, oddsNotation);
    odds.SetValueAndText(value, textKey.isEmpty() ? QString() : reply.Value(textKey, n));
    return odds;
}

void ReadOutcome(TEventDataObjectClass& outcome, const TBaseStringList& reply, int n, QChar code,
                 int oddsNotation) {
    // Keys are built by suffixing the outcome code. For example, code 'X' reads COMPIDX,
    // OBJDESC2X, OBJDESC3X and ODDSX.
    outcome.ObjectId = reply.IntValue(QStringLiteral("COMPID") + code, n);
    outcome.SelName = reply.Value(QStringLiteral("OBJDESC2") + code, n);
    outcome.SelText = reply.Value(QStringLiteral("OBJDESC3") + code, n);
    outcome.Odds = ReadOutcomeOdds(reply, n, QStringLiteral("ODDS") + code, oddsNotation);
}

} // namespace

void TEventDataClass::SetKickoff(double kickoff, const TShopTime& clock) {
    Kickoff = kickoff;
    KickoffText = DateTimeText(clock.FromUtcDays(kickoff));
}

TEventDataClass TEventDataClass::FromRecord(const TBaseStringList& reply, int n, int setNumber,
                                            int oddsNotation, TDayGrouping& days, const TShopTime& clock) {
    TEventDataClass event;
    event.FixName = reply.Value(QStringLiteral("FIXNAME"), n);
    event.OfferCode = reply.Value(QStringLiteral("OTCODE"), n);
    event.OfferName = reply.Value(QStringLiteral("OTNAME"), n);
    event.OfferShortName = reply.Value(QStringLiteral("OTSHORTNAME"), n);
    event.CsEventId = reply.IntValue(QStringLiteral("CS_EVID"), n);
    event.HfEventId = reply.IntValue(QStringLiteral("HF_EVID"), n);
    event.MinAcc = reply.IntValue(QStringLiteral("MIN_ACC"), n);
    event.EventCode = reply.Value(QStringLiteral("EVENTCODE"), n);
    event.FixtureId = reply.IntValue(QStringLiteral("FIXTUREID"), n);
    event.EventId = reply.IntValue(QStringLiteral("EVENTID"), n);
    event.LeagueNum = setNumber;
    // LigaName is read without a record index, unlike the other fields.
    event.LigaName = reply.Value(QStringLiteral("LigaName"));

    // The offset is added before SetKickoff, so Kickoff holds the shifted value. For example, a
    // server value of 45000.5 becomes 45002.5.
    event.SetKickoff(reply.FloatValue(QStringLiteral("KICKOFFVAL"), n) + KickoffOffset, clock);
    const QDateTime kickoff = clock.FromUtcDays(event.Kickoff);
    // Days are compared on the shop's clock rather than UTC, so a late UTC kick-off can fall on
    // the next shop day.
    const bool newDay = days.StartsNewDay(kickoff.date());
    // The first kick-off of a day names the day, in the counter's language like its receipts.
    event.KickoffDisplay =
        newDay ? CounterDateText(kickoff.date()) + u' ' + ClockText(kickoff) : ClockText(kickoff);

    ReadOutcome(event.Outcome1, reply, n, QLatin1Char('1'), oddsNotation);
    ReadOutcome(event.OutcomeX, reply, n, QLatin1Char('X'), oddsNotation);
    ReadOutcome(event.Outcome2, reply, n, QLatin1Char('2'), oddsNotation);
    // Home and away are always active; the draw is active only when ACTIVEX is non-zero.
    event.Outcome1.Active = true;
    event.Outcome2.Active = true;
    event.OutcomeX.Active = reply.IntValue(QStringLiteral("ACTIVEX"), n) != 0;
    return event;
}
