/*
 * Generates a fuller catalogue relative to a given time. Each league gets a round-robin of
 * match-result events, and some matches also get correct-score and half/full lines or linked
 * events for double chance, over/under, handicap and both-teams-to-score. A large generated coupon
 * and several outright events follow. TFixtureSeed decides what to write and hands every row to
 * TWriter, which owns the inserts and the id counters. Match prices come from fixed pseudo-ratings
 * through a logistic chance model with a margin, then are rounded by TOddsText.
 */
#include "seed/FixtureSeeder.h"

#include "storage/Database.h"
#include "coupon/OddsText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kalvo_server {

namespace {

// Seconds in a day. Used to find midnight and to step whole days ahead.
constexpr std::int64_t Day = 86400;
// Kick-off times are whole multiples of 1/16 of a day (12:00, 13:30 ... 21:00), which a day count
// carries exactly, so no terminal shows 14:59 for a three o'clock kick-off.
constexpr int Slots[] = {12 * 3600, 13 * 3600 + 1800, 15 * 3600, 16 * 3600 + 1800,
                         18 * 3600, 19 * 3600 + 1800, 21 * 3600};
// Seven slots. KickoffAt wraps its slot index by this count, so slot 9 gives 9 % 7 = 2, which is
// 15:00.
constexpr int SlotCount = sizeof Slots / sizeof Slots[0];
// Dividing by chance × 1.06 shortens every price. A 0.5 chance gives 1 / 0.53 ≈ 1.89 before
// rounding.
constexpr double Margin = 1.06;

// The sport decides whether draws are priced, which extra markets a match gets and, for tennis,
// the fold rule.
enum class TSport { Football, Basketball, Tennis, IceHockey };

// Each round pairs the sides once, giving Sides / 2 matches. Twelve sides over two rounds make 12
// matches.
struct TLeagueSeed {
    int SetId;
    const char* Name;
    TSport Sport;
    int Rounds;
    std::vector<const char*> Sides;
};

// Order matters. The index staggers each league's days and slots, and SeedOutrights takes its
// competitors from entries 0, 1 and 3.
const std::vector<TLeagueSeed> Leagues = {
    {11,
     "Football - Northern Premier",
     TSport::Football,
     2,
     {"Northbridge Rovers", "Eastvale United", "Kingsmoor Athletic", "Hollowford City", "Ravenscar Albion",
      "Millbrook Town", "Ashcombe Wanderers", "Stonehaven FC", "Brackenfield Orient", "Westmere Harriers",
      "Larkhill Rangers", "Dunmore Celtic"}},
    {12,
     "Football - Southern Championship",
     TSport::Football,
     2,
     {"Saltmarsh Town", "Corrow Bay", "Fenwick Athletic", "Highcliff United", "Penmarren City",
      "Tidewater Rovers", "Glenbury FC", "Oakhurst Albion", "Marlow Heath", "Quayside Wanderers"}},
    {13,
     "Basketball - Continental League",
     TSport::Basketball,
     2,
     {"Harbour Hawks", "Ironvale Titans", "Silverlake Comets", "Redcliff Bears", "Northgate Storm",
      "Pinecrest Falcons", "Copperton Miners", "Blue Ridge Foxes"}},
    {14,
     "Tennis - Harbour Open",
     TSport::Tennis,
     1,
     {"Alina Varga", "Mette Lindqvist", "Sofia Carrell", "Ines Dorado", "Katya Morozan", "Lena Hartwig",
      "Priya Sandhu", "Chloe Ashdown"}},
    {15,
     "Ice Hockey - Frost League",
     TSport::IceHockey,
     2,
     {"Glacier Wolves", "Northpeak Lynx", "Frostfield Kings", "Icehaven Bears", "Snowmere Owls",
      "Coldwater Pike"}},
};

// DaysAhead is counted from midnight, and the event is placed in slot 2, which is 15:00.
struct TOutrightSeed {
    int SetId;
    const char* Title;
    int DaysAhead;
    std::vector<const char*> Competitors; // favourites first
};

const std::vector<const char*> Drivers = {"Marco Velline", "Jonas Brekke", "Tariq Hollis",  "Felipe Arrante",
                                          "Oskar Lindahl", "Remy Castell", "Duncan Achebe", "Yuki Marsden",
                                          "Piet Vanloo",   "Sami Korhonen"};
const std::vector<const char*> Scorers = {"Callum Reddaway", "Dario Pellucci", "Ewan Strachmore",
                                          "Luka Brennick",   "Matteo Arlen",   "Samir Okafor",
                                          "Tobias Greer",    "Niall Fenwood"};

// Indexed by a competitor's position. Any competitor past the twelfth is clamped to the last
// price.
const std::vector<int> OutrightPrices = {350, 400, 500, 600, 700, 900, 1100, 1300, 1700, 2100, 2600, 3400};

// Correct-score lines of a match whose home side is the favourite: home wins, draws, away wins.
struct TScoreLine {
    // Side only decides how the line is named and whether the favourite price applies. Draw lines
    // carry the same price in both columns.
    int Side; // 0 home win, 1 draw, 2 away win
    const char* Score;
    int Favourite; // price when the winning side is the favourite
    int Outsider;  // price when it is not
};
const TScoreLine ScoreLines[] = {
    {0, "1-0", 650, 1000},  {0, "2-0", 800, 1700},  {0, "2-1", 850, 1300},  {0, "3-0", 1300, 3400},
    {0, "3-1", 1300, 2600}, {0, "3-2", 2600, 3400}, {1, "0-0", 1000, 1000}, {1, "1-1", 600, 600},
    {1, "2-2", 1500, 1500}, {2, "1-0", 650, 1000},  {2, "2-0", 800, 1700},  {2, "2-1", 850, 1300},
    {2, "3-0", 1300, 3400}, {2, "3-1", 1300, 2600}, {2, "3-2", 2600, 3400},
};
// The price of the single catch-all line that Run adds to the first correct-score market.
constexpr int AnyOtherScorePrice = 2100;

// Half-time/full-time lines in the order the terminal lays them out: by full-time result (home, draw,
// away), each by half-time result. Prices for a home favourite; mirrored for an away favourite.
const int HalfFullPrices[3][3] = {{325, 500, 2600}, {1500, 500, 1500}, {2600, 800, 650}};

// Turns seconds since the epoch into "YYYY-MM-DD HH:MM:SS" in UTC.
std::string UtcText(std::int64_t at) {
    const std::time_t t = static_cast<std::time_t>(at);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// A fixed pseudo-rating from 0.30 to 0.89, since the remainder runs 0 to 59. Side 2 with salt 11
// gives (74 + 121) % 60 = 15, so 0.45.
double Rating(int side, int salt) {
    return 0.3 + ((side * 37 + salt * 11) % 60) / 100.0;
}

struct TChances {
    double Home;
    double Draw;
    double Away;
};

// The three chances always sum to 1. With both ratings at 0.45, lead is 0.08, draw is 0.28, home
// is 0.72 / (1 + e^-0.32) ≈ 0.417 and away ≈ 0.303. Without draws the whole split goes through the
// logistic.
TChances Chances(double home, double away, bool draws) {
    const double lead = home - away + 0.08; // playing at home is worth something
    const double draw = draws ? std::max(0.18, 0.30 - 0.25 * std::fabs(lead)) : 0.0;
    const double win = (1.0 - draw) / (1.0 + std::exp(-4.0 * lead));
    return {win, draw, 1.0 - draw - win};
}

// A 0.417 chance gives 1 / (0.417 × 1.06) ≈ 2.26, which TOddsText turns into the nearest customary
// stored price.
int PriceFor(double chance) {
    return TOddsText::NearestCustomary(1.0 / (chance * Margin));
}

// The k % 5 test wins over the k % 4 test. k = 3 and k = 13 give 3, k = 1 and k = 5 give 2, and k
// = 0 gives 1.
int MinFoldsFor(int k) {
    if (k % 5 == 3)
        return 3;
    return k % 4 == 1 ? 2 : 1;
}

// Code is the match number as text and the prefix of its extra events' codes. Kickoff is in
// seconds since the epoch.
struct TMatch {
    int SetId;
    std::string Code;
    std::string Home;
    std::string Away;
    std::int64_t Kickoff;
    TChances Chances;
    int MinFolds;
};

// The only place rows are inserted. Event ids count on from 1001 and outcome ids from 20001 unless
// ContinueAfterExisting moves them.
class TWriter {
public:
    // Cuts now back to 00:00 UTC of its day, so every kick-off falls on a whole slot.
    TWriter(TDatabase& db, std::time_t now) : FDb(db), FMidnight(now - now % Day) {}

    // In this file, kind 1 marks match sets and kind 2 marks outright and special sets.
    void Set(int id, const std::string& name, int kind, int sortOrder) {
        TStatement& q =
            FDb.Query("INSERT INTO fixture_sets (id, name, sort_order, kind) VALUES (?1, ?2, ?3, ?4)");
        q.Bind(1, id).Bind(2, name).Bind(3, sortOrder).Bind(4, kind);
        q.Run();
    }

    // Ids go on after the rows already there, so a set can be added to seeded data.
    void ContinueAfterExisting() {
        // The max keeps the start values on empty tables. If events already run up to id 1500, the
        // next event is 1501.
        FNextEvent = std::max(FNextEvent, NextId("SELECT COALESCE(MAX(id), 0) + 1 FROM events"));
        FNextOutcome = std::max(FNextOutcome, NextId("SELECT COALESCE(MAX(id), 0) + 1 FROM outcomes"));
    }

    // Days 1, slot 0 is 12:00 UTC tomorrow.
    std::int64_t KickoffAt(int days, int slot) const {
        return FMidnight + days * Day + Slots[slot % SlotCount];
    }

    // A fixtureId of 0 makes the event its own fixture. Extra market events pass the main event's
    // id, which links them to it.
    std::int64_t Event(int setId, const std::string& code, const std::string& title, std::int64_t kickoff,
                       const char* offer, std::int64_t fixtureId) {
        const std::int64_t id = FNextEvent++;
        TStatement& q = FDb.Query("INSERT INTO events (id, fixture_set_id, event_code, title, kickoff, "
                                  "fixture_id, offer_code) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        q.Bind(1, id).Bind(2, setId).Bind(3, code).Bind(4, title).Bind(5, UtcText(kickoff));
        q.Bind(6, fixtureId == 0 ? id : fixtureId).Bind(7, offer);
        q.Run();
        return id;
    }

    // BetType is 1 for match and extra markets, 2 for outrights, 3 for correct score and 5 for
    // half-time/full-time, as this file uses them.
    struct TOutcome {
        int BetType;
        const char* Market;
        std::string Name;
        std::string SelText;
        int Code;
        int Price;
        int MinFolds;
    };

    // An outcome code below 0 stands for the outcome's own id (a competitor).
    std::int64_t Outcome(std::int64_t eventId, const TOutcome& o, std::int64_t id = 0) {
        // An explicit id leaves the counter alone, so a reserved id such as AnyOtherScoreId does
        // not shift the others.
        if (id == 0)
            id = FNextOutcome++;
        TStatement& q =
            FDb.Query("INSERT INTO outcomes (id, event_id, bet_type, market, name, outcome_code, "
                      "price, price_uk, price_us, min_folds, sel_text) VALUES (?1, ?2, ?3, ?4, ?5, "
                      "?6, ?7, ?8, ?9, ?10, ?11)");
        q.Bind(1, id).Bind(2, eventId).Bind(3, o.BetType).Bind(4, o.Market).Bind(5, o.Name);
        // Outrights pass -1, so each competitor's code is its own outcome id and no two
        // competitors share one.
        q.Bind(6, o.Code < 0 ? id : static_cast<std::int64_t>(o.Code));
        q.Bind(7, o.Price).Bind(8, TOddsText::Uk(o.Price)).Bind(9, TOddsText::Us(o.Price));
        q.Bind(10, o.MinFolds).Bind(11, o.SelText);
        q.Run();
        return id;
    }

private:
    // COALESCE already yields 1 for an empty table. The fallback covers a query that returns no
    // row.
    std::int64_t NextId(const char* sql) {
        TStatement& q = FDb.Query(sql);
        const std::int64_t next = q.Step() ? q.Int(0) : 1;
        q.Reset();
        return next;
    }

    TDatabase& FDb;
    std::int64_t FMidnight;
    std::int64_t FNextEvent = 1001;
    std::int64_t FNextOutcome = 20001;
};

// Holds the match-number counter and the first correct-score event across all its steps. Each
// public entry point builds a fresh instance, so these counters start over on every call.
class TFixtureSeed {
public:
    TFixtureSeed(TDatabase& db, std::time_t now) : FOut(db, now) {}

    void Run() {
        // Incremented before each use, so the five leagues get sort orders 11 to 15 and the grand
        // coupon gets 16.
        int sortOrder = 10;
        int leagueIndex = 0;
        for (const TLeagueSeed& league : Leagues) {
            FOut.Set(league.SetId, league.Name, 1, ++sortOrder);
            SeedLeague(league, leagueIndex++);
        }
        FOut.Set(TFixtureSeeder::LargeSetId, "Football - Grand Coupon", 1, ++sortOrder);
        // Coupon match codes start at 4001, apart from the league codes, which start at 2001.
        SeedLargeSet(TFixtureSeeder::LargeSetId, TFixtureSeeder::LargeSetSize, 4001);
        SeedOutrights();
        // Inserted last, so it is the last line of its market as well.
        if (FFirstScoreMarket != 0)
            FOut.Outcome(FFirstScoreMarket,
                         {3, "Correct score", "Any other score", "", 0, AnyOtherScorePrice, 1},
                         TFixtureSeeder::AnyOtherScoreId);
    }

    void AddMatchSet(int setId, const std::string& name, int size, int firstCode) {
        // Moves the id counters past existing rows before anything is written. The set's sort
        // order is its own id.
        FOut.ContinueAfterExisting();
        FOut.Set(setId, name, 1, setId);
        SeedLargeSet(setId, size, firstCode);
    }

private:
    // k counts this league's matches across all rounds and starts again at 0 for each league. With
    // an odd count, each round leaves one side unpaired.
    void SeedLeague(const TLeagueSeed& league, int leagueIndex) {
        const int n = static_cast<int>(league.Sides.size());
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            order[static_cast<std::size_t>(i)] = i;
        int k = 0;
        for (int round = 0; round < league.Rounds; ++round) {
            for (int i = 0; i < n / 2; ++i, ++k) {
                int home = order[static_cast<std::size_t>(i)];
                int away = order[static_cast<std::size_t>(n - 1 - i)];
                // Odd rounds swap home and away, so a pairing that repeats is played the other way
                // round.
                if (round % 2 == 1)
                    std::swap(home, away);
                // Days run 1 to 7 ahead, three pairings per day. League 0, round 1, pairing 4
                // gives 1 + (0 + 3 + 1) % 7 = 5.
                const int day = 1 + (leagueIndex + 3 * round + i / 3) % 7;
                // Ratings are salted by set id, so the same side index rates differently per
                // league. Only football and ice hockey price a draw, and tennis matches always
                // need just one fold.
                TMatch m{league.SetId,
                         std::to_string(FNextMatchNumber++),
                         league.Sides[static_cast<std::size_t>(home)],
                         league.Sides[static_cast<std::size_t>(away)],
                         FOut.KickoffAt(day, leagueIndex + i),
                         Chances(Rating(home, league.SetId), Rating(away, league.SetId),
                                 league.Sport == TSport::Football || league.Sport == TSport::IceHockey),
                         league.Sport == TSport::Tennis ? 1 : MinFoldsFor(k)};
                SeedMatch(m, league.Sport, k);
            }
            // The circle method: the first side stays, the others move on one place.
            std::rotate(order.begin() + 1, order.end() - 1, order.end());
        }
    }

    // k picks the markets. k = 0 gets correct score, half/full and extras. k = 1 gets none. k = 2
    // gets correct score and extras. k = 4 gets correct score only. Basketball gets a ±5.5
    // handicap without a draw on even k.
    void SeedMatch(const TMatch& m, TSport sport, int k) {
        const std::int64_t fixture = MatchResult(m);
        if (sport == TSport::Football) {
            if (k % 2 == 0)
                CorrectScore(m, fixture);
            if (k % 3 == 0)
                HalfFull(m, fixture);
            if (k % 3 != 1)
                FootballExtras(m, fixture);
        }
        if (sport == TSport::Basketball && k % 2 == 0)
            Handicap(m, fixture, "-5.5", "+5.5", false);
    }

    // The main event carries offer code "X". The draw line is written only when the draw chance is
    // above zero, which leaves basketball and tennis with two lines.
    std::int64_t MatchResult(const TMatch& m) {
        const std::int64_t id = FOut.Event(m.SetId, m.Code, m.Home + " v " + m.Away, m.Kickoff, "X", 0);
        const char* market = "Match result";
        FOut.Outcome(id, {1, market, m.Home, "", 4, PriceFor(m.Chances.Home), m.MinFolds});
        if (m.Chances.Draw > 0)
            FOut.Outcome(id, {1, market, "Draw", "", 2, PriceFor(m.Chances.Draw), m.MinFolds});
        FOut.Outcome(id, {1, market, m.Away, "", 1, PriceFor(m.Chances.Away), m.MinFolds});
        return id;
    }

    // Lines are outcomes of the match's own event: a bet on them names that event.
    void CorrectScore(const TMatch& m, std::int64_t fixture) {
        // A tie in chances counts the home side as favourite.
        const bool homeFavourite = m.Chances.Home >= m.Chances.Away;
        for (const TScoreLine& line : ScoreLines) {
            // Draw lines read "Draw 1-1". Win lines are prefixed with the winning side's name and
            // priced by whether that side is the favourite.
            std::string text = "Draw " + std::string(line.Score);
            int price = line.Favourite;
            if (line.Side != 1) {
                const bool homeWins = line.Side == 0;
                text = (homeWins ? m.Home : m.Away) + " " + line.Score;
                price = homeWins == homeFavourite ? line.Favourite : line.Outsider;
            }
            FOut.Outcome(fixture, {3, "Correct score", text, "", 0, price, 1});
        }
        // The first match that gets correct-score lines also receives the catch-all line at the
        // end of Run.
        if (FFirstScoreMarket == 0)
            FFirstScoreMarket = fixture;
    }

    void HalfFull(const TMatch& m, std::int64_t fixture) {
        const bool homeFavourite = m.Chances.Home >= m.Chances.Away;
        const std::string names[3] = {m.Home, "Draw", m.Away};
        for (int full = 0; full < 3; ++full)
            for (int half = 0; half < 3; ++half) {
                const int price =
                    homeFavourite ? HalfFullPrices[full][half] : HalfFullPrices[2 - full][2 - half];
                FOut.Outcome(fixture,
                             {5, "Half-time/full-time", names[half] + "/" + names[full], "", 0, price, 1});
            }
    }

    // The extra event's code and offer code use the suffix, so match "2001" gets "2001DC". It is
    // linked to the main event through its fixture id.
    std::int64_t Extra(const TMatch& m, std::int64_t fixture, const char* code) {
        return FOut.Event(m.SetId, m.Code + code, m.Home + " v " + m.Away, m.Kickoff, code, fixture);
    }

    void FootballExtras(const TMatch& m, std::int64_t fixture) {
        const TChances& c = m.Chances;
        const std::int64_t dc = Extra(m, fixture, "DC");
        const char* market = "Double chance";
        // Each double-chance price comes from the sum of the two chances it covers.
        FOut.Outcome(
            dc, {1, market, m.Home + " or draw", "Home or draw", 4, PriceFor(c.Home + c.Draw), m.MinFolds});
        FOut.Outcome(dc, {1, market, m.Home + " or " + m.Away, "Home or away", 2, PriceFor(c.Home + c.Away),
                          m.MinFolds});
        FOut.Outcome(
            dc, {1, market, "Draw or " + m.Away, "Draw or away", 1, PriceFor(c.Draw + c.Away), m.MinFolds});

        const std::int64_t ou = Extra(m, fixture, "OU");
        // A digit character has the same parity as its digit, so codes ending in an even digit
        // price over 2.5 at 183 and under at 200. Odd codes swap these prices.
        const bool open = m.Code.back() % 2 == 0;
        FOut.Outcome(
            ou, {1, "Over/under 2.5 goals", "Over 2.5 goals", "Over 2.5", 4, open ? 183 : 200, m.MinFolds});
        FOut.Outcome(
            ou, {1, "Over/under 2.5 goals", "Under 2.5 goals", "Under 2.5", 1, open ? 200 : 183, m.MinFolds});

        Handicap(m, fixture, "-1", "+1", true);

        const std::int64_t bts = Extra(m, fixture, "BTS");
        FOut.Outcome(bts, {1, "Both teams to score", "Both teams to score: yes", "Yes", 4, 183, m.MinFolds});
        FOut.Outcome(bts, {1, "Both teams to score", "Both teams to score: no", "No", 1, 191, m.MinFolds});
    }

    // The favourite always takes the first line passed. A home favourite gets "home -1", and an
    // away favourite gets "away -1" while home gets "+1". With a draw line, the favourite's price
    // is 300, the other's 191 and the draw 375. Without one, both sides are 191.
    void Handicap(const TMatch& m, std::int64_t fixture, const char* home, const char* away, bool draws) {
        const std::int64_t hc = Extra(m, fixture, "HC");
        const bool homeFavourite = m.Chances.Home >= m.Chances.Away;
        const std::string homeLine = m.Home + " " + (homeFavourite ? home : away);
        const std::string awayLine = m.Away + " " + (homeFavourite ? away : home);
        const char* market = "Handicap";
        FOut.Outcome(
            hc, {1, market, homeLine, homeLine, 4, draws ? (homeFavourite ? 300 : 191) : 191, m.MinFolds});
        if (draws)
            FOut.Outcome(hc, {1, market, "Draw (handicap)", "Draw (handicap)", 2, 375, m.MinFolds});
        FOut.Outcome(
            hc, {1, market, awayLine, awayLine, 1, draws ? (homeFavourite ? 191 : 300) : 191, m.MinFolds});
    }

    void SeedLargeSet(int setId, int size, int firstCode) {
        static const char* const Towns[] = {
            "Aldbury",   "Barrowdale",  "Calder",     "Dunwick",    "Elmsford",   "Farrow",    "Gatley",
            "Harwood",   "Ingleby",     "Jarrow",     "Kelstone",   "Lydford",    "Marston",   "Netherby",
            "Orrin",     "Pellow",      "Quarrendon", "Rushby",     "Sandling",   "Thornby",   "Ulverley",
            "Vexham",    "Wendover",    "Yarrow",     "Ashlyn",     "Brightwell", "Cresswell", "Dovercourt",
            "Easterby",  "Fallowfield", "Greyhope",   "Hartsfield", "Ivybridge",  "Kirkmoor",  "Lowick",
            "Moorcroft", "Northam",     "Oxley",      "Penhallow",  "Redmarsh"};
        static const char* const Suffixes[] = {"United", "Town",    "City",      "Rovers",   "Athletic",
                                               "Albion", "Rangers", "Wanderers", "Harriers", "Orient"};
        constexpr int Towns_ = sizeof Towns / sizeof Towns[0];
        // 40 towns with 10 suffixes give 400 names. Side s is town s % 40 with suffix s / 40, so
        // side 45 is town 5 with the second suffix.
        constexpr int Sides = Towns_ * 10;
        const auto name = [&](int side) {
            return std::string(Towns[side % Towns_]) + " " + Suffixes[side / Towns_];
        };
        for (int k = 0; k < size; ++k) {
            // Stepping by 7 and by 13 + 3 spreads the pairings over all 400 names. k = 0 pairs
            // side 0 with side 3.
            const int home = (k * 7) % Sides;
            int away = (k * 13 + 3) % Sides;
            if (away == home)
                away = (away + 1) % Sides;
            // Seven matches a day over days 1 to 7, with the slot moving on every seven matches
            // and wrapping after seven slots. Each match gets only its match-result event.
            const TMatch m{setId,
                           std::to_string(firstCode + k),
                           name(home),
                           name(away),
                           FOut.KickoffAt(1 + k % 7, k / 7),
                           Chances(Rating(home, 16), Rating(away, 16), true),
                           MinFoldsFor(k)};
            MatchResult(m);
        }
    }

    // The three sets sort as 21, 22 and 99. Event codes start at 8001. Each event starts at 15:00
    // its given number of days ahead, carries offer code "WIN", and prices its competitors by
    // their position in the list.
    void SeedOutrights() {
        FOut.Set(TFixtureSeeder::FootballOutrightsSetId, "Outrights - Football", 2, 21);
        FOut.Set(TFixtureSeeder::OtherOutrightsSetId, "Outrights - Tennis and Motor Racing", 2, 22);
        FOut.Set(TFixtureSeeder::SpecialsSetId, "Specials", 2, 99);
        const std::vector<TOutrightSeed> outrights = {
            {TFixtureSeeder::FootballOutrightsSetId, "Northern Premier - winner", 60, Leagues[0].Sides},
            {TFixtureSeeder::FootballOutrightsSetId, "Southern Championship - winner", 62, Leagues[1].Sides},
            {TFixtureSeeder::OtherOutrightsSetId, "Harbour Open - tournament winner", 9, Leagues[3].Sides},
            {TFixtureSeeder::OtherOutrightsSetId, "Coastal Grand Prix - race winner", 12, Drivers},
            {TFixtureSeeder::SpecialsSetId, "Northern Premier - top goalscorer", 60, Scorers},
        };
        int number = 8001;
        for (const TOutrightSeed& o : outrights) {
            const std::int64_t id = FOut.Event(o.SetId, std::to_string(number++), o.Title,
                                               FOut.KickoffAt(o.DaysAhead, 2), "WIN", 0);
            for (std::size_t i = 0; i < o.Competitors.size(); ++i)
                FOut.Outcome(id, {2, "Outright winner", o.Competitors[i], "", -1,
                                  OutrightPrices[std::min(i, OutrightPrices.size() - 1)], 1});
        }
    }

    TWriter FOut;
    int FNextMatchNumber = 2001;
    std::int64_t FFirstScoreMarket = 0;
};

} // namespace

// Seed starts its ids at 1001 and 20001 without looking at existing rows. Only AddMatchSet moves
// its counters past rows already there.
void TFixtureSeeder::Seed(TDatabase& db, std::time_t now) {
    TFixtureSeed(db, now).Run();
}

void TFixtureSeeder::AddMatchSet(TDatabase& db, std::time_t now, int setId, const std::string& name, int size,
                                 int firstCode) {
    TFixtureSeed(db, now).AddMatchSet(setId, name, size, firstCode);
}

} // namespace kalvo_server
