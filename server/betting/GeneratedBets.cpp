/*
 * Serves computer generated coupons in three steps that share the generated_coupons and
 * generated_selections tables. Params lists the stakes and wins the terminal's shop offers.
 * Generate draws a random coupon of open fixtures whose total odds bring the chosen stake near the
 * chosen win, and stores it with an expiry. Place turns a stored coupon into an ordinary PLACE
 * order at its stored prices and writes the new bet's id onto the coupon. TCgbGenerator makes the
 * random choice on its own, without the database.
 */
#include "betting/GeneratedBets.h"

#include "base/Clock.h"
#include "betting/BetBook.h"
#include "betting/BetOrder.h"
#include "coupon/CouponWords.h"
#include "storage/Database.h"
#include "storage/Transaction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace kalvo_server {

namespace {

// A whole attempt starts again from another order of the fixtures; after this many the wanted win
// is taken to be out of reach of what is on offer.
constexpr int Attempts = 300;

// Puts the message in the reply twice: once as the refusal and again under BETERRMSG.
void Refuse(TReply& reply, int code, const std::string& message) {
    reply.Refuse(code, message);
    reply.Set("BETERRMSG", message);
}

// Reads a comma separated list of amounts already in cents, each through the strict ParseId, so
// "500,1000,x" gives {500, 1000} and the unreadable item is dropped without error; empty text
// gives an empty list.
std::vector<std::int64_t> AmountList(const std::string& text) {
    std::vector<std::int64_t> amounts;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (const auto cents = ParseId(item))
            amounts.push_back(*cents);
    return amounts;
}

struct TOffered {
    std::vector<std::int64_t> Stakes;
    std::vector<std::int64_t> Wins;
};

// The stakes and wins come from the terminal's shop. An unknown terminal gives two empty lists,
// and then Generate refuses every amount.
TOffered Offered(TDatabase& db, std::int64_t terminalId) {
    TStatement& q = db.Query("SELECT s.cgb_stakes, s.cgb_wins FROM terminals t JOIN shops s ON s.id = "
                             "t.shop_id WHERE t.id = ?1");
    q.Bind(1, terminalId);
    TOffered offered;
    if (q.Step())
        offered = {AmountList(q.Text(0)), AmountList(q.Text(1))};
    q.Reset();
    return offered;
}

bool Contains(const std::vector<std::int64_t>& list, std::int64_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Writes the size under count and the amounts, formatted from cents, under key1..keyN counting
// from 1, e.g. SCOUNT=2, SAMOUNT_1, SAMOUNT_2.
void AddAmounts(TReply& reply, const std::string& count, const std::string& key,
                const std::vector<std::int64_t>& amounts) {
    reply.Set(count, static_cast<std::int64_t>(amounts.size()));
    for (std::size_t i = 0; i < amounts.size(); ++i)
        reply.Set(key + std::to_string(i + 1), FormatCents(amounts[i]));
}

// Rounded to two decimals by printf, the form the total odds take both in TOT_ODDS and in the
// PLACE order StoredOrder builds.
std::string OddsText(double odds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", odds);
    return text;
}

// Each thread has its own engine, seeded once from random_device, so concurrent requests never
// share its state and need no lock.
std::mt19937& Random() {
    thread_local std::mt19937 random{std::random_device{}()};
    return random;
}

// Generate calls this inside a transaction, so the cleanup and the new coupon commit together.
// Coupons that expired unplaced are deleted first. Their selections go before the coupons, because
// the first DELETE finds them through those coupon rows. Placed coupons are kept for replays.
std::int64_t Store(TDatabase& db, const TSession& session, std::int64_t stake, std::int64_t win,
                   const std::vector<TCgbFixture>& fixtures, const std::vector<TCgbPick>& picks) {
    const TClock::TTime now = TClock::Current();
    TStatement& clean = db.Query("DELETE FROM generated_selections WHERE coupon_id IN (SELECT id FROM"
                                 " generated_coupons WHERE bet_id IS NULL AND expires_at <= ?1)");
    clean.Bind(1, TClock::Format(now));
    clean.Run();
    TStatement& cleanCoupons =
        db.Query("DELETE FROM generated_coupons WHERE bet_id IS NULL AND expires_at <= ?1");
    cleanCoupons.Bind(1, TClock::Format(now));
    cleanCoupons.Run();

    TStatement& q = db.Query("INSERT INTO generated_coupons (terminal_id, stake_cents, win_cents, created_at,"
                             " expires_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    q.Bind(1, session.TerminalId).Bind(2, stake).Bind(3, win).Bind(4, TClock::Format(now));
    q.Bind(5, TClock::Format(now + std::chrono::seconds(TGeneratedBets::LifetimeSeconds)));
    q.Run();
    // Read straight after the coupon insert, so it is the coupon's id that each selection row
    // points to.
    const std::int64_t id = db.LastInsertId();
    // Positions count from 1 in pick order, and each row keeps the price the coupon was generated
    // at.
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const TCgbFixture& f = fixtures[picks[i].Fixture];
        const TCgbOutcome& o = f.Outcomes[picks[i].Outcome];
        TStatement& s =
            db.Query("INSERT INTO generated_selections (coupon_id, position, event_id, outcome_id,"
                     " outcome_code, price) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        s.Bind(1, id).Bind(2, static_cast<std::int64_t>(i + 1)).Bind(3, f.EventId).Bind(4, o.Id);
        s.Bind(5, o.Code).Bind(6, o.Price);
        s.Run();
    }
    return id;
}

// The kick-off in the shop's time, the month counted from 0 as the terminal reads it.
void AddKickoff(TReply& reply, const std::string& n, const std::string& utc, const std::string& zone) {
    // A kick-off that cannot be read leaves that fixture without KO_ fields; the coupon is still
    // sent.
    const auto time = TClock::Parse(utc);
    if (!time)
        return;
    // The local time is cut at fixed offsets (year 0–3, month 5–6, day 8–9, hour 11–12, minute
    // 14–15), so FormatIn's text must keep that layout. A part that does not read as a number
    // becomes 0, which makes the month -1.
    const std::string local = TClock::FormatIn(*time, zone);
    const auto part = [&](std::size_t at, std::size_t length) {
        return static_cast<int>(TFormData::ParseInt(local.substr(at, length)).value_or(0));
    };
    reply.Set("KO_YEAR_" + n, part(0, 4));
    reply.Set("KO_MONTH_" + n, part(5, 2) - 1);
    reply.Set("KO_DAY_" + n, part(8, 2));
    reply.Set("KO_HOUR_" + n, part(11, 2));
    reply.Set("KO_MIN_" + n, part(14, 2));
}

void AddCoupon(TReply& reply, std::int64_t id, const std::vector<TCgbFixture>& fixtures,
               const std::vector<TCgbPick>& picks, const std::string& zone, const TCouponWords& words) {
    // FIX_n counts from 1 in pick order, the same order Store gave the positions, so FIX_n matches
    // selection n of the later placing. Every pick is sent as bet type 1, the only type
    // OpenFixtures reads.
    reply.Set("CGBID", id);
    reply.Set("ITEM_COUNT", static_cast<std::int64_t>(picks.size()));
    // Multiplied from the same prices in the same order as StoredOrder, so it matches the total
    // that the placing sends.
    reply.Set("TOT_ODDS", OddsText(TCgbGenerator::TotalOdds(fixtures, picks)));
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const TCgbFixture& f = fixtures[picks[i].Fixture];
        const TCgbOutcome& o = f.Outcomes[picks[i].Outcome];
        const std::string n = std::to_string(i + 1);
        reply.Set("FIX_" + n + "_Objectid", o.Id);
        reply.Set("FIX_" + n + "_MARK", o.Code);
        reply.Set("FIX_" + n + "_BetType", 1);
        reply.Set("FIX_" + n + "_Team", words.Selection(o.Name));
        reply.Set("FIX_" + n + "_Event", f.Home + " - " + f.Away);
        reply.Set("FIX_" + n + "_League", f.League);
        reply.Set("FIX_" + n + "_Odds", FormatCents(o.Price));
        AddKickoff(reply, n, f.Kickoff, zone);
    }
}

// The money of the coupon as its placing will print it, so the counter can tell the customer before
// the bet is placed. A coupon whose figures do not fit in cents says nothing here; its placing refuses it.
void AddFigures(TDatabase& db, TReply& reply, const TSession& session, std::int64_t stakeCents,
                double totalOdds, int selections) {
    // If there are no terms for the terminal, or ComputeFigures gives nothing, all six figures are
    // left out together.
    const std::optional<TTerminalTerms> terms = TBetBook::Terms(db, session.TerminalId);
    const std::optional<TBetFigures> f =
        terms ? ComputeFigures(stakeCents, totalOdds, selections, terms->Bet) : std::nullopt;
    if (!f)
        return;
    reply.Set("GROSSTAKE", FormatCents(f->GrossStake));
    reply.Set("STAKETAX", FormatCents(f->StakeTax));
    reply.Set("NETSTAKE", FormatCents(f->NetStake));
    reply.Set("MAXWIN", FormatCents(f->MaxWin));
    reply.Set("WINBONUS", FormatCents(f->WinBonus));
    reply.Set("WINTAX", FormatCents(f->WinTax));
}

struct TStoredCoupon {
    std::int64_t TerminalId = 0;
    std::int64_t StakeCents = 0;
    std::int64_t WinCents = 0;
    std::string ExpiresAt;
    std::optional<std::int64_t> BetId;
};

// bet_id stays NULL while the coupon is unplaced; Place uses it to tell a first placing from a
// repeat.
std::optional<TStoredCoupon> FindCoupon(TDatabase& db, std::int64_t id) {
    TStatement& q =
        db.Query("SELECT terminal_id, stake_cents, win_cents, expires_at, bet_id FROM generated_coupons"
                 " WHERE id = ?1");
    q.Bind(1, id);
    std::optional<TStoredCoupon> found;
    if (q.Step()) {
        found = TStoredCoupon{q.Int(0), q.Int(1), q.Int(2), q.Text(3), std::nullopt};
        if (!q.IsNull(4))
            found->BetId = q.Int(4);
    }
    q.Reset();
    return found;
}

// The stored coupon as an order of PLACE, at the prices it was generated at: placing it checks them
// against the current ones.
TPlaceOrder StoredOrder(TDatabase& db, std::int64_t id, std::int64_t stakeCents) {
    // The selections are read in position order as bet type 1. The total is the product of the
    // stored prices, e.g. 150 and 200 give 1.5 × 2.0 = "3.00".
    TPlaceOrder order;
    order.StakeCents = stakeCents;
    double total = 1.0;
    TStatement& q = db.Query("SELECT event_id, outcome_id, outcome_code, price FROM generated_selections"
                             " WHERE coupon_id = ?1 ORDER BY position");
    q.Bind(1, id);
    while (q.Step()) {
        TOrderSelection s;
        s.BetType = 1;
        s.EventId = q.Int(0);
        s.ObjectId = q.Int(1);
        s.OutcomeCode = static_cast<int>(q.Int(2));
        // Prices are held in hundredths, so 150 is sent as "1.50", as a PLACE request would carry
        // it.
        s.OddsText = FormatCents(q.Int(3));
        total *= static_cast<double>(q.Int(3)) / 100.0;
        order.Selections.push_back(std::move(s));
    }
    q.Reset();
    order.TotalOddsText = OddsText(total);
    return order;
}

} // namespace

double TCgbGenerator::TotalOdds(const std::vector<TCgbFixture>& fixtures,
                                const std::vector<TCgbPick>& picks) {
    double total = 1.0;
    for (const TCgbPick& p : picks)
        total *= static_cast<double>(fixtures[p.Fixture].Outcomes[p.Outcome].Price) / 100.0;
    return total;
}

// Works in cents. Stake 1000 and win 10000 at odds 9.6 give 9600, which is 400 off and within 5%
// of 10000 (500), so true; at 9.4 the gap is 600 and the result is false.
bool TCgbGenerator::WithinTolerance(double totalOdds, std::int64_t stakeCents, std::int64_t winCents) {
    const double win = static_cast<double>(winCents);
    return std::abs(totalOdds * static_cast<double>(stakeCents) - win) <= Tolerance * win;
}

std::optional<std::vector<TCgbPick>> TCgbGenerator::Pick(const std::vector<TCgbFixture>& fixtures,
                                                         std::int64_t stakeCents, std::int64_t winCents,
                                                         std::mt19937& random) {
    // There is no coupon for a stake of zero or less, for a win not above the stake (total odds
    // must exceed 1), or when there are no fixtures.
    if (stakeCents <= 0 || winCents <= stakeCents || fixtures.empty())
        return std::nullopt;
    // Sets the band the total odds must land in: stake 1000 and win 10000 give a target of 10 and
    // a band from 9.5 to 10.5.
    const double target = static_cast<double>(winCents) / static_cast<double>(stakeCents);
    const double low = target * (1.0 - Tolerance);
    const double high = target * (1.0 + Tolerance);
    std::vector<std::size_t> order(fixtures.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;

    // Each attempt walks every fixture once in a fresh random order with empty picks, so a coupon
    // never holds two outcomes of one fixture.
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        std::shuffle(order.begin(), order.end(), random);
        std::vector<TCgbPick> picks;
        double total = 1.0;
        int folds = 1;
        for (const std::size_t f : order) {
            const auto& outcomes = fixtures[f].Outcomes;
            std::vector<std::size_t> finishing;
            std::vector<std::size_t> building;
            // Sorts the outcomes into finishing ones and building ones. A finishing outcome lands
            // the total in the band, and the coupon then has as many selections as its strictest
            // minimum needs. A building outcome leaves the total still below the band. An outcome
            // that overshoots, or that lands in the band too early for its minimum, is never
            // taken.
            for (std::size_t o = 0; o < outcomes.size(); ++o) {
                const double reached = total * static_cast<double>(outcomes[o].Price) / 100.0;
                // The strictest minimum so far, this outcome's included: if the first pick has
                // MinFolds 3, two more selections must follow before the coupon may finish.
                const int needs = std::max(folds, outcomes[o].MinFolds);
                const auto count = static_cast<int>(picks.size()) + 1;
                // A building pick must leave room for a finishing one. With 19 picks made, count
                // is 20, so only a finishing outcome can be taken and a coupon never passes
                // MaxSelections.
                if (reached >= low && reached <= high && needs <= count)
                    finishing.push_back(o);
                else if (reached < low && needs <= MaxSelections && count < MaxSelections)
                    building.push_back(o);
            }
            const auto choose = [&](const std::vector<std::size_t>& from) {
                return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
            };
            // Finishing is always preferred, so the coupon ends at the first fixture that can
            // close it.
            if (!finishing.empty()) {
                picks.push_back({f, choose(finishing)});
                return picks;
            }
            // A fixture with nothing usable is passed over. An attempt that runs out of fixtures
            // still below the band starts again with a new shuffle.
            if (building.empty())
                continue;
            const std::size_t o = choose(building);
            total *= static_cast<double>(outcomes[o].Price) / 100.0;
            folds = std::max(folds, outcomes[o].MinFolds);
            picks.push_back({f, o});
        }
    }
    return std::nullopt;
}

// Reads one row per outcome ordered by event and folds consecutive rows of one event into a
// fixture; the ORDER BY e.id is what keeps an event's rows together. The fixture set's name
// becomes League, and only future kick-offs are read.
std::vector<TCgbFixture> TGeneratedBets::OpenFixtures(TDatabase& db) {
    TStatement& q = db.Query(
        "SELECT e.id, fs.name, e.kickoff, o.id, o.outcome_code, o.price, o.min_folds, o.name"
        " FROM events e JOIN fixture_sets fs ON fs.id = e.fixture_set_id JOIN outcomes o ON o.event_id = e.id"
        " WHERE fs.kind = 1 AND e.offer_code = 'X' AND e.status = 'open' AND e.kickoff > ?1"
        " AND o.bet_type = 1 AND o.outcome_code IN (4, 2, 1) ORDER BY e.id, o.id");
    q.Bind(1, TClock::Now());
    std::vector<TCgbFixture> fixtures;
    while (q.Step()) {
        if (fixtures.empty() || fixtures.back().EventId != q.Int(0))
            fixtures.push_back(TCgbFixture{q.Int(0), q.Text(1), {}, {}, q.Text(2), {}});
        TCgbFixture& f = fixtures.back();
        TCgbOutcome o{q.Int(3), static_cast<int>(q.Int(4)), q.Int(5), static_cast<int>(q.Int(6)), q.Text(7)};
        // Home and Away are the names of outcome codes 4 and 1. A fixture lacking one of them
        // shows an empty name in its event text.
        if (o.Code == 4)
            f.Home = o.Name;
        if (o.Code == 1)
            f.Away = o.Name;
        f.Outcomes.push_back(std::move(o));
    }
    q.Reset();
    return fixtures;
}

// A terminal without lists gets SCOUNT=0 and PCOUNT=0.
void TGeneratedBets::Params(TDatabase& db, const TSession& session, TReply& reply) {
    const TOffered offered = Offered(db, session.TerminalId);
    AddAmounts(reply, "SCOUNT", "SAMOUNT_", offered.Stakes);
    AddAmounts(reply, "PCOUNT", "PAMOUNT_", offered.Wins);
}

void TGeneratedBets::Generate(TDatabase& db, const TSession& session, const TFormData& form, TReply& reply) {
    // Every refusal says CGBID=-1 as well: the terminal reads that before anything else.
    const auto refuse = [&reply](int code, const std::string& message) {
        Refuse(reply, code, message);
        reply.Set("CGBID", -1);
    };
    const TOffered offered = Offered(db, session.TerminalId);
    const auto stake = ParseAmountCents(form.Value("stake"));
    const auto win = ParseAmountCents(form.Value("win"));
    // Only amounts from the shop's own lists are accepted. An unreadable amount is refused as not
    // offered.
    if (!stake || !Contains(offered.Stakes, *stake))
        return refuse(CgbCode::AmountNotOffered, "This stake is not offered for computer generated bets.");
    if (!win || !Contains(offered.Wins, *win))
        return refuse(CgbCode::AmountNotOffered, "This win is not offered for computer generated bets.");
    // Pick also returns nothing when the win is not above the stake, but this gives the customer
    // its own message.
    if (*stake >= *win)
        return refuse(CgbCode::AmountNotOffered, "The stake must be lower than the win.");

    const std::vector<TCgbFixture> fixtures = OpenFixtures(db);
    const auto picks = TCgbGenerator::Pick(fixtures, *stake, *win, Random());
    if (!picks)
        return refuse(CgbCode::NoCoupon, "No coupon of the open fixtures gives a win of " +
                                             FormatCents(*win) + " for a stake of " + FormatCents(*stake) +
                                             ". Choose another stake or win.");
    // The coupon is committed before its reply is built, so the id sent as CGBID already names a
    // stored coupon.
    TTransaction transaction(db);
    const std::int64_t id = Store(db, session, *stake, *win, fixtures, *picks);
    transaction.Commit();
    // The same fixtures vector Pick chose from is passed on, so the pick indexes still point at
    // the right fixtures and outcomes.
    AddCoupon(reply, id, fixtures, *picks, TBetBook::ShopTimeZone(db, session.TerminalId),
              TCouponWords::OfTerminal(db, session.TerminalId));
    AddFigures(db, reply, session, *stake, TCgbGenerator::TotalOdds(fixtures, *picks),
               static_cast<int>(picks->size()));
}

void TGeneratedBets::Place(TDatabase& db, const TTextTable& texts, const TSession& session,
                           const TFormData& form, TReply& reply) {
    const auto id = ParseId(form.Value("CGBID"));
    // Opened before the coupon is read, so reading bet_id and later writing it happen in one
    // transaction.
    TTransaction transaction(db);
    const auto coupon = id ? FindCoupon(db, *id) : std::nullopt;
    // Another counter's coupon is answered as an unknown one: its id tells this counter nothing.
    if (!coupon || coupon->TerminalId != session.TerminalId)
        return Refuse(reply, CgbCode::UnknownCoupon, "There is no generated coupon of this number.");
    if (coupon->BetId) {
        // Sent again (its reply was lost, or the button pressed twice): the first bet's answer.
        TBetBook::ReplayBet(db, *coupon->BetId, reply);
        return;
    }
    // The expiry is compared as text with TClock::Now(), the same way OpenFixtures compares
    // kick-offs.
    if (coupon->ExpiresAt <= TClock::Now())
        return Refuse(reply, CgbCode::ExpiredCoupon,
                      "This generated coupon has expired. Generate a new one.");
    // STAKE and CGBPAYOUT are optional. When sent, each must equal the stored amount; a value that
    // cannot be read also fails, since an empty optional never equals a number.
    const auto sentStake = ParseAmountCents(form.Value("STAKE"));
    const auto sentWin = ParseAmountCents(form.Value("CGBPAYOUT"));
    if ((form.Has("STAKE") && sentStake != coupon->StakeCents) ||
        (form.Has("CGBPAYOUT") && sentWin != coupon->WinCents))
        return Refuse(reply, CgbCode::AmountNotOffered,
                      "The stake or win differs from the generated coupon's. Generate a new one.");

    std::int64_t betId = 0;
    const TPlaceOrder order = StoredOrder(db, *id, coupon->StakeCents);
    // On refusal, or when no bet id came back, it returns before Commit. bet_id is then not
    // written, and the coupon can be placed again until it expires.
    if (!TBetBook::PlaceNew(db, texts, session, order, false, reply, betId) || betId == 0)
        return;
    // Marking the coupon with its bet is what makes a repeated PLACECGB replay this bet instead of
    // placing a second one.
    TStatement& q = db.Query("UPDATE generated_coupons SET bet_id = ?1 WHERE id = ?2");
    q.Bind(1, betId).Bind(2, *id);
    q.Run();
    transaction.Commit();
}

// Binds the three steps to their scripts. All three run with a session, and only placecgb takes
// the server texts, which it passes to the bet placing.
void TGeneratedBetRoutes::Register(TRouter& router) {
    router.SessionScript("getcgbparams",
                         [](TRequestContext& context, const TSession& session, TReply& reply) {
                             TGeneratedBets::Params(context.Db(), session, reply);
                         });
    router.SessionScript("gencgb", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TGeneratedBets::Generate(context.Db(), session, context.Form(), reply);
    });
    router.SessionScript("placecgb", [](TRequestContext& context, const TSession& session, TReply& reply) {
        TGeneratedBets::Place(context.Db(), context.Server().Texts, session, context.Form(), reply);
    });
}

} // namespace kalvo_server
