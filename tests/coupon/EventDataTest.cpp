/*
 * Checks how TEventDataListClass turns a fixtures reply into event records: reading fields,
 * kick-off times and their grouping by day on the shop's clock, odds text by notation, defaults
 * for missing keys, and progress callbacks. Load builds the reply from record field maps through
 * FixtureReply and loads it for league 12 with the given notation and shop zone, which is UTC
 * unless a test names another.
 */
#include "coupon/EventDataListClass.h"
#include "settings/ShopTime.h"

#include "FixtureReply.h"
#include "GlobalsFixture.h"
#include "LocaleScope.h"

#include <gtest/gtest.h>

namespace {

const QLocale UkLocale(QLocale::English, QLocale::UnitedKingdom);

TEventDataListClass Load(const std::vector<TRecordFields>& records, int notation = OddsNotation::Decimal,
                         const QTimeZone& shopZone = QTimeZone::utc()) {
    TEventDataListClass list;
    list.LoadFromReply(FixtureReply(records), 12, notation, TShopTime(shopZone));
    return list;
}

} // namespace

TEST(EventData, ReadsEveryFieldOfARecord) {
    TLocaleScope locale(UkLocale);
    // The first record is empty, so it shows what a record without OTCODE becomes.
    const auto list = Load({{},
                            {{"FIXNAME", " Rovers v United "},
                             {"OTCODE", "DC"},
                             {"CS_EVID", "71"},
                             {"HF_EVID", "72"},
                             {"MIN_ACC", "3"},
                             {"FIXTUREID", "500"},
                             {"EVENTID", "501"}}});
    ASSERT_EQ(list.Count(), 2);
    const TEventDataClass& e = list.Item(1);
    EXPECT_EQ(e.FixName, "Rovers v United");
    EXPECT_EQ(e.OfferCode, "DC");
    EXPECT_FALSE(e.IsMatchOffer());
    // A record with no offer code counts as the match offer; one with DC does not.
    EXPECT_TRUE(list.Item(0).IsMatchOffer());
    EXPECT_EQ(e.OfferName, "Match");
    EXPECT_EQ(e.OfferShortName, "1X2");
    EXPECT_EQ(e.CsEventId, 71);
    EXPECT_EQ(e.HfEventId, 72);
    EXPECT_EQ(e.MinAcc, 3);
    EXPECT_EQ(e.EventCode, "0002");
    EXPECT_EQ(e.FixtureId, 500);
    EXPECT_EQ(e.EventId, 501);
    // The league number comes from Load's argument of 12, not from the record.
    EXPECT_EQ(e.LeagueNum, 12);
    EXPECT_EQ(e.LigaName, "Premier Division");
    EXPECT_EQ(e.Outcome1.ObjectId, 21);
    EXPECT_EQ(e.OutcomeX.ObjectId, 22);
    EXPECT_EQ(e.Outcome2.ObjectId, 23);
    EXPECT_EQ(e.Outcome1.SelName, "Home2");
    EXPECT_EQ(e.Outcome2.SelName, "Away2");
    EXPECT_EQ(e.OutcomeX.SelText, "X");
    EXPECT_TRUE(e.Outcome1.Active);
    EXPECT_TRUE(e.OutcomeX.Active);
    EXPECT_TRUE(e.Outcome2.Active);
}

TEST(EventData, KickoffIsTwoDaysOnAndGroupedByDay) {
    TLocaleScope locale(UkLocale);
    const auto list = Load(
        {{{"KICKOFFVAL", "45729.8229166667"}}, {{"KICKOFFVAL", "45729.875"}}, {{"KICKOFFVAL", "45730.625"}}});
    // The stored kick-off is the reply value plus two: 45729.8229166667 becomes 45731.8229166667,
    // yet the texts still read 15 March.
    EXPECT_DOUBLE_EQ(list.Item(0).Kickoff, 45731.8229166667);
    const struct {
        const char* text;
        const char* display;
    } expected[] = {{"15/03/2025 19:45:00", "15/03/2025 19:45"},
                    {"15/03/2025 21:00:00", "21:00"},
                    {"16/03/2025 15:00:00", "16/03/2025 15:00"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Item(i).KickoffText, expected[i].text) << i;
        EXPECT_EQ(list.Item(i).KickoffDisplay, expected[i].display) << i;
    }
}

