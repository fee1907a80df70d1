/*
 * Reads an accepted bet's receipt from a reply in a fixed order: the XBDO flag and bet id, the
 * money figures, the captions, the shared transaction number and time, and last the pre-bet code.
 * Because the transaction time can throw, PreBetCode keeps its old value when it does.
 */
#include "slip/UBBetData.h"

#include "net/BaseStringList.h"

namespace {

// The server writes "null" for a caption it leaves to the terminal's previous one.
void TakeCaption(QString& field, const TBaseStringList& reply, const char* key) {
    const QString text = reply.Value(QLatin1String(key));
    // The comparison ignores case, so NULL or Null also leave the field unchanged.
    if (text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
        field = text;
}

} // namespace

void TUBBetData::ReadReceiptData(const TBaseStringList& reply) {
    Xbdo = reply.IntValue(QStringLiteral("XBDO")) != 0;
    BetId = reply.IntValue(QStringLiteral("BETID"));
    ReadFigures(reply);
    ReadCaptions(reply);

    ReadTransaction(reply);

    PreBetCode = reply.Value(QStringLiteral("PREBETCODE"));
}

void TUBBetData::ReadFigures(const TBaseStringList& reply) {
    NetStake.SetValue(reply.FloatValue(QStringLiteral("NETSTAKE")));
    GrossStake.SetValue(reply.FloatValue(QStringLiteral("GROSSTAKE")));
    StakeTax.SetValue(reply.FloatValue(QStringLiteral("STAKETAX")));
    StakeTax.ScaleIfNonZero(-1.0);
    WinTax.SetValue(reply.FloatValue(QStringLiteral("WINTAX")));
    WinTax.ScaleIfNonZero(-1.0);
    WinBonus.SetValue(reply.FloatValue(QStringLiteral("WINBONUS")));
    MaxWin.SetValue(reply.FloatValue(QStringLiteral("MAXWIN")));

    // Both wins are derived rather than read: MaxWin 100 and WinBonus 5 give GrossWin 105, and
    // with WinTax held as -10, NetWin is 95.
    GrossWin.SetValue(MaxWin.Value + WinBonus.Value);
    NetWin.SetValue(GrossWin.Value + WinTax.Value);
}

void TUBBetData::ReadCaptions(const TBaseStringList& reply) {
    TakeCaption(WinBonusDescription, reply, "WBDESC");
    TakeCaption(WinTaxDescription, reply, "WTDESC");
    TakeCaption(WinBeforeTaxCaption, reply, "WINBTCAPTION");
    TakeCaption(WinAfterTaxCaption, reply, "WINATCAPTION");
}
