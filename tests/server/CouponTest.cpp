/*
 * Exercises the coupon's read scripts (offers, leagues, specials, cs, hf, groupevents, printlist,
 * specialsall) against a server seeded by TFixtureSeeder. Before each test the fixture logs the
 * demo operator on, and every request is posted inside that session. Replies are flat key/value
 * lists whose repeated rows carry a 1-based suffix, so each test reads ITEM_COUNT and then walks
 * keys built by Key. Tests chain calls: an offers list supplies the fixture and event ids that cs,
 * hf, groupevents and place then take as input. The last tests compare stored price texts with
 * TOddsText, show that refused requests write nothing, and show that print requests answer alike
 * whether their pairs come in the body or the address.
 */
#include "storage/Database.h"
#include "seed/FixtureSeeder.h"
#include "http/FormData.h"
#include "coupon/OddsText.h"
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <tuple>

using namespace kalvo_server;

namespace {

// Builds the key of row n in a reply, e.g. Key("ODDS1", 3) gives "ODDS1_3"; reply rows are
// numbered from 1.
std::string Key(const std::string& name, int n) {
    return name + "_" + std::to_string(n);
}

// Rounds to the nearest cent rather than truncating, so "2.10" gives 210 even if 2.10 * 100 lands
// just below 210 in floating point; std::stod throws on text that is not a number.
int Cents(const std::string& decimal) {
    return static_cast<int>(std::lround(std::stod(decimal) * 100));
}

// The terminal's day count for a moment: days since 30 December 1899, less the 2.0 it adds itself.
double KickoffValue(std::time_t at) {
    // Seconds over 86400 give days since the Unix epoch, and 25567 shifts them to the terminal's
    // origin: at = 0 gives 25567.0, at = 86400 gives 25568.0, and the fraction is the time of day.
    return static_cast<double>(at) / 86400.0 + 25567.0;
}

} // namespace

class Coupon : public TServerFixture {
protected:
    // The base SetUp must run first so the server exists before the demo logon; Demo then feeds
    // every Ask.
    void SetUp() override {
        TServerFixture::SetUp();
        Demo = LogonOk("demo", "demo1234");
    }

    // Pairs default to none, so Ask("leagues") sends the session fields alone.
    TServerReply Ask(const std::string& script, const TFormList& pairs = {}) {
        return SessionPost(script, Demo, pairs);
    }
    // oddsType picks which price text the reply adds beside the decimal; the tests below find that
    // 1 gives the decimal only, 2 adds UK texts and 3 adds US texts.
    TServerReply Offers(int set, int oddsType) {
        return Ask("offers", {{"cat", std::to_string(set)}, {"oddstype", std::to_string(oddsType)}});
    }
    // Shared by the cs, hf and specials scripts, which all take a set number and an event id.
    TServerReply Lines(const std::string& script, int set, const std::string& eventId) {
        return Ask(script, {{"cat", std::to_string(set)}, {"evid", eventId}});
    }
    // Defaults to odds type 2, so extras rows carry UK texts unless asked otherwise.
    TServerReply Extras(const std::string& fixture, int oddsType = 2) {
        return Ask("groupevents", {{"evid", fixture}, {"oddstype", std::to_string(oddsType)}});
    }
    // The first fixture of the league with further offers (or, with false, without any).
    std::string League(bool withExtras) {
        // Odds type 1 is enough here, since only fixture ids and row counts are read.
        const TServerReply m = Offers(TFixtureSeeder::NorthernPremierSetId, 1);
        // A groupevents reply with more than one row means offers beyond the match result; the
        // first fixture whose answer matches withExtras is returned. Each row costs one extra
        // request.
        for (int n = 1; n <= m.Int("ITEM_COUNT"); ++n)
            if ((Extras(m.Value(Key("FIXTUREID", n))).Int("ITEM_COUNT") > 1) == withExtras)
                return m.Value(Key("FIXTUREID", n));
        // With no match the test is marked failed but carries on with an empty id, so later
        // assertions report the knock-on errors.
        ADD_FAILURE() << "no such fixture";
        return {};
    }

    // Logon ids of the demo operator, set in SetUp and read by Ask; the print tests also use its
    // terminal, login and session numbers directly.
    TLogonIds Demo;
};