class CouponDates : public TGlobalsFixture {};

// The day a coupon's kick-offs start reads in the counter's language, like its receipts, whatever the
// computer's own language.
TEST_F(CouponDates, TheFirstKickOffOfADayNamesItInTheCountersLanguage) {
    TLocaleScope locale(UkLocale);
    // Text 451 names the counter's locale and 452 its date format; they decide how the first
    // kick-off's day is written, over the UK locale.
    StoreTexts({{451, "de_DE"}, {452, "d. MMM yyyy"}});
    const auto list = Load({{{"KICKOFFVAL", "45729.8229166667"}}, {{"KICKOFFVAL", "45729.875"}}});
    EXPECT_EQ(list.Item(0).KickoffDisplay, "15. März 2025 19:45");
    EXPECT_EQ(list.Item(1).KickoffDisplay, "21:00");
}

// Kick-offs come in UTC and are shown, and grouped by day, on the shop's clock: the same on the days
// the clocks change as on any other.
TEST(EventData, KickoffsAndTheirDaysFollowTheShopsClockAcrossAChangeOfClocks) {
    TLocaleScope locale(UkLocale);
    struct TCase {
        const char* Name;
        const char* Zone;
        const char* Kickoffs[3]; // KICKOFFVAL, UTC
        const char* Texts[3];
        const char* Shown[3];
    };
    // Clock changes move local dates and times. In October, 00:30 and 01:30 UTC both read 02:30 in
    // Berlin, first in summer time and then after the change, and they share a day, so only their
    // times show. In New York, 02:30 UTC on 9 March is still 21:30 on the 8th.
    const TCase cases[] = {
        {"Berlin, clocks forward on 30 March",
         "Europe/Berlin",
         {"45743.8125", "45743.9791666667", "45744.5625"}, // 29 Mar 19:30, 23:30, 30 Mar 13:30 UTC
         {"29/03/2025 20:30:00", "30/03/2025 00:30:00", "30/03/2025 15:30:00"},
         {"29/03/2025 20:30", "30/03/2025 00:30", "15:30"}},
        {"Berlin, clocks back on 26 October",
         "Europe/Berlin",
         {"45953.9375", "45954.0208333333", "45954.0625"}, // 25 Oct 22:30, 26 Oct 00:30, 01:30 UTC
         {"26/10/2025 00:30:00", "26/10/2025 02:30:00", "26/10/2025 02:30:00"},
         {"26/10/2025 00:30", "02:30", "02:30"}},
        {"New York, clocks forward on 9 March",
         "America/New_York",
         {"45723.1041666667", "45723.7083333333", "45724.1458333333"}, // 9 Mar 02:30, 17:00, 10 Mar 03:30
         {"08/03/2025 21:30:00", "09/03/2025 13:00:00", "09/03/2025 23:30:00"},
         {"08/03/2025 21:30", "09/03/2025 13:00", "23:30"}},
    };
    for (const TCase& c : cases) {
        std::vector<TRecordFields> records;
        for (const char* kickoff : c.Kickoffs)
            records.push_back({{"KICKOFFVAL", kickoff}});
        // The shop zone is built from the case's IANA zone name.
        const auto list = Load(records, OddsNotation::Decimal, QTimeZone(c.Zone));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list.Item(i).KickoffText, c.Texts[i]) << c.Name << ", record " << i + 1;
            EXPECT_EQ(list.Item(i).KickoffDisplay, c.Shown[i]) << c.Name << ", record " << i + 1;
        }
    }
}

