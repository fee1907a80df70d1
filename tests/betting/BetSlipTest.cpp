/*
 * Tests the betting slip and what is built from it: the check-number key drawn from a random
 * source, single selections and their kickoff display, the slip's limits and lookups, the coupon
 * listing and the field lines of a place request. The random source is passed in as a draw
 * function, so keys and numbers are fixed per test. The slip holds selections by unique pointer
 * and decides on each add whether to take ownership. FoldsRequired and the random number are kept
 * in step with adds, removals and Clear, and the request tests compare the built lines with
 * expected values for set keys.
 */
#include "LocaleScope.h"
#include "betting/PlaceRequest.h"
#include "settings/ShopTime.h"
#include "slip/BetEventByCode400.h"
#include "slip/BetSlip400.h"
#include "slip/CheckNumber.h"

#include <QLocale>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Builds a selection for one event with its group at eventId * 10 (event 5 is in group 50), the
// text code "E" followed by the id, and the Home outcome unless a test changes it; objectId names
// the outcome sent to the server.
std::unique_ptr<TBetEvent400> Selection(int eventId, int objectId, const TOdds& odds, int minFolds = 1,
                                        int betType = BetTypes::MatchResult,
                                        const QString& title = "Home v Away") {
    return std::make_unique<TBetEvent400>(
        title, "Premier League", "Match result", 0, "E" + QString::number(eventId), eventId * 10, eventId,
        betType, minFolds, "", objectId, "Sel", "Home", OutcomeCodes::Home, odds, 0.0);
}

// Same with decimal odds, so 1.5 shows as "1.50".
std::unique_ptr<TBetEvent400> Decimal(int eventId, int objectId, double price, int minFolds = 1) {
    return Selection(eventId, objectId, TOdds::FromDecimal(price), minFolds);
}

// A draw source that replays fixed values, then repeats the last.
TCheckNumber::TDraw Sequence(std::deque<quint32> values) {
    // The lambda owns its copy of the deque; mutable lets it pop across calls, and the last value
    // is kept so the source does not run dry.
    return [values]() mutable {
        const quint32 v = values.front();
        if (values.size() > 1)
            values.pop_front();
        return v;
    };
}

void AddOrFail(TBetSlip400& slip, std::unique_ptr<TBetEvent400> selection) {
    // A failed ASSERT in a helper ends only this helper, not the calling test, which goes on with
    // whatever the slip holds.
    ASSERT_TRUE(slip.Add(selection));
}

} // namespace

TEST(CheckNumber, KeyMultipliesDrawsUpToNineDigits) {
    // One ten-digit draw is enough: 1234567890 modulo 10^9 is 234567890.
    EXPECT_EQ(TCheckNumber(Sequence({1234567890u})).Key, 234567890u);
    // 40000 * 50000 = 2,000,000,000: reaches ten digits on the second draw.
    EXPECT_EQ(TCheckNumber(Sequence({40000u, 50000u, 7u})).Key, 1u);
    // 40000 * 60000 = 2,400,000,000 leaves the remainder 400,000,000; in the case above,
    // 2,000,000,000 leaves 0, which becomes 1, and the third draw, 7, is not taken.
    EXPECT_EQ(TCheckNumber(Sequence({40000u, 60000u})).Key, 400000000u);
}

TEST(CheckNumber, DrawEndsWhenTheSourceYieldsZero) {
    // The zero draws add nothing; the key is 3000000007 modulo 10^9 = 7.
    EXPECT_EQ(TCheckNumber(Sequence({0u, 0u, 3000000007u})).Key, 7u);
    // A product that lands on a multiple of 10^9 would give 0, which means "no number".
    EXPECT_EQ(TCheckNumber(Sequence({3000000000u})).Key, 1u);
    // A source that yields only zeros must still let the constructor finish with a usable key.
    const TCheckNumber stuck(Sequence({0u}));
    EXPECT_GE(stuck.Key, 1u);
    // Draws whose product wraps to 0 must not pin the key at 0 either.
    const TCheckNumber wraps(Sequence({65536u, 65536u, 65536u}));
    EXPECT_GE(wraps.Key, 1u);
    // 65536 * 65536 = 2^32 wraps a 32-bit product to 0; the key must still land between 1 and
    // KeyModulus - 1.
    EXPECT_LT(wraps.Key, TCheckNumber::KeyModulus);
}