// Each listed set's FIXNUM must equal the row count of the script its kind answers to: kind 1 sets
// are asked through offers, any other kind through specials with bt=2; every set must also answer
// at least one row.
TEST_F(Coupon, SetListGivesEveryKindAndCountsWhatEachSetAnswers) {
    const TServerReply sets = Ask("leagues");
    ASSERT_EQ(sets.ErrCode(), 0) << sets.Body;
    const int count = static_cast<int>(sets.Int("ITEM_COUNT"));
    std::map<long long, long long> kinds;
    for (int n = 1; n <= count; ++n) {
        const long long set = sets.Int(Key("LIGANUM", n));
        const long long kind = sets.Int(Key("EVENT_TYPE", n));
        // Keyed by set number, so the final size check counts distinct sets only.
        kinds[set] = kind;
        EXPECT_FALSE(sets.Value(Key("LIGANAME", n)).empty());
        const TServerReply list = kind == 1 ? Offers(static_cast<int>(set), 1)
                                            : Ask("specials", {{"bt", "2"}, {"cat", std::to_string(set)}});
        EXPECT_EQ(list.Int("ITEM_COUNT"), sets.Int(Key("FIXNUM", n))) << "set " << set;
        EXPECT_GT(list.Int("ITEM_COUNT"), 0) << "set " << set;
    }
    // operator[] inserts a zero kind for a seeded id missing from the list, so a missing set fails
    // here rather than silently.
    EXPECT_EQ(kinds[TFixtureSeeder::NorthernPremierSetId], 1);
    EXPECT_EQ(kinds[TFixtureSeeder::FootballOutrightsSetId], 2);
    EXPECT_EQ(kinds[TFixtureSeeder::OtherOutrightsSetId], 2);
    EXPECT_EQ(kinds[TFixtureSeeder::SpecialsSetId], 2);
    EXPECT_GE(kinds.size(), 9u);
}

// With odds type 2, each of the 12 Northern Premier rows must carry the whole 1X2 row layout, with
// a UK text beside each decimal and no US text.
TEST_F(Coupon, MatchFixturesCarryEveryKeyOfACouponRow) {
    const TServerReply r = Offers(TFixtureSeeder::NorthernPremierSetId, 2);
    ASSERT_EQ(r.ErrCode(), 0) << r.Body;
    ASSERT_EQ(r.Int("ITEM_COUNT"), 12);
    EXPECT_EQ(r.Value("LigaName"), "Football - Northern Premier");
    const std::time_t now = std::time(nullptr);
    double previous = 0;
    std::set<long long> days, minAccs;
    int withScores = 0, withHalfFull = 0;
    for (int n = 1; n <= 12; ++n) {
        // v reads a key of the current row n.
        const auto v = [&](const char* key) { return r.Value(Key(key, n)); };
        EXPECT_EQ(v("OTCODE"), "X");
        EXPECT_EQ(v("OTNAME"), "Match result");
        EXPECT_EQ(v("OTSHORTNAME"), "1X2");
        // On a match-result row, the fixture id and the event id are the same value.
        EXPECT_EQ(v("FIXTUREID"), v("EVENTID"));
        EXPECT_EQ(v("EVENTCODE").size(), 4u);
        // FIXNAME must be exactly the home name, " v ", then the away name.
        EXPECT_EQ(v("OBJDESC21") + " v " + v("OBJDESC22"), v("FIXNAME"));
        EXPECT_EQ(v("OBJDESC2X"), "Draw");
        EXPECT_EQ(v("ACTIVEX"), "1");
        for (const char* side : {"1", "X", "2"}) {
            const std::string s = side;
            EXPECT_GT(r.Int(Key("COMPID" + s, n)), 0);
            // The UK text must follow from the decimal through TOddsText, e.g. an ODDS1 of "2.10"
            // is checked against Uk(210).
            const int cents = Cents(v(("ODDS" + s).c_str()));
            EXPECT_EQ(v(("ODDS" + s + "UK").c_str()), TOddsText::Uk(cents)) << n << side;
            EXPECT_FALSE(r.Has(Key("ODDS" + s + "US", n)));
        }
        // Kick-offs must come sorted and lie between now and eight days ahead, all compared in the
        // terminal's day count.
        const double kickoff = std::stod(v("KICKOFFVAL"));
        EXPECT_GE(kickoff, previous);
        EXPECT_GT(kickoff, KickoffValue(now));
        EXPECT_LT(kickoff, KickoffValue(now + 8 * 86400));
        // The fraction of the day times 86400 gives the seconds into the day, e.g. 0.625 gives
        // 54000 (15:00); the 1e-4 tolerance absorbs floating error.
        const double seconds = (kickoff - std::floor(kickoff)) * 86400.0;
        EXPECT_NEAR(seconds, std::round(seconds), 1e-4) << "kick-offs are whole seconds";
        previous = kickoff;
        // The integer part is the day, so this set counts distinct kick-off days.
        days.insert(static_cast<long long>(kickoff));
        minAccs.insert(r.Int(Key("MIN_ACC", n)));
        for (const char* market : {"CS_EVID", "HF_EVID"}) {
            const std::string id = v(market);
            // A market id is "0" when the match has no such lines, and otherwise must be the
            // match's own event id.
            EXPECT_TRUE(id == "0" || id == v("EVENTID")) << market << " " << id;
        }
        withScores += v("CS_EVID") != "0";
        withHalfFull += v("HF_EVID") != "0";
    }
    EXPECT_LT(days.size(), 12u) << "some matches share a day";
    EXPECT_GT(days.size(), 1u) << "the matches spread over several days";
    // Between them, the rows must use exactly the MIN_ACC values 1, 2 and 3.
    EXPECT_EQ(minAccs, (std::set<long long>{1, 2, 3}));
    EXPECT_GT(withScores, 0);
    EXPECT_GT(withHalfFull, 0);

    // Odds type 3 swaps the UK texts for US ones.
    const TServerReply us = Offers(TFixtureSeeder::NorthernPremierSetId, 3);
    EXPECT_EQ(us.Value("ODDS2US_1"), TOddsText::Us(Cents(us.Value("ODDS2_1"))));
    EXPECT_FALSE(us.Has("ODDS2UK_1"));
    const TServerReply decimal = Offers(TFixtureSeeder::NorthernPremierSetId, 1);
    EXPECT_TRUE(decimal.Has("ODDS2_1"));
    EXPECT_FALSE(decimal.Has("ODDS2UK_1") || decimal.Has("ODDS2US_1"));
}

