/*
 * Applies result and void rows in file order. Each row's feed event id and offer code pick the
 * event that carries the offer, and a result row's winning prices are feed price ids that must
 * belong to that event. An offer that is already settled is compared outcome by outcome with the
 * row instead of being settled again. Otherwise TSettlement::SetResult settles it, and any
 * non-empty text it returns becomes the row's error. Bets settled are counted as the drop in open
 * bets over the whole import.
 */
#include "feed/ResultFeed.h"

#include "feed/FeedIds.h"
#include "payouts/Settlement.h"
#include "storage/Database.h"

#include <algorithm>
#include <map>

namespace kalvo_server {

namespace {

std::int64_t OpenBets(TDatabase& db) {
    TStatement& q = db.Query("SELECT COUNT(*) FROM bets WHERE status = 'open'");
    const std::int64_t n = q.Step() ? q.Int(0) : 0;
    q.Reset();
    return n;
}

// The event that carries an offer of an imported match or winner event.
std::int64_t OfferEvent(TDatabase& db, const TFeedRow& row, std::int64_t fixture, const std::string& offer) {
    // An offer with no event row yet, such as a further offer that never got a price, is refused.
    TStatement& q = db.Query("SELECT id FROM events WHERE fixture_id = ?1 AND offer_code = ?2");
    q.Bind(1, fixture).Bind(2, offer);
    const bool found = q.Step();
    const std::int64_t id = found ? q.Int(0) : 0;
    q.Reset();
    if (!found)
        throw TFeedError(row.Line, "event '" + row.Fields[1] + "' has no offer " + offer);
    return id;
}

std::vector<std::int64_t> Winners(TDatabase& db, const TFeedRow& row, std::int64_t event) {
    std::vector<std::int64_t> winners;
    const std::string& list = row.Fields[3];
    size_t from = 0;
    // Ids are split on single spaces and empty pieces are skipped, so 'p1  p2 ' gives p1 and p2.
    while (from < list.size()) {
        const size_t blank = std::min(list.find(' ', from), list.size());
        const std::string feedId = list.substr(from, blank - from);
        from = blank + 1;
        if (feedId.empty())
            continue;
        const auto id = TFeedIds::Find(db, "price", feedId);
        TStatement& q = db.Query("SELECT event_id FROM outcomes WHERE id = ?1");
        q.Bind(1, id.value_or(0));
        // An unknown id binds 0 but fails on the id test before any step, and a price of another
        // offer fails on the event test.
        const bool ofEvent = id && q.Step() && q.Int(0) == event;
        q.Reset();
        if (!ofEvent)
            throw TFeedError(row.Line, "price '" + feedId + "' is not one of this offer's");
        winners.push_back(*id);
    }
    if (winners.empty())
        throw TFeedError(row.Line, "name the winning prices, or void the offer");
    return winners;
}

// The result the row asks for, outcome by outcome, against what is stored: true when they agree.
bool SameResult(TDatabase& db, std::int64_t event, const std::vector<std::int64_t>& winners, bool voided) {
    TStatement& q = db.Query("SELECT id, COALESCE(result, '') FROM outcomes WHERE event_id = ?1");
    q.Bind(1, event);
    bool same = true;
    while (q.Step()) {
        const bool won = std::find(winners.begin(), winners.end(), q.Int(0)) != winners.end();
        // A missing result reads as '' and never agrees; a void row needs every outcome void, and
        // a result row needs won for each listed price and lost for the rest.
        same = same && q.Text(1) == (voided ? "void" : won ? "won" : "lost");
    }
    return same;
}

bool Settled(TDatabase& db, std::int64_t event) {
    TStatement& q = db.Query("SELECT status FROM events WHERE id = ?1");
    q.Bind(1, event);
    const bool settled = q.Step() && q.Text(0) == "settled";
    q.Reset();
    return settled;
}

} // namespace

std::string TResultFeed::TSummary::Text() const {
    return "results: " + std::to_string(Settled) + " entered, " + std::to_string(AlreadySettled) +
           " entered before; bets settled: " + std::to_string(BetsSettled);
}

TResultFeed::TSummary TResultFeed::Import(const std::vector<TFeedRow>& rows) {
    FSummary = {};
    // With 12 open bets before the import and 9 after it, BetsSettled is 3.
    const std::int64_t openBefore = OpenBets(FDb);
    for (const TFeedRow& row : rows) {
        if (row.Fields[0] == "result")
            Result(row, false);
        else if (row.Fields[0] == "void")
            Result(row, true);
        else
            throw TFeedError(row.Line,
                             "'" + row.Fields[0] + "' is not a row of a result feed (result, void)");
    }
    FSummary.BetsSettled = static_cast<int>(openBefore - OpenBets(FDb));
    return FSummary;
}

// result,EVENT,OFFER,PRICE [PRICE...] or void,EVENT,OFFER
void TResultFeed::Result(const TFeedRow& row, bool voided) {
    if (row.Fields.size() != (voided ? 3u : 4u))
        throw TFeedError(row.Line, voided ? "a void row is void,EVENT,OFFER"
                                          : "a result row is result,EVENT,OFFER,WINNING PRICES");
    const auto fixture = TFeedIds::Find(FDb, "event", row.Fields[1]);
    if (!fixture)
        throw TFeedError(row.Line, "event '" + row.Fields[1] + "' was never imported");
    const std::int64_t event = OfferEvent(FDb, row, *fixture, row.Fields[2]);
    // Winners are resolved before the settled check, so a repeated row with a bad price id fails
    // even on a settled offer.
    const std::vector<std::int64_t> winners = voided ? std::vector<std::int64_t>{} : Winners(FDb, row, event);
    if (Settled(FDb, event)) {
        if (!SameResult(FDb, event, winners, voided))
            throw TFeedError(row.Line, "this offer has another result already");
        ++FSummary.AlreadySettled;
        return;
    }
    const std::string refused = TSettlement::SetResult(FDb, event, winners, voided);
    if (!refused.empty())
        throw TFeedError(row.Line, refused);
    ++FSummary.Settled;
}

} // namespace kalvo_server
