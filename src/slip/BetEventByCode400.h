#pragma once

#include "slip/BetEvent400.h"

// A selection entered by event number: the event is known first, the outcome is filled in once the
// operator picks it.
class TBetEventByCode400 : public TBetEvent400 {
public:
    TBetEventByCode400(int eventNumber, const QString& eventCode, int eventId, int eventGroupId, int minFolds,
                       const QString& title, const QString& subTitle, const QString& betTypeName,
                       const QString& kickoffText);

    void SetOutcome(int objectId, const QString& selName, const QString& selText, int outcomeCode,
                    const TOdds& odds);
};