// A match without a draw shows ACTIVEX "0", COMPIDX "0" and no ODDSX key, while both sides keep
// real outcome ids; only row 1 is checked.
TEST_F(Coupon, MatchesWithoutADrawOfferNoDraw) {
    const TServerReply r = Offers(TFixtureSeeder::BasketballSetId, 2);
    ASSERT_GT(r.Int("ITEM_COUNT"), 0) << r.Body;
    EXPECT_EQ(r.Value("ACTIVEX_1"), "0");
    EXPECT_EQ(r.Value("COMPIDX_1"), "0");
    EXPECT_FALSE(r.Has("ODDSX_1"));
    EXPECT_GT(r.Int("COMPID1_1"), 0);
    EXPECT_GT(r.Int("COMPID2_1"), 0);
}

// Each match's correct-score lines are sorted into home, draw and away columns by whose name the
// result text begins with.
TEST_F(Coupon, CorrectScoreAndHalfFullLinesFallIntoTheirColumns) {
    const TServerReply matches = Offers(TFixtureSeeder::NorthernPremierSetId, 1);
    int anyOther = 0;
    for (int n = 1; n <= matches.Int("ITEM_COUNT"); ++n) {
        const std::string home = matches.Value(Key("OBJDESC21", n));
        const std::string away = matches.Value(Key("OBJDESC22", n));
        if (matches.Value(Key("CS_EVID", n)) != "0") {
            const TServerReply cs =
                Lines("cs", TFixtureSeeder::NorthernPremierSetId, matches.Value(Key("CS_EVID", n)));
            // At least 15 lines means the six, three and six expected below, plus the any-other
            // line where the match has it.
            ASSERT_GE(cs.Int("ITEM_COUNT"), 15) << cs.Body;
            int columns[3] = {0, 0, 0};
            for (int i = 1; i <= cs.Int("ITEM_COUNT"); ++i) {
                const std::string res = cs.Value(Key("RES", i));
                const int cents = Cents(cs.Value(Key("ODDS", i)));
                EXPECT_EQ(cs.Value(Key("ODDSUK", i)), TOddsText::Uk(cents));
                EXPECT_EQ(cs.Value(Key("ODDSUS", i)), TOddsText::Us(cents));
                // The any-other line fits no column; it is counted over all matches.
                if (cs.Int(Key("COMPID", i)) == TFixtureSeeder::AnyOtherScoreId) {
                    ++anyOther;
                    continue;
                }
                // rfind(x, 0) == 0 tests for a prefix: text starting with the home name goes to
                // column 0, with the away name to column 2, and anything else (the draws) to
                // column 1.
                ++columns[res.rfind(home, 0) == 0 ? 0 : res.rfind(away, 0) == 0 ? 2 : 1];
            }
            EXPECT_EQ(columns[0], 6);
            EXPECT_EQ(columns[1], 3);
            EXPECT_EQ(columns[2], 6);
        }
        if (matches.Value(Key("HF_EVID", n)) != "0") {
            const TServerReply hf =
                Lines("hf", TFixtureSeeder::NorthernPremierSetId, matches.Value(Key("HF_EVID", n)));
            // Nine lines are one per half-time/full-time pair.
            ASSERT_EQ(hf.Int("ITEM_COUNT"), 9) << hf.Body;
            const std::string fullTime[3] = {home, "Draw", away};
            for (int i = 1; i <= 9; ++i) {
                const std::string res = hf.Value(Key("RES", i));
                // Lines come in threes by full-time result: i = 1..3 end in "/home", 4..6 in
                // "/Draw", 7..9 in "/away"; e.g. i = 5 gives (5 - 1) / 3 = 1, so "/Draw".
                const std::string ending = "/" + fullTime[(i - 1) / 3];
                EXPECT_EQ(res.substr(res.size() - ending.size()), ending) << res;
            }
        }
    }
    // Counted over every match, so the any-other outcome id appears on one match's list only.
    EXPECT_EQ(anyOther, 1) << "an outcome id names one line only";
    // Asking cs with the own event id of a match whose CS_EVID is "0" must answer zero rows.
    for (int n = 1; n <= matches.Int("ITEM_COUNT"); ++n)
        if (matches.Value(Key("CS_EVID", n)) == "0")
            EXPECT_EQ(Lines("cs", TFixtureSeeder::NorthernPremierSetId, matches.Value(Key("EVENTID", n)))
                          .Int("ITEM_COUNT"),
                      0)
                << "a match without correct-score lines answers an empty list";
}

