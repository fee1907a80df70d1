/*
 * Places bets at a counter. Place parses the form and, inside a commit group, replays a slip sent
 * again under the same RND or hands a new one to PlaceNew. PlaceNew reads the counter's terms,
 * checks selections and prices, and works out the figures. It then refuses a stake below the
 * minimum, refuses one above a limit (possibly recording an authorisation offer), or calls Insert.
 * Insert writes the bet, its selections and a drawer entry, numbers the receipt per counter, and
 * keeps the reply lines with the bet for ReplayBet. PlaceAuthorised repeats the checks at the
 * amount a trader allowed.
 */
#include "betting/BetBook.h"

#include "base/Clock.h"
#include "base/MoneyRate.h"
#include "betting/ReceiptCaptions.h"
#include "coupon/PrebetCodes.h"
#include "drawer/Drawer.h"
#include "storage/CommitGroup.h"
#include "storage/Database.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace kalvo_server {

namespace {

using TLines = std::vector<std::pair<std::string, std::string>>;

// The message goes both into the refusal and into BETERRMSG.
void Refuse(TReply& reply, int code, const std::string& message) {
    reply.Refuse(code, message);
    reply.Set("BETERRMSG", message);
}

void Refuse(TReply& reply, const TOrderError& error) {
    Refuse(reply, error.Code, error.Message);
}

// The receipt figures of a placed bet; kept with the bet so a repeated request gets the same answer.
// placedAt is in the shop's own time: the receipt is read at its counter.
TLines ReceiptLines(std::int64_t betId, std::int64_t receipt, const std::string& prebet, const TBetFigures& f,
                    const TReceiptCaptions& captions, const std::string& placedAt) {
    // Some figures are sent under two keys (BETID and TRANSNUM, GROSSTAKE and GRSTAKE, STAKETAX
    // and TAX). The date parts are cut at fixed positions of the "YYYY-MM-DD HH:MM:SS" form: year
    // 0 to 3, month 5 to 6, day 8 to 9, hour 11 to 12, minute 14 to 15, second 17 to 18.
    TLines lines = {
        {"RECEIPT", std::to_string(receipt)},
        {"BETID", std::to_string(betId)},
        {"TRANSNUM", std::to_string(betId)},
        {"GROSSTAKE", FormatCents(f.GrossStake)},
        {"GRSTAKE", FormatCents(f.GrossStake)},
        {"NETSTAKE", FormatCents(f.NetStake)},
        {"STAKETAX", FormatCents(f.StakeTax)},
        {"TAX", FormatCents(f.StakeTax)},
        {"MAXWIN", FormatCents(f.MaxWin)},
        {"WINBONUS", FormatCents(f.WinBonus)},
        {"WINTAX", FormatCents(f.WinTax)},
        {"WBDESC", captions.Bonus},
        {"WTDESC", captions.WinTax},
        {"WINBTCAPTION", captions.BeforeTax},
        {"WINATCAPTION", captions.AfterTax},
        {"DATEYEAR", placedAt.substr(0, 4)},
        {"DATEMONTH", placedAt.substr(5, 2)},
        {"DATEDAY", placedAt.substr(8, 2)},
        {"DATEHOUR", placedAt.substr(11, 2)},
        {"DATEMIN", placedAt.substr(14, 2)},
        {"DATESEC", placedAt.substr(17, 2)},
        {"PREBETCODE", prebet},
        {"XBDO", "0"},
    };
    return lines;
}

// One key=value per line. SetAll reads it back, splitting at the first '=', so a value may hold
// '=' but a key may not.
std::string Store(const TLines& lines) {
    std::string text;
    for (const auto& [key, value] : lines)
        text += key + "=" + TReply::Clean(value) + "\n";
    return text;
}

// Lines without '=' are skipped, and empty stored text sets nothing.
void SetAll(TReply& reply, const std::string& stored) {
    std::istringstream in(stored);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            reply.Set(line.substr(0, eq), line.substr(eq + 1));
    }
}

bool SameBetType(int sent, int offered) {
    // Bet type 9 is compared as type 1 on either side, so the two match each other.
    const auto plain = [](int t) { return t == 9 ? 1 : t; };
    return plain(sent) == plain(offered);
}

struct TExisting {
    std::int64_t Id = 0;
    std::string Fingerprint;
    std::int64_t Receipt = 0;
};