TEST(CheckNumber, ComputeGivesTheDocumentedValueOfEachOutcomeAndPads) {
    // Key 234567890; each value worked out apart from this code, from the formula in server/PROTOCOL.md.
    const std::pair<qint32, quint32> cases[] = {{0, 567890}, {1, 636835},  {2, 900592},
                                                {77, 15215}, {-5, 139417}, {2147483647, 814109}};
    // Draw 1234567890 gives key 234567890, the key the expected values above were worked out for.
    TCheckNumber a(Sequence({1234567890u}));
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(a.Compute(id), expected) << id;
        // Compute also leaves its result in Check, so the field follows the last call.
        EXPECT_EQ(a.Check, expected);
    }
    // Format pads to four digits with leading zeros and leaves longer numbers as they are.
    EXPECT_EQ(TCheckNumber::Format(7), "0007");
    EXPECT_EQ(TCheckNumber::Format(123456), "123456");
}

TEST(BetEvent400, ConstructionComputesACheckNumberOnlyForAnOutcome) {
    const auto withOutcome = Decimal(5, 51, 1.5);
    EXPECT_EQ(withOutcome->Odds.GetText(), "1.50");
    EXPECT_EQ(withOutcome->EventGroupId, 50);
    EXPECT_GE(withOutcome->CheckNumber, 0);
    // A selection by code starts with no outcome: bet type 1, object 0, check number 0 and zero
    // odds until SetOutcome fills them in.
    TBetEventByCode400 byCode(1234, "1234A", 9, 90, 2, "League", "Teams", "1X2", "Sat");
    EXPECT_EQ(byCode.BetType, 1);
    EXPECT_EQ(byCode.ObjectId, 0);
    EXPECT_EQ(byCode.CheckNumber, 0);
    EXPECT_EQ(byCode.Odds.GetText(), "0.00");
    byCode.SetOutcome(901, "X", "Draw", OutcomeCodes::Draw, TOdds::FromDecimal(3.2));
    EXPECT_EQ(byCode.ObjectId, 901);
    EXPECT_EQ(byCode.OutcomeCode, 2);
    EXPECT_EQ(byCode.Odds.GetText(), "3.20");

    // Reset returns the event to its empty values, including the kickoff text "0".
    byCode.Reset();
    EXPECT_EQ(byCode.EventId, 0);
    EXPECT_EQ(byCode.Title, "");
    EXPECT_EQ(byCode.KickoffText, "0");
    EXPECT_EQ(byCode.Odds.GetText(), "0.00");
}

TEST(BetEvent400, KickoffDisplayUsesShortDateAndHoursMinutes) {
    const TLocaleScope uk(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto s = Decimal(1, 1, 2.0);
    s->KickoffText = "as sent";
    // While the kickoff is unset, the display returns the text as received.
    EXPECT_EQ(s->KickoffDisplay(), "as sent");
    s->Kickoff = 46000.75; // 9 December 2025, 18:00 UTC
    // Once the kickoff is set, the display formats it in the shop's time zone as a short date with
    // hours and minutes, and stores the result back in KickoffText; the second zone moves the
    // hour.
    EXPECT_EQ(s->KickoffDisplay(TShopTime(QTimeZone::utc())), "09/12/2025 18:00");
    EXPECT_EQ(s->KickoffText, "09/12/2025 18:00");
    EXPECT_EQ(s->KickoffDisplay(TShopTime(QTimeZone("Europe/Gibraltar"))), "09/12/2025 19:00");
}

TEST(BetSlip400, TwentyFirstSelectionIsRefusedAndStaysWithTheCaller) {
    TBetSlip400 slip;
    for (int i = 1; i <= 20; ++i)
        AddOrFail(slip, Decimal(i, i * 100, 1.1));
    auto extra = Decimal(21, 2100, 1.1);
    // Add takes the pointer by reference and leaves it with the caller when it refuses, so extra
    // can still be used.
    EXPECT_FALSE(slip.Add(extra));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->EventId, 21);
    EXPECT_EQ(slip.Count(), 20);
}