// The football outrights set lists two events; the first, the Northern Premier winner, lists 12
// differently named competitors, each with decimal, UK and US texts.
TEST_F(Coupon, WinnerSetsListTheirEventsAndEachEventItsCompetitors) {
    const TServerReply events =
        Ask("specials", {{"bt", "2"}, {"cat", std::to_string(TFixtureSeeder::FootballOutrightsSetId)}});
    ASSERT_EQ(events.Int("ITEM_COUNT"), 2) << events.Body;
    EXPECT_EQ(events.Value("FIXNAME_1"), "Northern Premier - winner");
    // Competitors are asked through specials, with the event's FIXID as evid.
    const TServerReply competitors =
        Lines("specials", TFixtureSeeder::FootballOutrightsSetId, events.Value("FIXID_1"));
    ASSERT_EQ(competitors.Int("ITEM_COUNT"), 12) << competitors.Body;
    std::set<std::string> names;
    for (int n = 1; n <= 12; ++n) {
        names.insert(competitors.Value(Key("RES", n)));
        const int cents = Cents(competitors.Value(Key("ODDS", n)));
        EXPECT_EQ(competitors.Value(Key("ODDSUK", n)), TOddsText::Uk(cents));
        EXPECT_EQ(competitors.Value(Key("ODDSUS", n)), TOddsText::Us(cents));
        EXPECT_GT(competitors.Int(Key("COMPID", n)), 0);
    }
    // A set size of 12 proves the 12 names are distinct.
    EXPECT_EQ(names.size(), 12u);
    EXPECT_TRUE(names.count("Northbridge Rovers"));
}

