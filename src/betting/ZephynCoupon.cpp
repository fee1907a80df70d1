/*
 * Turns a flat key/value server reply into a coupon. ReadItems checks ITEM_COUNT, sizes the item
 * list and has each item read its own keys; items are numbered from 1 in the reply but held from
 * 0. Each TZephynItem can then split its match text into the two sides and format its kick-off for
 * display.
 */
#include "betting/ZephynCoupon.h"

#include "net/BaseStringList.h"
#include "platform/Convert.h"
#include "platform/DateTimeText.h"
#include "platform/Exceptions.h"

namespace {

// Puts the number before the name, so Key("League", 3) gives "FIX_3_League".
QString Key(const char* name, int n) {
    return QStringLiteral("FIX_%1_%2").arg(n).arg(QLatin1String(name));
}

// Kick-off parts append the number to the name, as in "KO_YEAR_3", and do not use the FIX_ form.
int KickoffPart(const TBaseStringList& reply, const char* name, int n) {
    return StrToInt(reply.Value(QLatin1String(name) + QString::number(n)));
}

} // namespace

void TZephynItem::Read(const TBaseStringList& reply, int n) {
    BetType = StrToIntDef(reply.Value(Key("BetType", n)), 1);
    League = reply.Value(Key("League", n));
    // Without a KO_YEAR_ key for this item, the kick-off stays at this OLE zero date.
    Kickoff = OleDateToDateTime(0.0);
    if (!reply.Value(QStringLiteral("KO_YEAR_") + QString::number(n)).isEmpty()) {
        // The server counts the month from 0.
        Kickoff = EncodeDateTime(KickoffPart(reply, "KO_YEAR_", n), KickoffPart(reply, "KO_MONTH_", n) + 1,
                                 KickoffPart(reply, "KO_DAY_", n), KickoffPart(reply, "KO_HOUR_", n),
                                 KickoffPart(reply, "KO_MIN_", n), 0);
    }
    Event = reply.Value(Key("Event", n));
    Mark = StrToIntDef(reply.Value(Key("MARK", n)), 1);
    Team = reply.Value(Key("Team", n));
    Odds = reply.Value(Key("Odds", n));
    ObjectId = StrToInt(reply.Value(Key("Objectid", n)));
}

QString TZephynItem::KickoffDisplay() const {
    return ShortDateText(Kickoff.date()) + u' ' + Kickoff.time().toString(QStringLiteral("hh:mm"));
}

QString TZephynItem::HomeTeam() const {
    const qsizetype dash = Event.indexOf(u'-');
    return dash < 0 ? QString() : Event.left(dash).trimmed();
}

QString TZephynItem::AwayTeam() const {
    const qsizetype dash = Event.indexOf(u'-');
    // With no dash, indexOf gives -1 and mid(0) returns the whole match text, while HomeTeam
    // returns an empty string.
    return Event.mid(dash + 1).trimmed();
}

void TZephynCoupon::ReadItems(const TBaseStringList& reply) {
    const int count = StrToInt(reply.Value(QStringLiteral("ITEM_COUNT")));
    if (count < 0 || count > MaxItems)
        throw Exception(QStringLiteral("The generated coupon has %1 selections; at most %2 can be shown")
                            .arg(count)
                            .arg(MaxItems));
    // The count is checked before the list is resized, so a refused reply leaves the previous
    // items, count and type untouched.
    Items.assign(static_cast<std::size_t>(count), TZephynItem());
    ItemCount = count;
    CouponType = GeneratedCouponType;
    for (int i = 0; i < count; ++i)
        Items[static_cast<std::size_t>(i)].Read(reply, i + 1);
}