TEST(EventData, ADayNumberOfOneBeforeTheFirstRecordGroupsAFirstRecordOnDayOne) {
    TLocaleScope locale(UkLocale);
    // Half a day is 12:00; because the list's running day number starts at one, this first record
    // counts as already on its day and shows only its time.
    const auto list = Load({{{"KICKOFFVAL", "1.5"}}});
    EXPECT_EQ(list.Item(0).KickoffDisplay, "12:00");
}

TEST(EventData, PricesFollowTheNotation) {
    const TRecordFields texts = {{"ODDS1UK", "6/4"},  {"ODDSXUK", "11/5"}, {"ODDS2UK", "7/4"},
                                 {"ODDS1US", "+150"}, {"ODDSXUS", "+220"}, {"ODDS2US", "+175"}};
    const struct {
        int notation;
        const char* home;
        const char* draw;
        const char* away;
    } cases[] = {{OddsNotation::Decimal, "2.50", "3.20", "2.75"},
                 {OddsNotation::Uk, "6/4", "11/5", "7/4"},
                 {OddsNotation::Us, "+150", "+220", "+175"},
                 {7, "2.50", "3.20", "2.75"}};
    for (const auto& c : cases) {
        const TEventDataClass e = Load({texts}, c.notation).Item(0);
        EXPECT_EQ(e.Outcome1.Odds.GetText(), c.home) << c.notation;
        EXPECT_EQ(e.OutcomeX.Odds.GetText(), c.draw) << c.notation;
        EXPECT_EQ(e.Outcome2.Odds.GetText(), c.away) << c.notation;
        EXPECT_EQ(e.Outcome2.Odds.OddsType, c.notation);
        // The decimal value stays 2.75 whichever text is shown.
        EXPECT_DOUBLE_EQ(e.Outcome2.Odds.GetValue(), 2.75);
    }
    // A UK reply without the text keys still shows the decimal price rather than a blank box.
    EXPECT_EQ(Load({{}}, OddsNotation::Uk).Item(0).Outcome2.Odds.GetText(), "2.75");
    // A server that names the home and draw texts alone leaves the away price in decimals.
    for (const auto& [notation, home] : {std::pair{OddsNotation::Uk, "6/4"}, {OddsNotation::Us, "+150"}}) {
        TRecordFields named = texts;
        named.erase("ODDS2UK");
        named.erase("ODDS2US");
        const TEventDataClass e = Load({named}, notation).Item(0);
        EXPECT_EQ(e.Outcome1.Odds.GetText(), home) << notation;
        EXPECT_EQ(e.Outcome2.Odds.GetText(), "2.75") << notation;
    }
}

TEST(EventData, MissingKeysReadAsEmptyAndZero) {
    TEventDataListClass list;
    // Loaded from raw reply text, with no shop time argument.
    list.LoadFromReply(TBaseStringList::FromText("ITEM_COUNT=1\r\nFIXNAME_1=Lone v Fixture"), 3, 1);
    ASSERT_EQ(list.Count(), 1);
    const TEventDataClass& e = list.Item(0);
    EXPECT_EQ(e.FixName, "Lone v Fixture");
    EXPECT_EQ(e.EventId, 0);
    EXPECT_EQ(e.OfferCode, "");
    // With its keys missing, the draw is inactive and prices read 0.00.
    EXPECT_FALSE(e.OutcomeX.Active);
    EXPECT_EQ(e.Outcome1.Odds.GetText(), "0.00");
}

TEST(EventData, ReportsProgressBeforeEachRecord) {
    TEventDataListClass list;
    std::vector<std::pair<int, int>> seen;
    list.LoadFromReply(FixtureReply({{}, {}, {}}), 1, 1,
                       [&](int n, int count) { seen.emplace_back(n, count); });
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(list.Count(), 3);
}