TEST_F(Coupon, ExtrasOfAFixtureComeAfterItsMatchResult) {
    // League(true) supplies a fixture known to have offers beyond its match result.
    const std::string fixture = League(true);
    const TServerReply r = Extras(fixture);
    ASSERT_EQ(r.ErrCode(), 0) << r.Body;
    // Five rows: the match result followed by four further offers, all of the same fixture.
    ASSERT_EQ(r.Int("ITEM_COUNT"), 5) << r.Body;
    EXPECT_EQ(r.Int("CATID"), TFixtureSeeder::NorthernPremierSetId);
    EXPECT_EQ(r.Value("LigaName"), "Football - Northern Premier");
    EXPECT_EQ(r.Value("OTCODE_1"), "X");
    EXPECT_EQ(r.Value("EVENTID_1"), fixture);
    const std::string code = r.Value("EVENTCODE_1");
    std::set<std::string> offers;
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(r.Value(Key("FIXTUREID", n)), fixture);
        // The first row keeps the fixture's own code and each further row appends its offer code,
        // e.g. "2001" with "DC" gives "2001DC".
        EXPECT_EQ(r.Value(Key("EVENTCODE", n)), n == 1 ? code : code + r.Value(Key("OTCODE", n)));
        EXPECT_FALSE(r.Value(Key("OTNAME", n)).empty());
        // Unlike offers, groupevents puts the text marker before the side number: ODDSUK1, not
        // ODDS1UK.
        EXPECT_EQ(r.Value(Key("ODDSUK1", n)), TOddsText::Uk(Cents(r.Value(Key("ODDS1", n)))));
        EXPECT_FALSE(r.Has(Key("ODDS1UK", n)));
        if (n > 1)
            EXPECT_FALSE(r.Value(Key("OBJDESC31", n)).empty());
        offers.insert(r.Value(Key("OTCODE", n)));
    }
    EXPECT_EQ(offers, (std::set<std::string>{"X", "DC", "OU", "HC", "BTS"}));
    // A fixture without extras, asked with odds type 1, answers its match-result row alone.
    const TServerReply plain = Extras(League(false), 1);
    EXPECT_EQ(plain.Int("ITEM_COUNT"), 1) << "a match without further offers has its match result alone";
}

TEST_F(Coupon, TheLargeSetIsAnsweredInFull) {
    const TServerReply r = Offers(TFixtureSeeder::LargeSetId, 2);
    // The large set is answered without any row limit, and each of its event codes must be
    // distinct.
    ASSERT_EQ(r.Int("ITEM_COUNT"), TFixtureSeeder::LargeSetSize);
    std::set<std::string> codes;
    for (int n = 1; n <= TFixtureSeeder::LargeSetSize; ++n)
        codes.insert(r.Value(Key("EVENTCODE", n)));
    EXPECT_EQ(codes.size(), static_cast<size_t>(TFixtureSeeder::LargeSetSize));
    // Row 2000 must be present and carry its UK text.
    EXPECT_FALSE(r.Value("ODDS2UK_2000").empty());
}

// Every kind of selection the coupon builds, with the ids, codes and price texts it reads from
// these replies, is a bet the server takes.
TEST_F(Coupon, EveryKindOfSelectionIsABetThatPlaceAccepts) {
    const int set = TFixtureSeeder::NorthernPremierSetId;
    const TServerReply m = Offers(set, 2);
    std::vector<TSelection> picks;
    std::set<int> used;
    // Returns the first row not yet taken whose value under key isn't "0" and whose MIN_ACC is 1,
    // or 0 if none. It marks the row taken, so each selection comes from a different fixture.
    // first("EVENTID") simply takes the first eligible row.
    const auto first = [&](const char* key) {
        for (int n = 1; n <= m.Int("ITEM_COUNT"); ++n)
            if (!used.count(n) && m.Value(Key(key, n)) != "0" && m.Int(Key("MIN_ACC", n)) == 1) {
                used.insert(n);
                return n;
            }
        return 0;
    };
    const int plain = first("EVENTID");
    // A home win on the plain match, quoted with its UK text.
    picks.push_back({1, m.Value(Key("EVENTID", plain)), m.Value(Key("COMPID1", plain)),
                     m.Value(Key("ODDS1UK", plain)), "4", Cents(m.Value(Key("ODDS1", plain)))});
    // Correct-score (bet type 3) and half/full (bet type 5) picks, each from another fixture, take
    // the second line of the list with its US text.
    for (const auto& [market, script, betType] :
         {std::tuple{"CS_EVID", "cs", 3}, std::tuple{"HF_EVID", "hf", 5}}) {
        const int n = first(market);
        ASSERT_GT(n, 0) << market;
        const TServerReply lines = Lines(script, set, m.Value(Key(market, n)));
        picks.push_back({betType, m.Value(Key("EVENTID", n)), lines.Value("COMPID_2"),
                         lines.Value("ODDSUS_2"), "0", Cents(lines.Value("ODDS_2"))});
    }
    for (int n = 1; n <= m.Int("ITEM_COUNT"); ++n) {
        const TServerReply extras = Extras(m.Value(Key("FIXTUREID", n)));
        // Skips fixtures already used, those with only a match-result row, and those whose second
        // row has MIN_ACC above 1; the first suitable one gives one extras pick.
        if (used.count(n) || extras.Int("ITEM_COUNT") < 2 || extras.Int("MIN_ACC_2") > 1)
            continue;
        picks.push_back({1, extras.Value("EVENTID_2"), extras.Value("COMPID2_2"), extras.Value("ODDSUK2_2"),
                         "1", Cents(extras.Value("ODDS2_2"))});
        break;
    }
    // An outright on set 22 takes its third competitor, quoted with the decimal text itself.
    const TServerReply outrights = Ask("specials", {{"bt", "2"}, {"cat", "22"}});
    const TServerReply competitors = Lines("specials", 22, outrights.Value("FIXID_1"));
    picks.push_back({2, outrights.Value("FIXID_1"), competitors.Value("COMPID_3"),
                     competitors.Value("ODDS_3"), competitors.Value("COMPID_3"),
                     Cents(competitors.Value("ODDS_3"))});
    // One pick per kind, five in all, must be found before placing.
    ASSERT_EQ(picks.size(), 5u);

    // All five go into a single bet with stake "1.00", so one bets row and five bet_selections
    // rows must result.
    const TServerReply placed = Ask("place", PlacePairs(picks, "1.00"));
    EXPECT_EQ(placed.ErrCode(), 0) << placed.Body;
    EXPECT_EQ(Count("bets"), 1);
    EXPECT_EQ(Count("bet_selections"), 5);
}