// An RND identifies a slip only within one terminal session.
std::optional<TExisting> FindByRnd(TDatabase& db, const TSession& session, std::uint32_t rnd) {
    TStatement& q = db.Query("SELECT id, fingerprint, receipt_number FROM bets"
                             " WHERE terminal_id = ?1 AND session_id = ?2 AND rnd = ?3");
    q.Bind(1, session.TerminalId).Bind(2, session.LoginId).Bind(3, static_cast<std::int64_t>(rnd));
    std::optional<TExisting> found;
    if (q.Step())
        found = TExisting{q.Int(0), q.Text(1), q.Int(2)};
    q.Reset();
    return found;
}

// Keeps the whole order body and its fingerprint with status 1 (Offered), so an authorisation can
// rebuild the bet later. Returns the new request's id, which PlaceNew sends as BETID.
std::int64_t OfferAuthorisation(TDatabase& db, const TSession& session, const TPlaceOrder& order, int code,
                                std::int64_t allowedCents) {
    TStatement& q = db.Query(
        "INSERT INTO authorisations (terminal_id, session_id, operator_id, rnd, fingerprint, order_body,"
        " refusal_code, requested_cents, allowed_cents, status, created_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, ?10)");
    q.Bind(1, session.TerminalId).Bind(2, session.LoginId).Bind(3, session.OperatorId);
    // An RND of 0 is stored as NULL, as Insert does for bets.
    if (order.Rnd != 0)
        q.Bind(4, static_cast<std::int64_t>(order.Rnd));
    else
        q.BindNull(4);
    q.Bind(5, order.Fingerprint()).Bind(6, order.Body()).Bind(7, code).Bind(8, order.StakeCents);
    q.Bind(9, allowedCents).Bind(10, TClock::Now());
    q.Run();
    return db.LastInsertId();
}

// The product of the decimal prices: 1.50, 2.00 and 1.20 give 3.60. An empty list gives 1.0.
double TotalOdds(const std::vector<TPricedSelection>& selections) {
    double total = 1.0;
    for (const auto& s : selections)
        total *= s.Price;
    return total;
}

} // namespace

// Empty text when the terminal or its shop has no row.
std::string TBetBook::ShopTimeZone(TDatabase& db, std::int64_t terminalId) {
    TStatement& q =
        db.Query("SELECT s.time_zone FROM terminals t JOIN shops s ON s.id = t.shop_id WHERE t.id = ?1");
    q.Bind(1, terminalId);
    const std::string zone = q.Step() ? q.Text(0) : std::string();
    q.Reset();
    return zone;
}

// min_stake is read in whole units and made cents by multiplying by 100. The two tax columns are
// whole per cent, made basis points: 20 becomes 2000. The LEFT JOIN keeps a terminal without a
// shop; the bonus fields then keep their defaults and the region falls back to 1.
std::optional<TTerminalTerms> TBetBook::Terms(TDatabase& db, std::int64_t terminalId) {
    TStatement& q =
        db.Query("SELECT t.min_stake, t.stake_tax, t.max_stake_cents, t.max_win_cents, t.authorize_enabled,"
                 " t.win_tax_percent, t.win_tax_threshold_cents, s.time_zone, s.bonus_from_selections,"
                 " s.bonus_max_percent, COALESCE(s.region_id, 1)"
                 " FROM terminals t LEFT JOIN shops s ON s.id = t.shop_id WHERE t.id = ?1");
    q.Bind(1, terminalId);
    std::optional<TTerminalTerms> terms;
    if (q.Step()) {
        terms = TTerminalTerms{};
        terms->MinStakeCents = q.Int(0) * 100;
        terms->Bet.StakeTaxBasisPoints = TMoneyRate::FromPercent(q.Int(1));
        terms->MaxStakeCents = q.Int(2);
        terms->MaxWinCents = q.Int(3);
        terms->AuthorizeEnabled = q.Int(4) != 0;
        terms->Bet.WinTaxBasisPoints = TMoneyRate::FromPercent(q.Int(5));
        terms->Bet.WinTaxThresholdCents = q.Int(6);
        terms->TimeZone = q.Text(7);
        if (!q.IsNull(8)) {
            terms->Bet.BonusFromSelections = static_cast<int>(q.Int(8));
            terms->Bet.MaxBonusPercent = static_cast<int>(q.Int(9));
        }
        terms->Region = static_cast<int>(q.Int(10));
    }
    q.Reset();
    return terms;
}