TEST(BetSlip400, SecondSelectionForAnEventIsRefusedWhateverItsMarket) {
    TBetSlip400 slip;
    AddOrFail(slip, Decimal(7, 71, 1.5));
    auto otherOutcome = Decimal(7, 72, 3.0);
    auto otherMarket = Selection(7, 75, TOdds::FromDecimal(9.0), 1, BetTypes::CorrectScore);
    // Event 7 is already on the slip, so a second outcome or another market for it is refused.
    EXPECT_FALSE(slip.Add(otherOutcome));
    EXPECT_FALSE(slip.Add(otherMarket));
    ASSERT_EQ(slip.Count(), 1);
    EXPECT_EQ(slip.Item(0).ObjectId, 71);
    EXPECT_TRUE(slip.HasOutcome(7, 71));
    EXPECT_FALSE(slip.HasOutcome(7, 72));
}

TEST(BetSlip400, FoldsRequiredFollowsAddsAndRemovals) {
    TBetSlip400 slip;
    AddOrFail(slip, Decimal(1, 11, 1.5, 1));
    AddOrFail(slip, Decimal(2, 21, 1.5, 3));
    AddOrFail(slip, Decimal(3, 31, 1.5, 2));
    // FoldsRequired is the highest minimum folds on the slip: max(1, 3, 2) = 3, and removing event
    // 2 leaves max(1, 2) = 2.
    EXPECT_EQ(slip.FoldsRequired, 3);
    // RemoveByEventId returns the index the selection held, 1 here, and later items move up.
    EXPECT_EQ(slip.RemoveByEventId(2), 1);
    EXPECT_EQ(slip.FoldsRequired, 2);
    EXPECT_EQ(slip.Count(), 2);
    EXPECT_EQ(slip.Item(1).EventId, 3);

    // Unknown ids and numbers return NotFound and leave the slip and its folds alone.
    EXPECT_EQ(slip.RemoveByEventId(99), TBetSlip400::NotFound);
    EXPECT_EQ(slip.RemoveByEventNumber(99), TBetSlip400::NotFound);
    EXPECT_EQ(slip.Count(), 2);
    EXPECT_EQ(slip.FoldsRequired, 2);

    slip.RemoveByEventId(1);
    slip.RemoveByEventId(3);
    // With the slip empty, FoldsRequired drops to 0.
    EXPECT_EQ(slip.FoldsRequired, 0);
}

TEST(BetSlip400, FindsAndHasQueries) {
    TBetSlip400 slip;
    // Made as the by-code type and added as the base type: event number 1234, event id 40.
    auto byCode = std::make_unique<TBetEventByCode400>(1234, "1234", 40, 400, 1, "L", "T", "1X2", "");
    std::unique_ptr<TBetEvent400> asBase = std::move(byCode);
    AddOrFail(slip, std::move(asBase));
    AddOrFail(slip, Decimal(5, 51, 2.0));

    // Lookups return pointers to the items the slip holds, and null when nothing matches.
    EXPECT_EQ(slip.FindByEventNumber(1234), &slip.Item(0));
    EXPECT_EQ(slip.FindByEventId(5), &slip.Item(1));
    EXPECT_EQ(slip.FindByEventId(6), nullptr);
    EXPECT_EQ(slip.FindByEventNumber(4321), nullptr);
    EXPECT_TRUE(slip.HasEventNumber(1234));
    EXPECT_TRUE(slip.HasEventId(40));
    EXPECT_TRUE(slip.HasEventGroup(50));
    EXPECT_FALSE(slip.HasEventGroup(51));
    // Numbers below 1 never match, even though the second selection has event number 0.
    EXPECT_FALSE(slip.HasEventNumber(0));
    EXPECT_FALSE(slip.HasEventId(0));
    EXPECT_FALSE(slip.HasEventGroup(-1));

    // Removal by event number returns the index, 0, as removal by id does.
    EXPECT_EQ(slip.RemoveByEventNumber(1234), 0);
    EXPECT_FALSE(slip.HasEventId(40));
}

