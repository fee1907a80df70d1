#pragma once

#include "coupon/EventDataObjectClass.h"

#include <QDate>
#include <QString>

class TBaseStringList;
class TShopTime;

// Records of a fixture reply arrive in kick-off order; a record on the same calendar day (of the shop)
// as the one before it shows only its time, so the list reads as one date heading per day.
class TDayGrouping {
public:
    // True when the kick-off's date on the shop's clock starts a new day; remembers that day.
    bool StartsNewDay(const QDate& shopDate);

private:
    // The server's day 1, as the grouping has always started.
    QDate FPreviousDay = QDate(1900, 1, 2);
};

// One fixture under one offer type, read from one indexed record of a fixture reply.
class TEventDataClass {
public:
    // The day count the server sends is two days behind the desktop date-time it stands for.
    static constexpr double KickoffOffset = 2.0;
    // Offer code of a fixture's plain home/draw/away offer, the one the coupon shows as a row.
    static constexpr const char* MatchOfferCode = "X";

    TEventDataClass() = default;
    // Record n (from 1) of the reply of fixture set setNumber, priced in the given odds notation, its
    // kick-off shown on the shop's clock.
    static TEventDataClass FromRecord(const TBaseStringList& reply, int n, int setNumber, int oddsNotation,
                                      TDayGrouping& days, const TShopTime& clock);

    bool IsMatchOffer() const { return OfferCode == QLatin1String(MatchOfferCode); }
    // Sets Kickoff (a UTC moment) and the full KickoffText from it, on the shop's clock.
    void SetKickoff(double kickoff, const TShopTime& clock);

    int FixtureId = 0;
    int EventId = 0;
    int LeagueNum = 0;
    int CsEventId = 0;
    int HfEventId = 0;
    int MinAcc = 0;
    QString FixName;
    QString LigaName;
    QString OfferCode;
    QString KickoffDisplay;
    QString KickoffText;
    QString EventCode;
    QString OfferName;
    QString OfferShortName;
    double Kickoff = 0.0;
    TEventDataObjectClass Outcome1;
    TEventDataObjectClass OutcomeX;
    TEventDataObjectClass Outcome2;
};