// Builds TBetTerms positionally from the five columns, so the SELECT must list them in the order
// of the struct's members.
std::optional<TBetTerms> TBetBook::PlacedTerms(TDatabase& db, std::int64_t betId) {
    TStatement& q =
        db.Query("SELECT stake_tax_bp, win_tax_bp, win_tax_threshold_cents, bonus_from_selections,"
                 " bonus_max_percent FROM bets WHERE id = ?1");
    q.Bind(1, betId);
    std::optional<TBetTerms> terms;
    if (q.Step())
        terms =
            TBetTerms{q.Int(0), q.Int(1), q.Int(2), static_cast<int>(q.Int(3)), static_cast<int>(q.Int(4))};
    q.Reset();
    return terms;
}

// Returns the first error in slip order, so the terminal hears of one problem at a time. With
// checkPrices false, changed prices and a changed total are let through.
std::variant<std::vector<TPricedSelection>, TOrderError>
TBetBook::CheckSelections(TDatabase& db, const TPlaceOrder& order, bool checkPrices) {
    const std::string now = TClock::Now();
    std::vector<TPricedSelection> priced;
    std::int64_t foldsNeeded = 1;
    std::string foldsTitle;
    std::set<std::int64_t> matches;
    for (std::size_t i = 0; i < order.Selections.size(); ++i) {
        const TOrderSelection& s = order.Selections[i];
        const std::string n = std::to_string(i + 1);
        TStatement& q = db.Query(
            "SELECT o.event_id, o.bet_type, o.outcome_code, o.price, o.price_uk, o.price_us, o.min_folds, "
            "o.name,"
            " e.event_code, e.title, e.kickoff, e.status, COALESCE(e.fixture_id, e.id)"
            " FROM outcomes o JOIN events e ON e.id = o.event_id WHERE o.id = ?1");
        q.Bind(1, s.ObjectId);
        // The outcome must exist and belong to the event, bet type and outcome code the terminal
        // sent.
        if (!q.Step() || q.Int(0) != s.EventId || !SameBetType(s.BetType, static_cast<int>(q.Int(1))) ||
            q.Int(2) != s.OutcomeCode) {
            q.Reset();
            return TOrderError{BetCode::UnknownSelection,
                               "Selection " + n + ": outcome " + std::to_string(s.ObjectId) + " of event " +
                                   std::to_string(s.EventId) + " is not on offer."};
        }
        // Prices are stored in hundredths: 185 becomes 1.85.
        TPricedSelection p{s, q.Text(8), q.Text(9), q.Text(7), static_cast<double>(q.Int(3)) / 100.0};
        const std::string decimal = FormatCents(q.Int(3));
        // The odds the terminal sent may match the current price in decimal, UK or US form.
        const bool priceKnown = s.OddsText == decimal || s.OddsText == q.Text(4) || s.OddsText == q.Text(5);
        // Times compare as "YYYY-MM-DD HH:MM:SS" text, which sorts like the times themselves. The
        // event must be open and its kick-off still ahead.
        const bool open = q.Text(11) == "open" && q.Text(10) > now;
        // Matches are keyed by fixture, or by event where there is none; a failed insert means the
        // match is on the slip twice.
        const bool sameMatch = !matches.insert(q.Int(12)).second;
        // Keeps the largest min_folds on the slip and the title of the event that set it.
        if (q.Int(6) > foldsNeeded) {
            foldsNeeded = q.Int(6);
            foldsTitle = p.Title;
        }
        // Reset comes before any of the returns below, so the cached statement is free for the
        // next selection or call.
        q.Reset();
        // The offers of one match are not independent (a home win is also "home or draw"), so a bet
        // priced as their product would pay far more than the chance it took.
        if (sameMatch)
            return TOrderError{BetCode::SameMatchTwice, "A bet may hold only one selection of each match; " +
                                                            p.Title + " is on it more than once."};
        if (!open)
            return TOrderError{BetCode::EventClosed, p.Title + " has started; it takes no more bets."};
        if (checkPrices && !priceKnown)
            return TOrderError{BetCode::PriceChanged, "The price of " + p.Name + " in " + p.Title +
                                                          " is now " + decimal +
                                                          ". Take the new price and place again."};
        priced.push_back(std::move(p));
    }
    // An outcome with min_folds 3 on a two-selection slip is refused here.
    if (foldsNeeded > static_cast<std::int64_t>(priced.size()))
        return TOrderError{BetCode::TooFewSelections, foldsTitle + " needs at least " +
                                                          std::to_string(foldsNeeded) +
                                                          " selections on the bet."};
    if (checkPrices) {
        const double total = TotalOdds(priced);
        const auto sent = ParseTotalOdds(order.TotalOddsText);
        // Two decimals round the total; past what a double holds to the cent, its own precision does.
        if (!sent || std::fabs(*sent - total) > std::max(0.011, total * 1e-12)) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", total);
            return TOrderError{BetCode::PriceChanged, std::string("The total odds are now ") + text +
                                                          ". Check the prices and place again."};
        }
    }
    return priced;
}

