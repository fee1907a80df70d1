// kalvo-admin import-fixtures and import-results against the seeded server on the same database.
#include "AdminFixture.h"

#include "base/Clock.h"
#include "base/Resources.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace kalvo_server;

namespace {

// Two sets, one match priced in X, DC, CS and HF, and one outright priced once: the 2 sets, 2
// events and 7 prices of a first import. The outright title is quoted because it holds a comma,
// and the leading # line is accepted.
const char* const Feed = "# a small feed\n"
                         "set,S1,matches,5,Football - Harbour League\n"
                         "set,S2,outrights,6,Harbour League - winner\n"
                         "match,M1,S1,7001,+2 15:00,Quayside Rovers,Lantern Town\n"
                         "price,P1,M1,X,1,2.10\n"
                         "price,P2,M1,X,X,3.20\n"
                         "price,P3,M1,X,2,3.40\n"
                         "price,P4,M1,DC,1X,1.30\n"
                         "price,P5,M1,CS,1-2,9.00\n"
                         "price,P6,M1,HF,1/X,15.00\n"
                         "outright,W1,S2,7101,+30 18:00,\"Harbour League, winner\"\n"
                         "price,C1,W1,WIN,Quayside Rovers,3.50,2\n";

class FixtureFeedImport : public TAdminFixture {
protected:
    // Maps a feed id of the given kind ("set" or "price" here) to the local row id recorded in
    // feed_ids.
    long long Local(const std::string& kind, const std::string& feedId) {
        return One("SELECT local_id FROM feed_ids WHERE kind = '" + kind + "' AND feed_id = '" + feedId +
                   "'");
    }
    // A single on a price of the feed, placed by the seeded operator demo.
    TServerReply PlaceOn(const TLogonIds& ids, const std::string& price, const std::string& odds, int code,
                         const std::string& rnd) {
        // The outcome's own event id is looked up, since the selection needs both ids.
        const long long outcome = Local("price", price);
        const std::string event =
            std::to_string(One("SELECT event_id FROM outcomes WHERE id = " + std::to_string(outcome)));
        // Cents come from the odds text, e.g. "2.10" gives 210; each call passes its own rnd with
        // a stake of "10.00".
        const TSelection pick(1, event, std::to_string(outcome), odds, std::to_string(code),
                              static_cast<int>(std::lround(std::stod(odds) * 100)));
        return SessionPost("place", ids, PlacePairs({pick}, "10.00", "", rnd));
    }
    long long Rows() {
        // The total over the four tables an import fills; any row a refused import wrote would
        // change it.
        return Count("fixture_sets") + Count("events") + Count("outcomes") + Count("feed_ids");
    }
};

// Same fixture under a suite name of its own.
class ResultFeedImport : public FixtureFeedImport {};

} // namespace

TEST_F(FixtureFeedImport, AFeedAddsSetsMatchesAndPricesAsTheCouponShowsThem) {
    ASSERT_EQ(Admin({"import-fixtures", File("feed.csv", Feed)}), 0) << Err;
    // Seven prices: six on the match plus the outright's one.
    EXPECT_EQ(Out, "sets: 2 added, 0 changed; events: 2 added, 0 changed; prices: 7 added, 0 changed\n");

    const TLogonIds demo = LogonOk("demo", "demo1234");
    const TServerReply offers =
        SessionPost("offers", demo, {{"cat", std::to_string(Local("set", "S1"))}, {"oddstype", "1"}});
    EXPECT_EQ(offers.Value("ITEM_COUNT"), "1") << offers.Body;
    EXPECT_EQ(offers.Value("FIXNAME_1"), "Quayside Rovers v Lantern Town");
    EXPECT_EQ(offers.Value("EVENTCODE_1"), "7001");
    EXPECT_EQ(offers.Value("ODDS1_1") + " " + offers.Value("ODDSX_1") + " " + offers.Value("ODDS2_1"),
              "2.10 3.20 3.40");
    // A match with score lines gives its own event id as CS_EVID.
    EXPECT_EQ(offers.Value("CS_EVID_1"), offers.Value("EVENTID_1"));
    const TServerReply extras =
        SessionPost("groupevents", demo, {{"evid", offers.Value("EVENTID_1")}, {"oddstype", "1"}});
    // The DC row's code is the match number plus "DC", and its 1X selection reads "home or draw".
    EXPECT_EQ(extras.Value("EVENTCODE_2"), "7001DC") << extras.Body;
    EXPECT_EQ(extras.Value("OBJDESC21_2"), "Quayside Rovers or draw");
    // Score lines and half/full lines are outcomes of the match's own event, named as the terminal shows
    // them.
    EXPECT_EQ(
        JoinedRows(Server->Pool(), "SELECT name FROM outcomes WHERE bet_type IN (3, 5) AND event_id = " +
                                       offers.Value("EVENTID_1") + " ORDER BY bet_type"),
        "Lantern Town 2-1;Quayside Rovers/Draw;");
    // The outright line keeps the comma of its quoted title, and its outcome_code equals its own
    // local outcome id.
    EXPECT_EQ(OneText("SELECT title || '|' || outcome_code FROM events e JOIN outcomes o ON o.event_id = e.id"
                      " WHERE e.offer_code = 'WIN' AND o.id = " +
                      std::to_string(Local("price", "C1"))),
              "Harbour League, winner|" + std::to_string(Local("price", "C1")));
}

