/*
 * Builds a selection in two steps: the constructor fixes the event as a match-result selection
 * with no outcome, no price and no kick-off moment, and SetOutcome later copies in the chosen
 * outcome and its price.
 */
#include "slip/BetEventByCode400.h"

TBetEventByCode400::TBetEventByCode400(int eventNumber, const QString& eventCode, int eventId,
                                       int eventGroupId, int minFolds, const QString& title,
                                       const QString& subTitle, const QString& betTypeName,
                                       const QString& kickoffText)
    : TBetEvent400(title, subTitle, betTypeName, eventNumber, eventCode, eventGroupId, eventId,
                   BetTypes::MatchResult, minFolds, kickoffText, 0, QString(), QString(), 0, TOdds(), 0.0) {}

void TBetEventByCode400::SetOutcome(int objectId, const QString& selName, const QString& selText,
                                    int outcomeCode, const TOdds& odds) {
    ObjectId = objectId;
    SelName = selName;
    SelText = selText;
    OutcomeCode = outcomeCode;
    Odds = odds;
    // CheckNumber is only recomputed for a positive outcome id; an id of 0 or below leaves it at
    // its previous value.
    if (ObjectId > 0)
        ComputeCheckNumber();
}