// Reads every outcomes row straight from the database through a pool lease; the integer price is
// in cents, and both stored texts must equal TOddsText of it.
TEST_F(Coupon, EveryStoredPriceTextFollowsItsDecimal) {
    TDatabasePool::TLease db = Server->Pool().Acquire();
    TStatement& q = db->Query("SELECT price, price_uk, price_us FROM outcomes");
    int rows = 0;
    while (q.Step()) {
        const int cents = static_cast<int>(q.Int(0));
        // ASSERT stops at the first mismatch, reporting its cents.
        ASSERT_EQ(q.Text(1), TOddsText::Uk(cents)) << cents;
        ASSERT_EQ(q.Text(2), TOddsText::Us(cents)) << cents;
        ++rows;
    }
    EXPECT_GT(rows, 6000);
}

TEST_F(Coupon, BadInputIsRefusedClearlyAndWritesNothing) {
    // Real ids of the wrong kind for some scripts: a match fixture, one of its extras events and a
    // winner event.
    const std::string fixture = League(true);
    const std::string extra = Extras(fixture).Value("EVENTID_2");
    const std::string winner = Ask("specials", {{"cat", "21"}}).Value("FIXID_1");
    struct TCase {
        const char* Script;
        TFormList Pairs;
        int Code;
    };
    // Cases by expected code: a missing, non-numeric or injected value in a numeric field expects
    // 1400; an odds type or ot outside those answered expects 1412; a set that doesn't exist, is
    // negative or isn't of the kind the script lists expects 1410; an event id of the wrong kind
    // expects 1411; printlist with a missing, empty, unknown or foreign offer code in ot expects
    // 1414.
    const TCase cases[] = {
        {"offers", {{"oddstype", "1"}}, 1400},
        {"offers", {{"cat", "11 OR 1=1"}, {"oddstype", "1"}}, 1400},
        {"offers", {{"cat", "11&oddstype=1"}}, 1400},
        {"offers", {{"cat", "11"}, {"oddstype", "two"}}, 1400},
        {"offers", {{"cat", "11"}}, 1400},
        {"offers", {{"cat", "11"}, {"oddstype", "4"}}, 1412},
        {"offers", {{"cat", "424242"}, {"oddstype", "1"}}, 1410},
        {"offers", {{"cat", "-11"}, {"oddstype", "1"}}, 1410},
        {"specials", {{"bt", "2"}, {"cat", "x"}}, 1400},
        {"specials", {{"bt", "2"}, {"cat", "424242"}}, 1410},
        {"specials", {{"cat", "21"}, {"evid", "1e3"}}, 1400},
        {"specials", {{"cat", "22"}, {"evid", winner}}, 1411},
        {"specials", {{"cat", "21"}, {"evid", fixture}}, 1411},
        {"cs", {{"cat", "11"}}, 1400},
        {"cs", {{"cat", "11"}, {"evid", "'; DROP TABLE events; --"}}, 1400},
        {"cs", {{"cat", "12"}, {"evid", fixture}}, 1411},
        {"cs", {{"cat", "11"}, {"evid", extra}}, 1411},
        {"hf", {{"cat", "abc"}, {"evid", fixture}}, 1400},
        {"hf", {{"cat", "11"}, {"evid", "424242"}}, 1411},
        {"groupevents", {{"evid", "x"}, {"oddstype", "1"}}, 1400},
        {"groupevents", {{"evid", extra}, {"oddstype", "1"}}, 1411},
        {"groupevents", {{"evid", winner}, {"oddstype", "1"}}, 1411},
        {"groupevents", {{"evid", fixture}, {"oddstype", "0"}}, 1412},
        {"printlist", {{"cat", "424242"}, {"oddstype", "1"}, {"ot", "0"}}, 1410},
        {"printlist", {{"cat", "21"}, {"oddstype", "1"}, {"ot", "0"}}, 1410},
        {"printlist", {{"cat", "11"}, {"oddstype", "1"}}, 1414},
        {"printlist", {{"cat", "11"}, {"oddstype", "1"}, {"ot", "X,,DC"}}, 1414},
        {"printlist", {{"cat", "11"}, {"oddstype", "1"}, {"ot", "X,ZZ"}}, 1414},
        {"printlist", {{"cat", "11"}, {"oddstype", "1"}, {"ot", "WIN"}}, 1414},
        {"printlist", {{"cat", "11"}, {"oddstype", "1"}, {"ot", "X&cat=12"}}, 1414},
        {"specialsall", {{"ot", "1"}, {"cat", "11"}}, 1410},
        {"specialsall", {{"ot", "9"}, {"cat", "21"}}, 1412},
    };
    // Row counts taken before the cases show afterwards that no refused request wrote anything.
    const long long events = Count("events"), outcomes = Count("outcomes"), bets = Count("bets");
    for (const TCase& c : cases) {
        const TServerReply r = Ask(c.Script, c.Pairs);
        const std::string what = std::string(c.Script) + " " + TFormData::Encode(c.Pairs);
        // A refusal still has status 0 and carries its reason in ErrCode; contrast the 103 status
        // below.
        EXPECT_EQ(r.Status(), 0) << what;
        EXPECT_EQ(r.ErrCode(), c.Code) << what << "\n" << r.Body;
        EXPECT_FALSE(r.Value("ERRMSG").empty()) << what;
        // A refusal must carry a message and an empty list.
        EXPECT_EQ(r.Value("ITEM_COUNT"), "0") << what;
    }
    EXPECT_EQ(Count("events"), events);
    EXPECT_EQ(Count("outcomes"), outcomes);
    EXPECT_EQ(Count("bets"), bets);
    // A request with no session fields at all gets status 103 instead of a reply code.
    EXPECT_EQ(Post(Url("leagues") + "?data1=1", {}).Status(), 103) << "only a live session is answered";
}

