/*
 * Checks how TForwardedFor names the client from the connecting peer and the request head, and
 * that the server ties a session to that client. A table of cases runs through one Balancer that
 * trusts two peers. A header from any other peer is ignored, while a trusted peer's last
 * X-Forwarded-For line and the last entry on it name the client, falling back to the peer. The
 * fixture then logs on through the balancer and replays the session from several peer and client
 * pairs.
 */
#include "ServerFixture.h"

#include "http/ForwardedFor.h"

#include <gtest/gtest.h>

using kalvo_server::TForwardedFor;

namespace {

struct TForwardCase {
    const char* Name;
    const char* Peer;
    const char* Head;
    const char* Client;
};

// Gives gtest each case's Name to print in messages in place of the struct's raw bytes.
void PrintTo(const TForwardCase& c, std::ostream* os) {
    *os << c.Name;
}

const TForwardedFor Balancer({"127.0.0.9", "::1"});

class ForwardedFor : public ::testing::TestWithParam<TForwardCase> {};

TEST_P(ForwardedFor, NamesTheClient) {
    EXPECT_EQ(Balancer.Client(GetParam().Peer, GetParam().Head), GetParam().Client);
}

// The last lambda makes each case's Name the test's name suffix, so names must stay unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForwardedFor,
    ::testing::Values(
        TForwardCase{"UntrustedPeerIsTheClient", "10.0.0.5", "POST / HTTP/1.1\r\nX-Forwarded-For: 10.1.1.1",
                     "10.0.0.5"},
        TForwardCase{"BalancerNamesTheClient", "127.0.0.9", "POST / HTTP/1.1\r\nx-forwarded-for:10.1.1.1",
                     "10.1.1.1"},
        TForwardCase{"TheBalancersOwnEntryIsTheLast", "127.0.0.9",
                     "POST / HTTP/1.1\r\nX-Forwarded-For: 6.6.6.6, 10.1.1.1", "10.1.1.1"},
        TForwardCase{"TheLastHeaderLineCounts", "127.0.0.9",
                     "POST / HTTP/1.1\r\nX-Forwarded-For: 6.6.6.6\r\nHost: x\r\nX-Forwarded-For: 10.1.1.1",
                     "10.1.1.1"},
        TForwardCase{"NoHeaderIsTheBalancerItself", "127.0.0.9", "POST / HTTP/1.1\r\nHost: x", "127.0.0.9"},
        TForwardCase{"NoAddressIsTheBalancerItself", "127.0.0.9",
                     "POST / HTTP/1.1\r\nX-Forwarded-For: 10.1.1.1, unknown", "127.0.0.9"},
        TForwardCase{"SixAddressesAreWrittenOneWay", "::1",
                     "GET / HTTP/1.1\r\nX-Forwarded-For: 2001:DB8:0::1", "2001:db8::1"}),
    [](const ::testing::TestParamInfo<TForwardCase>& info) { return std::string(info.param.Name); });

} // namespace

// Terminals behind a balancer on 127.0.0.9: each is told apart by the address the balancer names.
class BehindABalancer : public TServerFixture {
protected:
    void Configure(kalvo_server::TServerConfig& config) override { config.TrustedProxies = {"127.0.0.9"}; }

    TServerReply Via(const std::string& peer, const std::string& client, const std::string& script,
                     const TLogonIds& ids) {
        return PostFrom(
            peer, Url(script) + "?data1=" + std::to_string(ids.TerminalId),
            {{"loginid", std::to_string(ids.LoginId)}, {"sessionid", std::to_string(ids.SessionNumber)}},
            {{"X-Forwarded-For", client}});
    }
};

TEST_F(BehindABalancer, ASessionAnswersOnlyTheCounterTheBalancerNames) {
    const TServerReply logon = PostFrom("127.0.0.9", Url("login"), LogonPairs("demo", "demo1234", 4711),
                                        {{"X-Forwarded-For", "10.1.1.1"}});
    ASSERT_GT(logon.Int("LoginID"), 0) << logon.Body;
    const TLogonIds ids{logon.Int("TerminalID"), logon.Int("LoginID"), 4711};
    EXPECT_EQ(Via("127.0.0.9", "10.1.1.2", "termparams", ids).Status(), 103) << "another counter";
    EXPECT_EQ(Via("127.0.0.1", "10.1.1.1", "termparams", ids).Status(), 103)
        << "a claim from a peer that is no balancer";
    EXPECT_EQ(Via("127.0.0.9", "10.1.1.1", "termparams", ids).Status(), 0);
}
