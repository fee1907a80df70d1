/*
 * Tests entry of matches by number and pre-bet codes against the server. Session calls run under
 * the demo logon: alphacodes lists offer types, eventlist answers a match number with an optional
 * offer letter, prebetevents loads a code, and place records bets. Codes are made on the
 * customer's /web/prebet page, and the helpers parse its HTML to send what a browser would,
 * carrying picks from one screen to the next. The fixture gives codes a two-hour life, which the
 * expiry tests count on, and PrebetBudget adds a limit of three codes an hour.
 */
#include "ServerFixture.h"
#include "base/Clock.h"
#include "coupon/PrebetCodes.h"
#include "http/FormData.h"
#include "seed/FixtureSeeder.h"
#include "storage/Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <optional>
#include <regex>
#include <set>

using namespace kalvo_server;

namespace {

// The first match of the Northern Premier: it carries the extra offers (DC, OU, HC, BTS).
constexpr const char* FirstMatch = "2001";
// The first tennis match: no draw.
constexpr const char* TennisMatch = "2031";

using TPair = std::pair<std::string, std::string>;

// Looks for name="..." at the start or after a space, so asking for name never matches data-name.
// An unquoted value or a missing attribute gives nullopt.
std::optional<std::string> Attribute(const std::string& attributes, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(attributes, m, std::regex("(^| )" + name + "=\"([^\"]*)\"")))
        return std::nullopt;
    return m[2].str();
}