// The caller has checked the selections and figures already. Insert writes every row of the bet
// within the caller's transaction and returns the id with the stored reply text.
TBetBook::TPlaced TBetBook::Insert(TDatabase& db, const TTextTable& texts, const TSession& session,
                                   const TPlaceOrder& order, const std::string& fingerprint,
                                   const std::vector<TPricedSelection>& selections, const TBetFigures& f,
                                   const TTerminalTerms& counter, double totalOdds,
                                   std::optional<std::int64_t> authorisationId) {
    const TBetTerms& terms = counter.Bet;
    const TClock::TTime placedAt = TClock::Current();
    const std::string now = TClock::Format(placedAt);
    // Receipt numbers count per counter. Writing the counter's row first makes two sessions of one
    // counter placing at once take turns: on PostgreSQL the second waits, fails as a serialisation
    // failure and runs again, then counts the first one's bet. A column that is no key: writing the
    // key would have SQLite look through every table that refers to the counter, its bets included.
    db.Query("UPDATE terminals SET name = name WHERE id = ?1").Bind(1, session.TerminalId).Run();
    // The receipt number is the counter's highest so far plus 1, counted in the same statement;
    // RETURNING hands back both the id and that number.
    TStatement& q = db.Query(
        "INSERT INTO bets (terminal_id, session_id, operator_id, rnd, fingerprint, receipt_number, placed_at,"
        " stake_cents, stake_tax_cents, net_stake_cents, total_odds, potential_win_cents, win_bonus_cents,"
        " win_tax_cents, selection_count, authorisation_id,"
        " stake_tax_bp, win_tax_bp, win_tax_threshold_cents, bonus_from_selections, bonus_max_percent)"
        " VALUES (?1, ?2, ?3, ?4, ?5, (SELECT COALESCE(MAX(receipt_number), 0) + 1 FROM bets WHERE "
        "terminal_id = ?1),"
        " ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)"
        " RETURNING id, receipt_number");
    q.Bind(1, session.TerminalId).Bind(2, session.LoginId).Bind(3, session.OperatorId);
    // A new order's RND was looked up just before, in this transaction. An authorised one's may have
    // gone to another slip while the trader decided; that bet keeps it.
    if (order.Rnd != 0 && !(authorisationId && FindByRnd(db, session, order.Rnd)))
        q.Bind(4, static_cast<std::int64_t>(order.Rnd));
    else
        q.BindNull(4);
    q.Bind(5, fingerprint).Bind(6, now).Bind(7, f.GrossStake).Bind(8, f.StakeTax).Bind(9, f.NetStake);
    q.Bind(10, totalOdds).Bind(11, f.NetWin()).Bind(12, f.WinBonus).Bind(13, f.WinTax);
    q.Bind(14, static_cast<std::int64_t>(selections.size()));
    if (authorisationId)
        q.Bind(15, *authorisationId);
    else
        q.BindNull(15);
    // The terms go with the bet: settling it later must not depend on what the counter charges then.
    q.Bind(16, terms.StakeTaxBasisPoints).Bind(17, terms.WinTaxBasisPoints);
    q.Bind(18, terms.WinTaxThresholdCents);
    q.Bind(19, terms.BonusFromSelections).Bind(20, terms.MaxBonusPercent);
    if (!q.Step())
        throw TDatabaseError("the new bet has no id");
    const std::int64_t betId = q.Int(0);
    const std::int64_t receipt = q.Int(1);
    q.Run();
    q.Reset();
    // The gross stake enters the counter's drawer under the bet's id and the operator.
    TDrawer::Record(db, session.TerminalId, DrawerKind::Stake, betId, f.GrossStake, session.OperatorId);

    for (std::size_t i = 0; i < selections.size(); ++i) {
        const TPricedSelection& s = selections[i];
        // Selections are numbered from 1 in slip order, each keeping the price used and the sent
        // odds text.
        TStatement& sel = db.Query("INSERT INTO bet_selections (bet_id, position, event_code, title, "
                                   "selection, odds, event_id, outcome_id,"
                                   " bet_type, odds_text, outcome_code, check_number) VALUES (?1, ?2, ?3, "
                                   "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        sel.Bind(1, betId).Bind(2, static_cast<std::int64_t>(i + 1)).Bind(3, s.EventCode).Bind(4, s.Title);
        sel.Bind(5, s.Name).Bind(6, s.Price).Bind(7, s.Order.EventId).Bind(8, s.Order.ObjectId);
        sel.Bind(9, s.Order.BetType).Bind(10, s.Order.OddsText).Bind(11, s.Order.OutcomeCode);
        sel.Bind(12, s.Order.CheckNumber);
        sel.Run();
    }

    std::vector<std::int64_t> placedOutcomes;
    for (const TPricedSelection& s : selections)
        placedOutcomes.push_back(s.Order.ObjectId);
    // Empty unless the customer brought the selections as a pre-bet code.
    const std::string prebet = TPrebetCodes::ClaimForBet(db, session.TerminalId, placedOutcomes);
    // The receipt time is shown in the shop's own time zone, while placed_at stays in UTC.
    const TLines lines =
        ReceiptLines(betId, receipt, prebet, f, TReceiptCaptions::Of(texts, counter.Region, f, terms),
                     TClock::FormatIn(placedAt, counter.TimeZone));
    TPlaced placed{betId, Store(lines)};
    // ?1 fills both id and trans_num, so the transaction number is the bet id. The reply stored
    // here is what a repeated slip or a later poll gets back.
    TStatement& u = db.Query("UPDATE bets SET trans_num = ?1, prebet_code = ?2, reply = ?3 WHERE id = ?1");
    u.Bind(1, betId).Bind(2, prebet).Bind(3, placed.Reply);
    u.Run();
    return placed;
}

void TBetBook::ReplayBet(TDatabase& db, std::int64_t betId, TReply& reply) {
    TStatement& q = db.Query("SELECT reply FROM bets WHERE id = ?1");
    q.Bind(1, betId);
    // Nothing is set when the bet has no row.
    if (q.Step())
        SetAll(reply, q.Text(0));
    q.Reset();
}

void TBetBook::Place(TDatabase& db, TCommitGroup& commits, const TTextTable& texts, const TSession& session,
                     const TFormData& form, TReply& reply) {
    auto parsed = ParsePlaceOrder(form);
    if (auto* error = std::get_if<TOrderError>(&parsed)) {
        Refuse(reply, *error);
        return;
    }
    const TPlaceOrder& order = std::get<TPlaceOrder>(parsed);
    const std::string fingerprint = order.Fingerprint();

    // The answer is ours once the bet is committed: a placing undone with its group answers nothing.
    TReply answer = reply;
    // The lambda returns true only where this attempt wrote rows (a bet or an authorisation offer)
    // and false where it wrote none.
    commits.Run(db, [&](TDatabase& writer) {
        if (order.Rnd != 0) {
            if (const auto existing = FindByRnd(writer, session, order.Rnd)) {
                // The same slip sent again (its reply was lost): answer as the first time, place nothing.
                if (existing->Fingerprint == fingerprint) {
                    ReplayBet(writer, existing->Id, answer);
                    return false;
                }
                // Same RND with other contents: the terminal sent a different slip under an RND
                // already used.
                Refuse(answer, BetCode::RepeatedRnd,
                       "This coupon was placed already as receipt " + std::to_string(existing->Receipt) +
                           ". Clear the coupon before placing a new bet.");
                return false;
            }
        }
        std::int64_t betId = 0;
        return PlaceNew(writer, texts, session, order, true, answer, betId);
    });
    reply = std::move(answer);
}

bool TBetBook::PlaceNew(TDatabase& db, const TTextTable& texts, const TSession& session,
                        const TPlaceOrder& order, bool offerAuthorisation, TReply& reply,
                        std::int64_t& betId) {
    betId = 0;
    const std::optional<TTerminalTerms> terms = Terms(db, session.TerminalId);
    if (!terms) {
        reply.ServerError("terminal without terms");
        return false;
    }
    auto checked = CheckSelections(db, order, true);
    if (auto* error = std::get_if<TOrderError>(&checked)) {
        Refuse(reply, *error);
        return false;
    }
    const auto& selections = std::get<std::vector<TPricedSelection>>(checked);
    const double totalOdds = TotalOdds(selections);
    const int count = static_cast<int>(selections.size());
    // Figures are worked out before the limit checks; empty figures count as a win above the limit
    // below.
    const std::optional<TBetFigures> figures = ComputeFigures(order.StakeCents, totalOdds, count, terms->Bet);

    if (order.StakeCents < terms->MinStakeCents) {
        Refuse(reply, BetCode::BelowMinimumStake, "The minimum stake at this counter is");
        return false;
    }
    int limitCode = 0;
    std::int64_t allowed = 0;
    std::string message;
    // The stake limit is checked first, so a slip over both limits reports the stake limit. With a
    // maximum of 500.00, a 600.00 stake is refused with MAXBET 500.00.
    if (order.StakeCents > terms->MaxStakeCents) {
        limitCode = BetCode::StakeAboveLimit;
        allowed = terms->MaxStakeCents;
        message = "The stake is above this counter's limit of " + FormatCents(allowed) + ".";
    } else if (!figures || figures->GrossWin() > terms->MaxWinCents) {
        limitCode = BetCode::WinAboveLimit;
        // Here allowed is the stake LargestStakeWithin finds for this coupon under the counter's
        // win limit.
        allowed = LargestStakeWithin(order.StakeCents, terms->MaxWinCents, totalOdds, count, terms->Bet);
        message = "The possible win is above this counter's limit of " + FormatCents(terms->MaxWinCents) +
                  "; the largest stake for this coupon is " + FormatCents(allowed) + ".";
    }
    if (limitCode != 0) {
        Refuse(reply, limitCode, message);
        reply.Set("MAXBET", FormatCents(allowed));
        // An allowed stake below the minimum could only end in a bet this counter may not take.
        const bool authorisable =
            offerAuthorisation && terms->AuthorizeEnabled && allowed >= terms->MinStakeCents;
        // AuthorizeEnabled is sent as 0 or 1 with every limit refusal.
        reply.Set("AuthorizeEnabled", authorisable ? 1 : 0);
        if (!authorisable)
            return false;
        // The refusal stays in the reply; BETID carries the authorisation request's id, which the
        // terminal then polls as data3.
        reply.Set("BETID", OfferAuthorisation(db, session, order, limitCode, allowed));
        return true;
    }

    // On success betId and the reply carry the new bet; the return value is true both here and for
    // an offer.
    const TPlaced placed = Insert(db, texts, session, order, order.Fingerprint(), selections, *figures,
                                  *terms, totalOdds, std::nullopt);
    betId = placed.Id;
    SetAll(reply, placed.Reply);
    return true;
}

std::variant<std::int64_t, TOrderError> TBetBook::PlaceAuthorised(TDatabase& db, const TTextTable& texts,
                                                                  const TSession& session, TPlaceOrder order,
                                                                  std::int64_t stakeCents,
                                                                  std::int64_t authorisationId) {
    // The fingerprint is taken before the stake is replaced, so the bet keeps the fingerprint of
    // the order as the terminal sent it.
    const std::string fingerprint = order.Fingerprint();
    order.StakeCents = stakeCents;
    const std::optional<TTerminalTerms> terms = Terms(db, session.TerminalId);
    if (!terms)
        return TOrderError{BetCode::UnknownAuthorisation, "The counter of this request is gone."};
    // The trader lifted the counter's upper limits for this bet, nothing else: the stake must still be
    // an amount the counter may take, and the bet the one that was asked, at the prices asked.
    if (stakeCents <= 0 || stakeCents > TPlaceOrder::MaxStakeCents)
        return TOrderError{OrderCodes::BadStake, "The authorised stake is not a valid amount."};
    if (stakeCents < terms->MinStakeCents)
        return TOrderError{BetCode::BelowMinimumStake, "The authorised stake is below the minimum stake."};
    auto checked = CheckSelections(db, order, true);
    if (auto* error = std::get_if<TOrderError>(&checked))
        return *error;
    const auto& selections = std::get<std::vector<TPricedSelection>>(checked);
    const double totalOdds = TotalOdds(selections);
    const std::optional<TBetFigures> figures =
        ComputeFigures(order.StakeCents, totalOdds, static_cast<int>(selections.size()), terms->Bet);
    // Figures that do not fit are the only win check left here.
    if (!figures)
        return TOrderError{BetCode::WinAboveLimit, "The possible win of this stake is beyond any limit."};
    // Passing the request's id links the bet to it and lets Insert leave the RND empty when
    // another bet holds it already.
    return Insert(db, texts, session, order, fingerprint, selections, *figures, *terms, totalOdds,
                  authorisationId)
        .Id;
}

} // namespace kalvo_server