TEST_F(FixtureFeedImport, ImportingAgainUpdatesPricesAddsWhatIsNewAndLeavesPlacedBetsAlone) {
    ASSERT_EQ(Admin({"import-fixtures", File("feed.csv", Feed)}), 0) << Err;
    const TLogonIds demo = LogonOk("demo", "demo1234");
    // The bet is placed at 2.10, before the price changes.
    ASSERT_EQ(PlaceOn(demo, "P1", "2.10", 4, "11").ErrCode(), 0);

    std::string next = Feed;
    // 14 is the length of "P1,M1,X,1,2.10", so only P1's price changes, to 2.30.
    next.replace(next.find("P1,M1,X,1,2.10"), 14, "P1,M1,X,1,2.30");
    next += "price,P7,M1,OU,over,1.85\n";
    const std::string file = File("next.csv", next);
    ASSERT_EQ(Admin({"import-fixtures", file}), 0) << Err;
    // P1 counts as changed and P7 as added; sets and events stay as they were.
    EXPECT_EQ(Out, "sets: 0 added, 0 changed; events: 0 added, 0 changed; prices: 1 added, 1 changed\n");
    EXPECT_EQ(One("SELECT price FROM outcomes WHERE id = " + std::to_string(Local("price", "P1"))), 230);
    // The placed selection keeps 2.1 and the bet stays open after the price change.
    EXPECT_EQ(OneText("SELECT odds || '|' || status FROM bet_selections JOIN bets ON bets.id = bet_id"),
              "2.1|open");

    const long long before = Rows();
    // The same file again must change nothing and leave the row total as it was.
    ASSERT_EQ(Admin({"import-fixtures", file}), 0) << Err;
    EXPECT_EQ(Out, "sets: 0 added, 0 changed; events: 0 added, 0 changed; prices: 0 added, 0 changed\n");
    EXPECT_EQ(Rows(), before);
    // Three audit rows, one for each successful import run above.
    EXPECT_EQ(Count("admin_audit"), 3);
}

// The demo seed takes the sample feed through the same import, so importing the shipped file over a
// seeded server finds every id it names and has nothing to add or change.
TEST_F(FixtureFeedImport, TheSeedHoldsTheSampleFeedAsItsImportLeavesIt) {
    const std::string sample(Resource("feed/sample-fixtures.csv"));
    ASSERT_FALSE(sample.empty());
    ASSERT_EQ(Admin({"import-fixtures", File("sample.csv", sample)}), 0) << Err;
    EXPECT_EQ(Out, "sets: 0 added, 0 changed; events: 0 added, 0 changed; prices: 0 added, 0 changed\n");

    const TLogonIds demo = LogonOk("demo", "demo1234");
    const TServerReply event = SessionPost("eventlist", demo, {{"evcode", "3101"}});
    EXPECT_EQ(event.Value("Teams"), "Brindlewick Albion v Cobalt Harbour FC") << event.Body;
}