// What a browser sends for the pre-bet form of a page, in page order: the hidden fields, each radio group
// as answers says (else as the page ticked it), the ticked boxes but those in untick, and the pressed
// button's own pair (none for the button without a name).
TFormList FormOf(const std::string& page, const TFormList& answers, const TPair& pressed = {},
                 const std::set<std::string>& untick = {}) {
    // The page must hold the pre-bet form, because when find gives npos, substr throws
    // std::out_of_range.
    const std::size_t from = page.find("<form method=\"post\" action=\"/web/prebet\"");
    const std::string form = page.substr(from, page.find("</form>", from) - from);
    // Only input and button tags count, and each one's attribute text is group 2.
    const std::regex tag("<(input|button) ([^>]*)>");
    TFormList pairs;
    for (auto it = std::sregex_iterator(form.begin(), form.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[2].str();
        const TPair field{Attribute(attributes, "name").value_or(""),
                          Attribute(attributes, "value").value_or("")};
        const std::string type = Attribute(attributes, "type").value_or("");
        // Padding with spaces finds the bare checked attribute even at either end, but
        // checked="checked" is not seen.
        const bool ticked = (" " + attributes + " ").find(" checked ") != std::string::npos;
        const auto answer = std::find_if(answers.begin(), answers.end(),
                                         [&](const TPair& a) { return a.first == field.first; });
        // With answers {m5, 12}, the radio m5 value 12 is sent and m5 value 13 is not. An answer
        // with an empty value matches no radio, so it clears that group. A nameless submit would
        // equal the default pressed pair, which is why a submit needs a name to be sent.
        const bool sent = type == "hidden"          ? true
                          : type == "submit"        ? !field.first.empty() && field == pressed
                          : type == "checkbox"      ? ticked && !untick.count(field.second)
                          : answer != answers.end() ? answer->second == field.second
                                                    : ticked;
        if (sent)
            pairs.push_back(field);
    }
    return pairs;
}

// The outcomes a page offers, as radio answers in page order.
TFormList Choices(const std::string& page) {
    TFormList choices;
    // The pattern needs type, name and value in that order, and it takes only m-groups whose
    // values are digits.
    const std::regex radio("type=\"radio\" name=\"(m[0-9]+)\" value=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), radio); it != std::sregex_iterator(); ++it)
        choices.emplace_back((*it)[1].str(), (*it)[2].str());
    return choices;
}

} // namespace

class KeyEntry : public TServerFixture {
protected:
    // Codes live two hours here, and the three-hour expiry and the 90 and 150 minute steps below
    // depend on it.
    void Configure(TServerConfig& config) override { config.PrebetHours = 2; }

    void SetUp() override {
        TServerFixture::SetUp();
        Demo = LogonOk("demo", "demo1234");
    }

    TServerReply Ask(const std::string& script, const TFormList& pairs = {}) {
        return SessionPost(script, Demo, pairs);
    }
    TServerReply Event(const std::string& code) { return Ask("eventlist", {{"evcode", code}}); }
    TServerReply Prebet(const std::string& code) { return Ask("prebetevents", {{"code", code}}); }

    // Makes a code on the customer's page; empty when the page refused.
    std::string MakeCode(const TFormList& picks) {
        // A made code is answered with 303. Its Location page shows the code as the first bold
        // text after the prebet-code id. Any other status, or a page with no code, gives empty.
        const TServerReply made = Post("/web/prebet", picks);
        if (made.HttpStatus != 303)
            return {};
        const TServerReply page = Get(made.Header("Location"));
        const std::size_t at = page.Body.find("id=\"prebet-code\"");
        if (page.HttpStatus != 200 || at == std::string::npos)
            return {};
        const std::size_t from = page.Body.find("<b>", at) + 3;
        return page.Body.substr(from, page.Body.find("</b>", from) - from);
    }
    // A pick on the page: the radio group of the event, answered with the outcome.
    static std::pair<std::string, std::string> Pick(const TServerReply& event, const std::string& side) {
        return {"m" + event.Value("EventID"), event.Value("ObjectID_" + side)};
    }

    std::string Kickoff(const std::string& code) {
        // Gives the first row's kickoff text, or empty when no event has that code.
        TDatabasePool::TLease db = Server->Pool().Acquire();
        TStatement& q = db->Query("SELECT kickoff FROM events WHERE event_code = ?1");
        q.Bind(1, code);
        const std::string kickoff = q.Step() ? q.Text(0) : std::string();
        q.Reset();
        return kickoff;
    }

    TLogonIds Demo;
};

TEST_F(KeyEntry, AlphaCodesListEveryOfferTypeAndPerSetOnlyWhatItCarries) {
    const TServerReply all = Ask("alphacodes");
    // Without a set, all six offer types come back, and each also names itself as the set's offer.
    ASSERT_EQ(all.Int("ITEM_COUNT"), 6) << all.Body;
    EXPECT_EQ(all.Value("OTCODE_2"), "DC");
    EXPECT_EQ(all.Value("OTDESC_2"), "Double chance");
    EXPECT_EQ(all.Value("CATOFFER_2"), "DC") << "the offer type form asks without a set too";
    EXPECT_EQ(all.Value("CODESC_2"), "Double chance");

    // With the basketball set, only its two offers come back, X first and then HC.
    const TServerReply basketball =
        Ask("alphacodes", {{"cat", std::to_string(TFixtureSeeder::BasketballSetId)}});
    ASSERT_EQ(basketball.Int("ITEM_COUNT"), 2) << basketball.Body;
    EXPECT_EQ(basketball.Value("CATOFFER_1"), "X");
    EXPECT_EQ(basketball.Value("CATOFFER_2"), "HC");
    EXPECT_EQ(basketball.Value("CODESC_2"), "Handicap");

    // A set that is no number and a set that is unknown both give no items and an error code.
    for (const std::string bad : {"x", "77"}) {
        const TServerReply r = Ask("alphacodes", {{"cat", bad}});
        EXPECT_EQ(r.Int("ITEM_COUNT"), 0) << bad;
        EXPECT_NE(r.ErrCode(), 0) << bad;
    }
}

TEST_F(KeyEntry, MatchNumberAnswersTheMatchAndWithACodeItsExtraOffer) {
    const TServerReply match = Event(FirstMatch);
    ASSERT_EQ(match.Int("ITEM_COUNT"), 1) << match.Body;
    EXPECT_EQ(match.Value("Teams"),
              match.Value("ObjDescription_1") + " v " + match.Value("ObjDescription_2"));
    EXPECT_EQ(match.Value("League"), "Football - Northern Premier");
    EXPECT_EQ(match.Value("Active_X"), "1");
    EXPECT_EQ(match.Value("EventGroupID"), match.Value("EventID"));
    EXPECT_EQ(match.Value("ObjDescription_X"), "Draw");
    EXPECT_GT(std::stod(match.Value("Odds1")), 1.0);
    EXPECT_FALSE(match.Value("Odds_UK1").empty());
    EXPECT_FALSE(match.Value("Odds_US2").empty());
    EXPECT_GT(std::stod(match.Value("KICKOFFVAL")), 40000.0);

    // The match offer's own letter and lower case name the same offers.
    EXPECT_EQ(Event(std::string(FirstMatch) + "X").Value("EventID"), match.Value("EventID"));
    const TServerReply dc = Event(std::string(FirstMatch) + "dc");
    ASSERT_EQ(dc.Int("ITEM_COUNT"), 1) << dc.Body;
    EXPECT_EQ(dc.Value("BetTypeCode"), "DC");
    EXPECT_EQ(dc.Value("BetTypeName"), "Double chance");
    EXPECT_EQ(dc.Value("EventGroupID"), match.Value("EventID"));
    EXPECT_EQ(dc.Value("ObjDescription3_1"), "Home or draw");

    // Tennis has no draw, so its X outcome is inactive with id 0.
    EXPECT_EQ(Event(TennisMatch).Value("Active_X"), "0");
    EXPECT_EQ(Event(TennisMatch).Value("ObjectID_X"), "0");
}

// The operator reads a keyed match back to the customer from its outcomes: they must name the sides.
TEST_F(KeyEntry, EverySeededMatchNamesItsSidesUnderANumberOfItsRange) {
    const TServerReply early = Event("1101");
    ASSERT_EQ(early.Int("ITEM_COUNT"), 1) << early.Body;
    EXPECT_EQ(early.Value("Teams"), early.Value("ObjDescription_1") + " v " + early.Value("ObjDescription_2"));

    // The first query lists match-result events whose home outcome (code 4) does not begin the
    // title before " v ", or whose away outcome (code 1) does not end it. For the title A v B,
    // home A and away B pass. Empty output means every match names its sides.
    const std::string matchResults = "FROM events e JOIN outcomes o ON o.event_id = e.id"
                                     " WHERE e.offer_code = 'X' AND o.market = 'Match result'";
    EXPECT_EQ(Rows("SELECT e.event_code " + matchResults +
                   " AND ((o.outcome_code = 4 AND e.title NOT LIKE o.name || ' v %')"
                   " OR (o.outcome_code = 1 AND e.title NOT LIKE '% v ' || o.name)) ORDER BY e.id"),
              "");
    // The second query lists codes outside the four seeded ranges, and it must find none.
    EXPECT_EQ(Rows("SELECT DISTINCT e.event_code " + matchResults +
                   " AND NOT (CAST(e.event_code AS INTEGER) BETWEEN 1101 AND 1110"
                   " OR CAST(e.event_code AS INTEGER) BETWEEN 2001 AND 2040"
                   " OR CAST(e.event_code AS INTEGER) BETWEEN 3101 AND 3108"
                   " OR CAST(e.event_code AS INTEGER) BETWEEN 4001 AND 6000) ORDER BY e.event_code"),
              "");
}

TEST_F(KeyEntry, BadMatchNumbersAnswerAnEmptyList) {
    // Each bad code is still answered with status 0 and an error code, only without items.
    for (const std::string bad :
         {"", "123", "12345", "2001ABCD", "20a1", "2001-", "9999", "2001CS", "8001"}) {
        const TServerReply r = Event(bad);
        EXPECT_EQ(r.Status(), 0) << bad;
        EXPECT_EQ(r.Int("ITEM_COUNT"), 0) << bad;
        EXPECT_NE(r.ErrCode(), 0) << bad;
    }
}

TEST_F(KeyEntry, StartedMatchIsNoLongerAnswered) {
    // The clock is pinned at the kick-off itself, so a match is dropped from the moment it starts,
    // for plain and DC entry alike.
    const auto kickoff = TClock::Parse(Kickoff(FirstMatch));
    ASSERT_TRUE(kickoff);
    TClock::TFixed clock(*kickoff);
    Demo = LogonOk("demo", "demo1234"); // the first session has idled out by the kick-off
    EXPECT_EQ(Event(FirstMatch).Int("ITEM_COUNT"), 0);
    EXPECT_EQ(Event(std::string(FirstMatch) + "DC").Int("ITEM_COUNT"), 0);
}

TEST_F(KeyEntry, PrebetCodeOfTwoSelectionsAnswersBothWithTheirOutcomes) {
    const TServerReply home = Event(FirstMatch);
    const TServerReply away = Event("2002");
    // The third pair answers an empty outcome, and the code is still made with two items.
    const std::string code = MakeCode({Pick(home, "1"), Pick(away, "2"), {"m999", ""}});
    ASSERT_EQ(code.size(), static_cast<std::size_t>(TPrebetCodes::CodeLength));
    EXPECT_EQ(code.find_first_not_of(TPrebetCodes::Alphabet), std::string::npos);

    // The code is loaded in lower case, so the lookup ignores case.
    std::string lower = code;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const TServerReply r = Prebet(lower);
    ASSERT_EQ(r.Int("ITEM_COUNT"), 2) << r.Body;
    EXPECT_EQ(r.Value("EventCode_1"), FirstMatch);
    EXPECT_EQ(r.Value("SelectedObjectID_1"), home.Value("ObjectID_1"));
    EXPECT_EQ(r.Value("Odds1_1"), home.Value("Odds1"));
    EXPECT_EQ(r.Value("EventCode_2"), "2002");
    EXPECT_EQ(r.Value("SelectedObjectID_2"), away.Value("ObjectID_2"));
    EXPECT_EQ(r.Value("Teams_2"), away.Value("Teams"));
}

TEST_F(KeyEntry, PageRefusesPicksItCannotKeepAndWritesNothing) {
    const TServerReply match = Event(FirstMatch);
    const TServerReply dc = Event(std::string(FirstMatch) + "DC");
    const TFormList refused[] = {
        {},
        {Pick(match, "1"), Pick(dc, "1")}, // two picks on one match
        {{"m1", "123456789"}},             // no such outcome
        {{"m1", "abc"}},
    };
    // Each list, the empty one included, makes no code and leaves both tables empty. The page
    // still offers the match's radio group.
    for (const TFormList& picks : refused)
        EXPECT_EQ(MakeCode(picks), "");
    EXPECT_EQ(Count("prebet_codes"), 0);
    EXPECT_EQ(Count("prebet_selections"), 0);
    EXPECT_NE(Get("/web/prebet?cat=11").Body.find("name=\"m" + match.Value("EventID") + "\""),
              std::string::npos);
}

// A pick carried from another screen is the customer's word as much as one ticked on this screen.
TEST_F(KeyEntry, PageRefusesForgedPicksOfOtherScreens) {
    const TServerReply match = Event(FirstMatch);
    const TServerReply closed = Event("2003"); // settled below
    const TPair fine = Pick(Event("2002"), "1");
    Sql("UPDATE events SET status = 'settled' WHERE id = " + closed.Value("EventID"));
    TFormList tooMany = {fine};
    // Takes the first MaxSelections home outcomes of the large set's open, unstarted matches, in
    // kickoff order. With fine in front, the list is one over the limit.
    const std::string homes =
        Rows("SELECT o.id FROM events e JOIN outcomes o ON o.event_id = e.id AND o.bet_type = 1"
             " AND o.outcome_code = 4 WHERE e.fixture_set_id = " +
             std::to_string(TFixtureSeeder::LargeSetId) + " AND e.status = 'open' AND e.kickoff > '" +
             TClock::Now() + "' ORDER BY e.kickoff LIMIT " + std::to_string(TPrebetCodes::MaxSelections));
    // Rows follows each id with ";", so "7;9;" gives 7 and then 9. After the last ";", at lands on
    // the string's end and the loop stops.
    for (std::size_t at = 0; at < homes.size(); at = homes.find(';', at) + 1)
        tooMany.emplace_back("pick", homes.substr(at, homes.find(';', at) - at));
    ASSERT_EQ(tooMany.size(), TPrebetCodes::MaxSelections + 1);
    const struct {
        const char* Name;
        TFormList Picks;
    } refused[] = {
        {"unknown outcome", {{"pick", "123456789"}, fine}},
        {"closed match", {{"pick", closed.Value("ObjectID_1")}, fine}},
        {"two picks on one match",
         {{"pick", match.Value("ObjectID_1")}, {"pick", match.Value("ObjectID_2")}, fine}},
        {"not a number", {{"pick", "abc"}, fine}},
        {"more than a coupon holds", tooMany},
    };
    for (const auto& c : refused) {
        // A forged pick is refused with 400 whether it comes in a POST or in a GET's query.
        EXPECT_EQ(Post("/web/prebet", c.Picks).HttpStatus, 400) << c.Name;
        EXPECT_EQ(Get("/web/prebet?cat=11&" + TFormData::Encode(c.Picks)).HttpStatus, 400) << c.Name;
    }
    EXPECT_EQ(Count("prebet_codes"), 0);
}

// A busy day of the grand coupon goes on over screens: picks made on one go along to the next.
TEST_F(KeyEntry, PicksOfEveryScreenGoIntoOneCode) {
    const std::string first = Get("/web/prebet?cat=" + std::to_string(TFixtureSeeder::LargeSetId)).Body;
    const TFormList here = Choices(first);
    ASSERT_GE(here.size(), 4u);
    const TPair a = here[0];
    // b is the first outcome of a match other than a's, so both picks can stand together.
    const TPair b =
        *std::find_if(here.begin(), here.end(), [&](const TPair& p) { return p.first != a.first; });

    // Pressing the page button with value 2 carries a and b along in the query.
    const TServerReply second = Get("/web/prebet?" + TFormData::Encode(FormOf(first, {a, b}, {"page", "2"})));
    ASSERT_EQ(second.HttpStatus, 200) << second.Body;
    const TFormList there = Choices(second.Body);
    ASSERT_FALSE(there.empty());
    // The second screen offers other matches and counts both carried picks.
    EXPECT_EQ(std::count(there.begin(), there.end(), a), 0) << "another screen";
    EXPECT_NE(second.Body.find("Your picks: 2<"), std::string::npos);

    const std::string code = MakeCode(FormOf(second.Body, {there[0]}));
    const TServerReply r = Prebet(code);
    ASSERT_EQ(r.Int("ITEM_COUNT"), 3) << r.Body;
    // The items are compared as sets, so their order does not matter.
    EXPECT_EQ((std::set<std::string>{r.Value("SelectedObjectID_1"), r.Value("SelectedObjectID_2"),
                                     r.Value("SelectedObjectID_3")}),
              (std::set<std::string>{a.second, b.second, there[0].second}));
}

// Back on a screen its picks show ticked; a changed pick replaces the one before, "none" and an unticked
// pick of another screen take theirs back.
TEST_F(KeyEntry, PicksCanBeChangedAndTakenBackOnAnyScreen) {
    const std::string first = Get("/web/prebet?cat=" + std::to_string(TFixtureSeeder::LargeSetId)).Body;
    const TFormList here = Choices(first);
    const TPair a = here[0];
    // Radios come in page order, so the second radio belongs to a's match.
    const TPair otherOfA = here[1]; // the same match, another outcome
    ASSERT_EQ(otherOfA.first, a.first);
    const TPair b =
        *std::find_if(here.begin(), here.end(), [&](const TPair& p) { return p.first != a.first; });
    const std::string second =
        Get("/web/prebet?" + TFormData::Encode(FormOf(first, {a, b}, {"page", "2"}))).Body;
    ASSERT_FALSE(Choices(second).empty());
    const TPair c = Choices(second)[0];

    // Returning to page 1 carries c along. a and b show as ticked radios, c shows as a ticked pick
    // box, and three picks are counted.
    const std::string again =
        Get("/web/prebet?" + TFormData::Encode(FormOf(second, {c}, {"page", "1"}))).Body;
    EXPECT_NE(again.find("value=\"" + a.second + "\" checked"), std::string::npos);
    EXPECT_NE(again.find("value=\"" + b.second + "\" checked"), std::string::npos);
    EXPECT_NE(again.find("name=\"pick\" value=\"" + c.second + "\" checked"), std::string::npos);
    EXPECT_NE(again.find("Your picks: 3<"), std::string::npos);

    // otherOfA replaces a, the empty answer clears b's group, c's box is unticked, and the page
    // button moves to screen 2. The code made there holds only otherOfA.
    const TFormList changed = FormOf(again, {otherOfA, {b.first, ""}}, {"page", "2"}, {c.second});
    const std::string last = Get("/web/prebet?" + TFormData::Encode(changed)).Body;
    // An empty answer list sends what the last page ticked, with no button pair.
    const TServerReply r = Prebet(MakeCode(FormOf(last, {})));
    ASSERT_EQ(r.Int("ITEM_COUNT"), 1) << r.Body;
    EXPECT_EQ(r.Value("SelectedObjectID_1"), otherOfA.second);
}

TEST_F(KeyEntry, UnknownMalformedAndExpiredCodesAnswerAnEmptyList) {
    const std::string code = MakeCode({Pick(Event(FirstMatch), "1")});
    ASSERT_FALSE(code.empty());
    // Each malformed or unknown code gives no items and an error code.
    for (const std::string bad : {"", "AAAAAA", "A1B2C3", "ACDEFHJ", "ACD EF"}) {
        const TServerReply r = Prebet(bad);
        EXPECT_EQ(r.Int("ITEM_COUNT"), 0) << bad;
        EXPECT_NE(r.ErrCode(), 0) << bad;
    }
    // Three hours is past the two-hour life, so the code that did load before no longer loads.
    TClock::TFixed clock(TClock::Current() + std::chrono::hours(3));
    EXPECT_EQ(Prebet(code).Int("ITEM_COUNT"), 0);
    EXPECT_EQ(Count("prebet_loads"), 0);
}

TEST_F(KeyEntry, BetOfSelectionsFromALoadedCodeRecordsIt) {
    const TServerReply first = Event(FirstMatch);
    const TServerReply second = Event("2002");
    const TServerReply other = Event("2003");
    const std::string code = MakeCode({Pick(first, "1"), Pick(second, "1")});
    // Odds are kept both as text and as hundredths, so an Odds1 of 1.85 becomes 185 through
    // lround.
    const auto selection = [](const TServerReply& e) {
        return TSelection{1,
                          e.Value("EventID"),
                          e.Value("ObjectID_1"),
                          e.Value("Odds1"),
                          "4",
                          static_cast<int>(std::lround(std::stod(e.Value("Odds1")) * 100))};
    };

    // A selection from elsewhere makes the bet the counter's own.
    ASSERT_EQ(Prebet(code).Int("ITEM_COUNT"), 2);
    // The code was just loaded, yet a slip with a selection outside it gets a different code.
    const TServerReply mixed = Ask("place", PlacePairs({selection(first), selection(other)}, "2.00"));
    ASSERT_EQ(mixed.ErrCode(), 0) << mixed.Body;
    EXPECT_NE(mixed.Value("PREBETCODE"), code);

    // The second match left off the slip (it may have started since): still the code's bet.
    const TServerReply placed = Ask("place", PlacePairs({selection(first)}, "2.00"));
    ASSERT_EQ(placed.ErrCode(), 0) << placed.Body;
    EXPECT_EQ(placed.Value("PREBETCODE"), code);

    // Used up: the next bet of the terminal gets a code of its own unless the code is loaded again.
    const TServerReply again = Ask("place", PlacePairs({selection(first)}, "2.00"));
    ASSERT_EQ(again.ErrCode(), 0) << again.Body;
    EXPECT_NE(again.Value("PREBETCODE"), code);
    ASSERT_EQ(Prebet(code).Int("ITEM_COUNT"), 2);
    const TServerReply whole = Ask("place", PlacePairs({selection(first), selection(second)}, "2.00"));
    EXPECT_EQ(whole.Value("PREBETCODE"), code);
}

TEST_F(KeyEntry, ExpiredCodesAreDeletedWhenTheNextCodeIsMade) {
    const auto start = TClock::Current();
    TClock::TFixed clock(start);
    // Codes are made at 0, 90 and 150 minutes, each with a two-hour life. old runs out at 120 and
    // live at 210, so making fresh removes only old.
    const std::string old = MakeCode({Pick(Event(FirstMatch), "1"), Pick(Event("2002"), "2")});
    ASSERT_EQ(Prebet(old).Int("ITEM_COUNT"), 2);
    clock.Set(start + std::chrono::minutes(90));
    const std::string live = MakeCode({Pick(Event("2003"), "1")});
    // Codes last two hours here: the old one has run out, the one made later has not.
    clock.Set(start + std::chrono::minutes(150));
    const std::string fresh = MakeCode({Pick(Event("2004"), "X")});
    ASSERT_FALSE(fresh.empty());
    // Rows gives the codes sorted, each followed by ";", so the two kept codes are compared
    // through min and max.
    EXPECT_EQ(Rows("SELECT code FROM prebet_codes ORDER BY code"),
              (std::min(live, fresh) + ";" + std::max(live, fresh) + ";"));
    EXPECT_EQ(One("SELECT COUNT(*) FROM prebet_selections WHERE code = '" + old + "'"), 0);
    EXPECT_EQ(Count("prebet_loads"), 0);
}

class PrebetBudget : public KeyEntry {
protected:
    // The limit is three codes an hour for each address.
    void Configure(TServerConfig& config) override { config.PrebetCodesPerHour = 3; }
};

// Codes cost a row each and are guessable only while there are few: one address makes a few an hour.
TEST_F(PrebetBudget, AnAddressThatSpentItsBudgetIsAnsweredTooManyRequests) {
    // The clock is pinned so that the budget refills only through Advance.
    TClock::TFixed clock(TClock::Current());
    const TFormList picks = {Pick(Event(FirstMatch), "1")};
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(MakeCode(picks), "") << i;
    const TServerReply spent = Post("/web/prebet", picks);
    EXPECT_EQ(spent.HttpStatus, 429);
    EXPECT_EQ(Count("prebet_codes"), 3);

    clock.Advance(std::chrono::minutes(20)); // a third of the hour gives one code back
    EXPECT_NE(MakeCode(picks), "");
    // The one code given back is spent by the MakeCode above, so the next request is refused.
    EXPECT_EQ(Post("/web/prebet", picks).HttpStatus, 429);
}