// The print dialog sends its pairs in the address after data1; the same pairs in the body give the
// same answer.
TEST_F(Coupon, PrintListsReadTheirPairsFromTheAddressAsFromTheBody) {
    // Session fields stay in the body, while each case's own pairs move into the query string
    // after data1 (the terminal id) and "&".
    const TFormList session = {{"loginid", std::to_string(Demo.LoginId)},
                               {"sessionid", std::to_string(Demo.SessionNumber)}};
    const std::string data1 = "?data1=" + std::to_string(Demo.TerminalId) + "&";
    const struct {
        std::string Script;
        TFormList Pairs;
    } cases[] = {
        {"leagues", {{"prn", "1"}}},
        {"printlist", {{"oddstype", "2"}, {"cat", "11"}, {"ot", "X,DC"}}},
        {"specialsall", {{"ot", "2"}, {"cat", "21"}}},
    };
    for (const auto& c : cases) {
        const TServerReply inBody = Ask(c.Script, c.Pairs);
        const TServerReply inAddress = Post(Url(c.Script) + data1 + TFormData::Encode(c.Pairs), session);
        ASSERT_EQ(inBody.ErrCode(), 0) << c.Script << ": " << inBody.Body;
        EXPECT_GT(inBody.Int("ITEM_COUNT"), 0) << c.Script;
        // The two answers must match byte for byte.
        EXPECT_EQ(inAddress.Body, inBody.Body) << c.Script;
    }

    // Its correct-score and half-full prices are a plain query naming no session, answered as the
    // coupon's session request is; a request naming an ended session is still refused.
    const TServerReply matches = Offers(TFixtureSeeder::NorthernPremierSetId, 1);
    const std::string set = std::to_string(TFixtureSeeder::NorthernPremierSetId);
    for (const auto& [key, script] : {std::pair{"CS_EVID", "cs"}, std::pair{"HF_EVID", "hf"}}) {
        const std::string evid = matches.Value(Key(key, 1));
        const TServerReply asked = Lines(script, TFixtureSeeder::NorthernPremierSetId, evid);
        ASSERT_GT(asked.Int("ITEM_COUNT"), 0) << script << ": " << asked.Body;
        // A GET with bt=3 and no session fields must answer exactly the body of the session
        // request.
        const TServerReply queried =
            Get(Url(script) + "?" + TFormData::Encode({{"bt", "3"}, {"cat", set}, {"evid", evid}}));
        EXPECT_EQ(queried.Body, asked.Body) << script;
        // A sessionid one above the live session's number must be refused with status 103.
        const TServerReply stale = Post(Url(script) + "?data1=" + std::to_string(Demo.TerminalId),
                                        {{"loginid", std::to_string(Demo.LoginId)}, {"sessionid", std::to_string(Demo.SessionNumber + 1)},
                                         {"cat", set}, {"evid", evid}});
        EXPECT_EQ(stale.Status(), 103) << script;
    }
}