TEST(BetSlip400, RandomAndCheckNumbersStayWhileRetriedAndAreFreshAfterClear) {
    // The first and third draws become the slip's numbers, each taken modulo 10^9: 1111111111
    // gives 111111111 and, after Clear, 3333333333 gives 333333333.
    TBetSlip400 slip(Sequence({1111111111u, 2222222222u, 3333333333u, 3444444444u}));
    EXPECT_EQ(slip.RandomNumber, 111111111u);
    EXPECT_EQ(slip.RandomText, "111111111");
    AddOrFail(slip, Decimal(1, 11, 1.5));
    slip.Stake = 10;
    const QStringList first = TPlaceRequest::Build(slip);
    // Building twice without a Clear gives the same lines, random number and check numbers
    // included.
    const QStringList retry = TPlaceRequest::Build(slip);
    EXPECT_TRUE(first.contains("RND=111111111"));
    // A retry after a lost reply is the same bet: its receipt must show the check numbers the server kept.
    EXPECT_EQ(retry, first);

    slip.Clear();
    EXPECT_EQ(slip.RandomNumber, 333333333u);
    EXPECT_EQ(slip.RandomText, "333333333");
    AddOrFail(slip, Decimal(1, 11, 1.5));
    slip.Stake = 10;
    // After Clear the last line, which carries the check numbers, differs from the first bet's.
    EXPECT_NE(TPlaceRequest::Build(slip).last(), first.last());
    slip.Clear();
    EXPECT_EQ(slip.Count(), 0);
    EXPECT_EQ(slip.Stake, 0.0);
    EXPECT_EQ(slip.FoldsRequired, 0);

    // Two slips built with the default source get different non-zero numbers.
    TBetSlip400 a;
    TBetSlip400 b;
    EXPECT_NE(a.RandomNumber, 0u);
    EXPECT_NE(a.RandomNumber, b.RandomNumber);
}

TEST(BetSlip400, EachBetTypeIsListedOnTheCouponInItsOwnWay) {
    TBetSlip400 slip;
    auto result = Selection(1, 11, TOdds::FromDecimal(1.5), 1, BetTypes::MatchResult, "Arsenal v Spurs");
    result->SelText = "Home";
    AddOrFail(slip, std::move(result));
    auto outright = Selection(2, 21, TOdds::FromDecimal(5.0), 2, BetTypes::Outright, "League winner");
    outright->SelName = "Arsenal";
    AddOrFail(slip, std::move(outright));
    for (const auto& [eventId, score] : {std::pair{3, "1-0"}, std::pair{4, "2-1"}}) {
        auto cs = Selection(eventId, eventId * 10 + 1, TOdds::FromDecimal(2.0), 1, BetTypes::CorrectScore,
                            "Leeds v Hull");
        cs->SubTitle = "Correct score";
        cs->SelName = score;
        cs->SelText = "CS";
        AddOrFail(slip, std::move(cs));
    }
    // Bet type 7 has no listing form of its own and adds nothing to the memo or to the total.
    AddOrFail(slip, Selection(5, 51, TOdds::FromDecimal(9.0), 1, 7, "Unlisted"));

    // Both the memo's old line and the stale header are replaced by the rebuild.
    QStringList memo{"old line"};
    slip.LastMatchHeader = "stale";
    // The total multiplies only the listed match result and correct scores, 1.5 * 2.0 * 2.0 =
    // 6.00; the outright's 5.00 and type 7's 9.00 are left out, and the text has a leading space.
    EXPECT_EQ(slip.FillCouponListing(memo), " 6.00");
    // A match result lists title, league and "market, selection: odds", then a " " line; an
    // outright lists its title and then the padded selection name with its odds; correct scores
    // for one match share the title line and repeat the subtitle before each "score: [text] odds".
    const QStringList expected{"Arsenal v Spurs",
                               "Premier League",
                               "Match result, Home: 1.50",
                               " ",
                               "League winner",
                               "  Arsenal    , 5.00",
                               "Leeds v Hull",
                               "Correct score",
                               "1-0: [CS] 2.00",
                               "Correct score",
                               "2-1: [CS] 2.00"};
    EXPECT_EQ(memo, expected);
    // After the listing FoldsRequired is 2, the outright's minimum.
    EXPECT_EQ(slip.FoldsRequired, 2);
    // Rebuilding starts from an empty header, so the match line is listed again.
    EXPECT_EQ(slip.FillCouponListing(memo), " 6.00");
    EXPECT_EQ(memo, expected);

    TBetSlip400 empty;
    // An empty slip lists nothing and totals 1.00, the empty product, with FoldsRequired 1 rather
    // than the 0 left after removals.
    EXPECT_EQ(empty.FillCouponListing(memo), " 1.00");
    EXPECT_TRUE(memo.isEmpty());
    EXPECT_EQ(empty.FoldsRequired, 1);
}

