/*
 * Builds the PLACE parameter lines for a slip, after first stamping each selection with a check
 * number computed from its ObjectId.
 */
#include "betting/PlaceRequest.h"

#include "slip/BetSlip400.h"
#include "slip/CheckNumber.h"

QStringList TPlaceRequest::Build(TBetSlip400& slip, TCheckNumber& check) {
    for (const auto& s : slip.Selections)
        s->CheckNumber = static_cast<qint32>(check.Compute(s->ObjectId));

    const QString constant = QString::number(BetTypeConstant);
    QStringList lines;
    // There are eleven fixed lines, BET_TYPE plus the ten after the per-selection lines, so a slip
    // of three selections gives 14 lines.
    lines.reserve(slip.Count() + 11);
    lines << QStringLiteral("BET_TYPE=") + constant;
    for (int i = 0; i < slip.Count(); ++i)
        lines << QStringLiteral("BET_TYPE_%1=%2").arg(i + 1).arg(slip.Item(i).BetType);
    lines << QStringLiteral("LC=") + constant << QStringLiteral("COUPON_TYPE=") + constant
          << QStringLiteral("MCOUNT=") + QString::number(slip.Count())
          << QStringLiteral("STAKE=") + slip.StakeText()
          << QStringLiteral("OBJECTS_ARR=") + slip.ObjectsArray()
          << QStringLiteral("EVENT_ARR=") + slip.EventsArray()
          << QStringLiteral("ODDS_ARR=") + slip.OddsArray()
          << QStringLiteral("TOT_ODDS=") + slip.TotalOddsText()
          << QStringLiteral("RND=") + QString::number(slip.RandomNumber)
          << QStringLiteral("OBJ_DATA_ARR=") + slip.ObjectDataArray();
    return lines;
}

QStringList TPlaceRequest::Build(TBetSlip400& slip) {
    TCheckNumber check = TCheckNumber::WithKey(slip.CheckKey);
    return Build(slip, check);
}