TEST_F(Coupon, PrintListsCarryTheChosenOffersAndEveryWinnerPrice) {
    const auto print = [&](const std::string& ot) {
        return Ask("printlist", {{"oddstype", "2"}, {"cat", "11"}, {"ot", ot}});
    };
    const TServerReply matches = Offers(TFixtureSeeder::NorthernPremierSetId, 2);
    // ot "0" gives one row per match, with the same values that offers gives at odds type 2.
    const TServerReply plain = print("0");
    ASSERT_EQ(plain.ErrCode(), 0) << plain.Body;
    ASSERT_EQ(plain.Int("ITEM_COUNT"), matches.Int("ITEM_COUNT"));
    for (int n = 1; n <= plain.Int("ITEM_COUNT"); ++n)
        for (const char* key : {"EVENTCODE", "FIXNAME", "ODDS1", "ODDSX", "ODDS2", "MIN_ACC", "KICKOFFVAL",
                                "CS_EVID", "HF_EVID"})
            EXPECT_EQ(plain.Value(Key(key, n)), matches.Value(Key(key, n))) << key << " " << n;
    EXPECT_EQ(plain.Value("EVENTCODE_1").size(), 4u) << "the match number keyed in at the counter";

    // "X,DC" adds double-chance rows to the match results, so there are more rows than in the
    // plain list, and no other offer code appears.
    const TServerReply mixed = print("X,DC");
    ASSERT_EQ(mixed.ErrCode(), 0) << mixed.Body;
    EXPECT_GT(mixed.Int("ITEM_COUNT"), plain.Int("ITEM_COUNT"));
    std::set<std::string> codes;
    for (int n = 1; n <= mixed.Int("ITEM_COUNT"); ++n)
        codes.insert(mixed.Value(Key("OTCODE", n)));
    EXPECT_EQ(codes, (std::set<std::string>{"X", "DC"}));
    EXPECT_EQ(mixed.Value("OTCODE_1"), "X") << "each match's result comes before its further offers";

    // specialsall with ot 2 on set 21 lists every competitor line of every event, so its count
    // must equal the sum of the per-event specials counts.
    const TServerReply twoUp = Ask("specialsall", {{"ot", "2"}, {"cat", "21"}});
    ASSERT_EQ(twoUp.ErrCode(), 0) << twoUp.Body;
    const TServerReply events = Ask("specials", {{"cat", "21"}});
    long long lines = 0;
    for (int e = 1; e <= events.Int("ITEM_COUNT"); ++e)
        lines += Ask("specials", {{"cat", "21"}, {"evid", events.Value(Key("FIXID", e))}}).Int("ITEM_COUNT");
    ASSERT_EQ(twoUp.Int("ITEM_COUNT"), lines);
    for (int n = 1; n <= twoUp.Int("ITEM_COUNT"); ++n) {
        EXPECT_FALSE(twoUp.Value(Key("RESULT", n)).empty());
        EXPECT_FALSE(twoUp.Value(Key("ODDSUK", n)).empty());
        EXPECT_GT(twoUp.Int(Key("EVENTID", n)), 0);
    }
    // The first line must carry the first event's name and kick-off as specials lists them.
    EXPECT_EQ(twoUp.Value("EVENTNAME_1"), events.Value("FIXNAME_1"));
    EXPECT_EQ(twoUp.Value("KICKOFFVAL_1"), events.Value("KICKOFFVAL_1"));
}
