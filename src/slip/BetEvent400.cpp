/*
 * A bet event holds one selection with its event, bet type, odds and kickoff. The constructor
 * stores every field and computes a check number from a positive ObjectId. KickoffDisplay formats
 * the kickoff in shop time from a UTC day value and stores that text. Reset returns the object to
 * a default-constructed state with a kickoff text of "0".
 */
#include "slip/BetEvent400.h"

#include "platform/DateTimeText.h"
#include "settings/AppTextStrings.h"
#include "settings/ShopTime.h"
#include "slip/CheckNumber.h"

TBetEvent400::TBetEvent400(const QString& title, const QString& subTitle, const QString& betTypeName,
                           int eventNumber, const QString& eventCode, int eventGroupId, int eventId,
                           int betType, int minFolds, const QString& kickoffText, int objectId,
                           const QString& selName, const QString& selText, int outcomeCode, const TOdds& odds,
                           double kickoff)
    : BetType(betType), EventNumber(eventNumber), EventId(eventId), EventGroupId(eventGroupId),
      MinFolds(minFolds), EventCode(eventCode), BetTypeName(betTypeName), SubTitle(subTitle), Title(title),
      KickoffText(kickoffText), Kickoff(kickoff), OutcomeCode(outcomeCode), ObjectId(objectId),
      SelName(selName), SelText(selText), Odds(odds) {
    // Without a positive ObjectId, no check number is computed here.
    if (ObjectId > 0)
        ComputeCheckNumber();
}

void TBetEvent400::Reset() {
    *this = TBetEvent400();
    KickoffText = QStringLiteral("0");
}

QString TBetEvent400::KickoffDisplay() {
    return KickoffDisplay(TShopTime::Current());
}

QString TBetEvent400::KickoffDisplay(const TShopTime& clock) {
    // A Kickoff of 0 or less returns the stored text unchanged, such as "0" after Reset. A
    // positive Kickoff overwrites KickoffText, so the formatted text is kept as well as returned.
    if (Kickoff > 0.0) {
        const QDateTime at = clock.FromUtcDays(Kickoff);
        KickoffText =
            CounterDateText(at.date()) + QLatin1Char(' ') + at.time().toString(QStringLiteral("hh:mm"));
    }
    return KickoffText;
}

void TBetEvent400::ComputeCheckNumber() {
    TCheckNumber check;
    // The computed value is narrowed to qint32 by the cast.
    CheckNumber = static_cast<qint32>(check.Compute(ObjectId));
}