TEST_F(FixtureFeedImport, ABadRowRefusesTheWholeFileNamingItsLine) {
    const struct {
        const char* Row;
        const char* Reason;
    } cases[] = {
        {"price,P9,M9,X,1,2.00", "event 'M9' is not in this feed or an earlier one"},
        {"price,P9,M1,X,1,1.00", "'1.00' is not decimal odds above 1.00"},
        {"price,P9,M1,OU,maybe,1.90", "offer OU has the selections over, under, not 'maybe'"},
        {"price,P9,M1,X,1,2.50", "this selection has a price of another id already"},
        {"match,M2,S1,7002,2026-02-30 15:00,A,B", "'2026-02-30 15:00' is not a UTC time"},
        {"match,M2,S1,7001,+1 15:00,A,B", "event number 7001 is taken by another open event"},
        {"outright,W2,S1,7102,+1 15:00,Cup winner", "set 'S1' is a set of matches"},
        {"match,M2,S1,\"7002,+1 15:00,A,B", "a quoted field is not closed"},
        {"winner,W1", "'winner' is not a row of a fixture feed"},
    };
    const long long before = Rows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        const std::string file = File("bad.csv", "set,S1,matches,5,Football\nmatch,M1,S1,7001,+2 15:00,A,B\n"
                                                 "price,P1,M1,X,1,2.10\n\n" +
                                                     std::string(c.Row) + "\nprice,P2,M1,X,2,3.00\n");
        // Every refusal exits with 6 and names the file and line.
        EXPECT_EQ(Admin({"import-fixtures", file}), 6);
        EXPECT_NE(Err.find("bad.csv, line 5: " + std::string(c.Reason)), std::string::npos) << Err;
        EXPECT_NE(Err.find("nothing was imported"), std::string::npos) << Err;
        EXPECT_EQ(Rows(), before);
    }
    // The refused runs leave no audit rows.
    EXPECT_EQ(Count("admin_audit"), 0);
}

TEST_F(ResultFeedImport, ResultsSettleTheBetsTheyCompleteAndTheSameFileAgainChangesNothing) {
    // A fixed clock lets the test move time forward on purpose.
    TClock::TFixed clock(TClock::Current());
    ASSERT_EQ(Admin({"import-fixtures", File("feed.csv", Feed)}), 0) << Err;
    const TLogonIds demo = LogonOk("demo", "demo1234");
    ASSERT_EQ(PlaceOn(demo, "P1", "2.10", 4, "21").ErrCode(), 0);
    ASSERT_EQ(PlaceOn(demo, "P4", "1.30", 4, "22").ErrCode(), 0);
    // Moving 72 hours on lets M1 count as started; without it, results are refused as not yet
    // started, as the next test shows.
    clock.Advance(std::chrono::hours(72));

    // A result row lists its winning prices separated by spaces, P1 for the X offer plus P6; the
    // void row voids the DC offer.
    const std::string results = File("results.csv", "result,M1,X,P1 P6\nvoid,M1,DC\n");
    ASSERT_EQ(Admin({"import-results", results}), 0) << Err;
    EXPECT_EQ(Out, "results: 2 entered, 0 entered before; bets settled: 2\n");
    // The P1 bet, 10.00 at 2.10, pays 2100 cents; the voided DC bet returns its 1000-cent stake.
    EXPECT_EQ(JoinedRows(Server->Pool(), "SELECT status || ' ' || win_cents FROM bets ORDER BY id"),
              "won 2100;void 1000;");
    EXPECT_EQ(JoinedRows(Server->Pool(), "SELECT o.name FROM outcomes o JOIN events e ON e.id = o.event_id"
                                         " WHERE e.event_code = '7001' AND o.result = 'won' ORDER BY o.id"),
              "Quayside Rovers;Quayside Rovers/Draw;");

    // On the same file again, both rows count as entered before and no bet is settled.
    ASSERT_EQ(Admin({"import-results", results}), 0) << Err;
    EXPECT_EQ(Out, "results: 0 entered, 2 entered before; bets settled: 0\n");
    // A different winner for an offer that already has a result is refused with exit code 6.
    EXPECT_EQ(Admin({"import-results", File("other.csv", "result,M1,X,P3\n")}), 6);
    EXPECT_NE(Err.find("line 1: this offer has another result already"), std::string::npos) << Err;
}

TEST_F(ResultFeedImport, AResultIsRefusedBeforeTheStartAndForAnotherOffersPrice) {
    // The clock is not advanced here, so M1 has not started.
    ASSERT_EQ(Admin({"import-fixtures", File("feed.csv", Feed)}), 0) << Err;
    const struct {
        const char* Row;
        const char* Reason;
    } cases[] = {
        {"result,M1,X,P1", "This event has not started yet."},
        {"result,M1,X,P4", "price 'P4' is not one of this offer's"},
        {"result,M1,OU,P1", "event 'M1' has no offer OU"},
        {"result,M7,X,P1", "event 'M7' was never imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        EXPECT_EQ(Admin({"import-results", File("results.csv", std::string(c.Row) + "\n")}), 6);
        EXPECT_NE(Err.find("line 1: " + std::string(c.Reason)), std::string::npos) << Err;
    }
    // None of the feed's events, whose codes begin with 7, was settled by the refused files.
    EXPECT_EQ(One("SELECT COUNT(*) FROM events WHERE status = 'settled' AND event_code LIKE '7%'"), 0);
}