TEST(PlaceRequest, TwoDecimalSelectionsAreSentAsTheDocumentedExample) {
    // The slip's number is 3123456789 modulo 10^9 = 123456789, sent as RND.
    TBetSlip400 slip(Sequence({3123456789u}));
    AddOrFail(slip, Decimal(101, 1001, 1.5));
    AddOrFail(slip, Decimal(102, 1002, 2.0));
    // Changed after adding, so the second outcome is sent with Away's code, 1, against Home's 4.
    slip.Item(1).OutcomeCode = OutcomeCodes::Away;
    slip.Stake = 10;
    // The request's own key, 987654321, gives the check numbers expected below.
    TCheckNumber check(Sequence({1987654321u}));
    const QStringList lines = TPlaceRequest::Build(slip, check);

    // Key 987654321: the check numbers of outcomes 1001 and 1002.
    const QStringList expected{"BET_TYPE=35000",
                               "BET_TYPE_1=1",
                               "BET_TYPE_2=1",
                               "LC=35000",
                               "COUPON_TYPE=35000",
                               "MCOUNT=2",
                               "STAKE=10.00",
                               "OBJECTS_ARR=1001,1002",
                               "EVENT_ARR=101,102",
                               "ODDS_ARR=1.50,2.00",
                               "TOT_ODDS=3.00",
                               "RND=123456789",
                               "OBJ_DATA_ARR=1001,1.50,4,702120;1002,2.00,1,231355"};
    // TOT_ODDS is 1.50 * 2.00 = 3.00; each OBJ_DATA_ARR entry is object, odds text, outcome code
    // and check number, and entries are joined by ';'.
    EXPECT_EQ(lines, expected);
    // Building also stores each computed check number on its selection.
    EXPECT_EQ(slip.Item(0).CheckNumber, 702120);
    EXPECT_EQ(slip.Item(1).CheckNumber, 231355);
    // The request key is not the slip's number.
    EXPECT_NE(check.Key, slip.RandomNumber);
}

TEST(PlaceRequest, UkNotationSendsTheServersTextsButMultipliesDecimals) {
    TBetSlip400 slip(Sequence({3123456789u}));
    TOdds first(OddsNotation::Uk);
    // In UK notation the odds text is the server's fraction, while the value stays the decimal
    // price.
    first.SetValueAndText(1.5, "1/2");
    TOdds second(OddsNotation::Uk);
    second.SetValueAndText(2.0, "1/1");
    AddOrFail(slip, Selection(101, 1001, first));
    AddOrFail(slip, Selection(102, 1002, second, 1, BetTypes::Outright));
    slip.Stake = 2.5;
    TCheckNumber check(Sequence({1987654321u}));
    const QStringList lines = TPlaceRequest::Build(slip, check);

    EXPECT_EQ(lines[1], "BET_TYPE_1=1");
    // BET_TYPE_n follows each selection's bet type: 1 for the match result, 2 for the outright.
    EXPECT_EQ(lines[2], "BET_TYPE_2=2");
    // Stake 2.5 is sent with two decimals.
    EXPECT_EQ(lines[6], "STAKE=2.50");
    EXPECT_EQ(lines[9], "ODDS_ARR=1/2,1/1");
    // An outright enters the total sent, though the listing leaves it out.
    EXPECT_EQ(lines[10], "TOT_ODDS=3.00");
    EXPECT_TRUE(lines[12].startsWith("OBJ_DATA_ARR=1001,1/2,4,"));
    // Both outcomes keep the default Home code, 4.
    EXPECT_TRUE(lines[12].contains(";1002,1/1,4,"));
}

TEST(PlaceRequest, EmptySlipSendsAnEmptyTotal) {
    TBetSlip400 slip;
    const QStringList lines = TPlaceRequest::Build(slip);
    // With no selections there are no BET_TYPE_n lines, and TOT_ODDS is empty rather than 1.00.
    EXPECT_EQ(lines, (QStringList{"BET_TYPE=35000", "LC=35000", "COUPON_TYPE=35000", "MCOUNT=0", "STAKE=0.00",
                                  "OBJECTS_ARR=", "EVENT_ARR=", "ODDS_ARR=", "TOT_ODDS=",
                                  "RND=" + slip.RandomText, "OBJ_DATA_ARR="}));
}
