/*
 * Tests the trader page that lists terminals with their shop, session state, operator, app version
 * and last refusal, and the TTerminalActivity store behind the refusal column. Requests go through
 * the in-process server and the page is read as HTML, with each check cut down by RowOf to the
 * table row of one counter. Activity is noted in memory and written only by Flush on a pooled
 * connection. The tests check that writes from separate TTerminalActivity objects keep the newest
 * time and error whatever their order.
 */
#include "ServerFixture.h"

#include "base/Clock.h"
#include "http/TerminalActivity.h"
#include "storage/Database.h"

using namespace kalvo_server;

namespace {

constexpr const char* PagePath = "/web/admin/terminals";

// The table row of the counter whose cell reads counter, e.g. "Counter 1 (1)"; empty without one.
std::string RowOf(const std::string& page, const std::string& counter) {
    // Counter cells read the name and the id, as in "Counter 1 (1)". The row runs from the last
    // <tr> before that cell to the next </tr>. A missing counter gives an empty row, on which
    // every Shows is false.
    const size_t cell = page.find("<td>" + counter + "</td>");
    if (cell == std::string::npos)
        return {};
    const size_t start = page.rfind("<tr>", cell);
    return page.substr(start, page.find("</tr>", cell) - start);
}

bool Shows(const std::string& row, const std::string& text) {
    return row.find(text) != std::string::npos;
}

} // namespace

class TerminalOverview : public TServerFixture {
protected:
    std::string Page() {
        httplib::Client client("127.0.0.1", Server->Port());
        // A failed or refused request fails the test and yields an empty page.
        const auto r = client.Get(PagePath, TraderHeaders("trader", "trader1234"));
        EXPECT_TRUE(r && r->status == 200);
        return r ? r->body : std::string();
    }
    void Flush(TTerminalActivity& activity) {
        TDatabasePool::TLease db = Server->Pool().Acquire();
        activity.Flush(*db);
    }
};

TEST_F(TerminalOverview, ShowsEachCounterWithItsSessionVersionAndLastError) {
    const TLogonIds demo = LogonOk("demo", "demo1234");
    // Event code 9999 is refused with 1411; the termparams request that follows succeeds, yet the
    // row must still show the refusal.
    EXPECT_EQ(SessionPost("eventlist", demo, {{"evcode", "9999"}}).ErrCode(), 1411);
    EXPECT_EQ(SessionPost("termparams", demo).ErrCode(), 0);
    std::string page = Page();

    const std::string counter = RowOf(page, "Counter 1 (1)");
    EXPECT_TRUE(Shows(counter, "<td>Kalvo Corner Bets</td>")) << counter;
    EXPECT_TRUE(Shows(counter, "<td>logged on</td><td>demo</td>")) << counter;
    EXPECT_TRUE(Shows(counter, "<td>4.11</td>")) << counter;
    // A request answered well since does not hide the refusal, nor its time on the shop's clock.
    EXPECT_TRUE(Shows(counter, "code 1411")) << counter;
    EXPECT_TRUE(Shows(counter, "Europe/London")) << counter;
    // Counter 2 is listed with an empty operator cell, the spare counter as not activated, and
    // Theke 1 with a state cell reading none.
    EXPECT_TRUE(Shows(RowOf(page, "Counter 2 (2)"), "<td>logged off</td><td></td>"));
    EXPECT_TRUE(Shows(RowOf(page, "Spare counter (5)"), "<td>not activated</td>"));
    EXPECT_TRUE(Shows(RowOf(page, "Theke 1 (3)"), "<td>none</td>"));

    SessionPost("logout", demo, {{"logoutlogid", std::to_string(demo.LoginId)}});
    const std::string after = RowOf(Page(), "Counter 1 (1)");
    // After logout the operator cell and the one after it are empty, but the version stays.
    EXPECT_TRUE(Shows(after, "<td>logged off</td><td></td><td></td>")) << after;
    EXPECT_TRUE(Shows(after, "<td>4.11</td>")) << "the version the counter last logged on with";
}

TEST_F(TerminalOverview, AnswersTradersOnly) {
    httplib::Client client("127.0.0.1", Server->Port());
    const auto r = client.Get(PagePath);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
    EXPECT_EQ(r->body.find("Counter 1"), std::string::npos);
}

TEST_F(TerminalOverview, EscapesNamesAndRefusalTexts) {
    Sql("UPDATE terminals SET name = '<b>Till</b>' WHERE id = 2");
    Sql("UPDATE shops SET name = 'Bets & <i>Co</i>' WHERE id = 1");
    TTerminalActivity activity;
    // The refusal text for terminal 2 carries quotes and a script tag, which must reach the page
    // as entities.
    activity.Note(2, TClock::Current(), 0, -4003, "Amount \"<script>\" is wrong");
    Flush(activity);
    const std::string page = Page();
    const std::string row = RowOf(page, "&lt;b&gt;Till&lt;/b&gt; (2)");
    EXPECT_TRUE(Shows(row, "<td>Bets &amp; &lt;i&gt;Co&lt;/i&gt;</td>")) << row;
    EXPECT_TRUE(Shows(row, "Amount &quot;&lt;script&gt;&quot; is wrong")) << row;
    EXPECT_FALSE(Shows(page, "<script>"));
    EXPECT_FALSE(Shows(page, "<b>Till"));
}

// Each process writes what it noted now and then; whichever writes last, the newest time and the
// newest error stay.
TEST_F(TerminalOverview, AWriteNeverPutsOlderActivityOverNewer) {
    const TClock::TTime t = TClock::Current();
    TTerminalActivity first;
    TTerminalActivity second;
    // first notes a time 20 s on with code 1411, and second an older time 10 s on with 1410.
    first.Note(3, t + std::chrono::seconds(20), 0, 1411, "newer");
    second.Note(3, t + std::chrono::seconds(10), 0, 1410, "older");
    EXPECT_EQ(Count("terminal_activity"), 0) << "noting writes nothing";
    Flush(first);
    // second flushing last still leaves t+20 and 1411, so a write never moves the row back in
    // time.
    Flush(second);
    EXPECT_EQ(Rows("SELECT last_request_at || '|' || error_code || '|' || error_text FROM terminal_activity"),
              TClock::Format(t + std::chrono::seconds(20)) + "|1411|newer;");

    // A success at t+30 with code 0 advances the time. Flushing first afterwards neither takes the
    // time back nor replaces the kept error 1411.
    second.Note(3, t + std::chrono::seconds(30), 0, 0, "");
    Flush(second);
    Flush(first);
    EXPECT_EQ(Rows("SELECT last_request_at || '|' || error_code || '|' || error_text FROM terminal_activity"),
              TClock::Format(t + std::chrono::seconds(30)) + "|1411|newer;")
        << "a request answered well keeps the last error";
}
