#pragma once

#include "slip/Odds.h"

#include <QString>

class TShopTime;

// Bet types of a selection.
namespace BetTypes {
constexpr int MatchResult = 1;
constexpr int Outright = 2;
constexpr int CorrectScore = 3;
constexpr int HalfFull = 5;
constexpr int Listed = 9;
} // namespace BetTypes

// Outcome codes of a plain home/draw/away offer.
namespace OutcomeCodes {
constexpr int Away = 1;
constexpr int Draw = 2;
constexpr int Home = 4;
} // namespace OutcomeCodes

// One selection of a bet slip: one outcome of one event at the price it had when it was picked.
class TBetEvent400 {
public:
    TBetEvent400() = default;
    TBetEvent400(const QString& title, const QString& subTitle, const QString& betTypeName, int eventNumber,
                 const QString& eventCode, int eventGroupId, int eventId, int betType, int minFolds,
                 const QString& kickoffText, int objectId, const QString& selName, const QString& selText,
                 int outcomeCode, const TOdds& odds, double kickoff);
    virtual ~TBetEvent400() = default;

    void Reset();
    // The kick-off in the short date format and "hh:mm" on the shop's clock (TShopTime::Current(), or
    // the one given); left as it is when no kick-off is known.
    QString KickoffDisplay();
    QString KickoffDisplay(const TShopTime& clock);

    int BetType = 0;
    int EventNumber = 0;
    int EventId = 0;
    int EventGroupId = 0;
    int MinFolds = 0;
    QString EventCode;
    QString BetTypeName;
    QString SubTitle;
    QString Title;
    QString KickoffText;
    // A UTC moment as a day count from 30 December 1899; 0 when not known.
    double Kickoff = 0.0;
    int OutcomeCode = 0;
    int ObjectId = 0;
    qint32 CheckNumber = 0;
    QString SelName;
    QString SelText;
    TOdds Odds;

protected:
    void ComputeCheckNumber();
};
