// Placing, authorisation polls and the traders' decisions, sent to the server running in this process
// with fuzzed bodies. The first line of an input names the request:
//   place\n<body>            PLACE in the demo operator's session
//   zrtauth\n<body>          ZRTAUTHURL in the same session
//   decide\n<cookie>\n<body> a trader's decision, <cookie> as the Cookie header; "@trader" stands
//                            for a trader logged in at the start, whose form token is added
// An input without one of these heads is a PLACE body as a whole. The server must answer every one,
// never with a server error, and a session request must keep its session.
#include "FuzzCheck.h"
#include "InProcessServer.h"

#include <httplib.h>

#include <string_view>

namespace {

constexpr const char* FormType = "application/x-www-form-urlencoded";

std::string ReplyValue(const std::string& body, const std::string& key) {
    const std::string wanted = key + "=";
    size_t at = 0;
    while (at < body.size()) {
        const size_t end = body.find_first_of("\r\n", at);
        const std::string line = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(wanted, 0) == 0)
            return line.substr(wanted.size());
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

// One server for the whole run, with the demo operator logged on; authorisation requests are decided
// at their first poll, so the fuzzer reaches the placing of authorised bets without a trader.
class TLiveSession {
public:
    TLiveSession()
        : FServer([](kalvo_server::TServerConfig& config) { config.AutoAuthoriseSeconds = 0; }),
          FClient(FServer.BaseUrl()) {
        const auto reply = FClient.Post("/scripts/login",
                                        "username=demo&password=demo1234&SessionID=000123456&CKey=000000001"
                                        "&SKey=000000002&AppVersion=4.11&ForceLogin=1",
                                        FormType);
        FUZZ_CHECK(reply && reply->status == 200, "the demo logon got no answer");
        const std::string login = ReplyValue(reply->body, "LoginID");
        FUZZ_CHECK(!login.empty() && login != "0", "the demo logon failed: %s", reply->body.c_str());
        FQuery = "?data1=" + ReplyValue(reply->body, "TerminalID");
        FSessionPairs = "loginid=" + login + "&sessionid=123456&";
        LogTraderIn();
    }

    httplib::Result Script(const std::string& name, std::string_view body) {
        return FClient.Post("/scripts/" + name + FQuery, FSessionPairs + std::string(body), FormType);
    }

    httplib::Result Decide(std::string_view cookie, std::string_view body) {
        std::string sent(body);
        std::string value(cookie);
        if (value == "@trader") {
            value = FTraderCookie;
            sent += "&token=" + FTraderToken;
        }
        // A header value cannot carry these; the client would refuse the request before it is sent.
        std::erase_if(value, [](char c) { return c == '\r' || c == '\0'; });
        const httplib::Headers headers = {{"Cookie", value}};
        return FClient.Post("/web/admin/authorisations/decide", headers, sent, FormType);
    }

private:
    static std::string CookieOf(const httplib::Response& res, const std::string& name) {
        for (size_t i = 0; i < res.get_header_value_count("Set-Cookie"); ++i) {
            const std::string header = res.get_header_value("Set-Cookie", i);
            if (header.rfind(name + "=", 0) == 0)
                return header.substr(0, header.find(';'));
        }
        return {};
    }
    static std::string Hidden(const std::string& page, const std::string& name) {
        const std::string field = "name=\"" + name + "\" value=\"";
        const size_t at = page.find(field);
        if (at == std::string::npos)
            return {};
        return page.substr(at + field.size(), page.find('"', at + field.size()) - at - field.size());
    }
    void LogTraderIn() {
        const auto form = FClient.Get("/web/admin/login");
        FUZZ_CHECK(form && form->status == 200, "no trader log-in form");
        const auto login =
            FClient.Post("/web/admin/login", {{"Cookie", CookieOf(*form, "kalvo_trader_form")}},
                         "user=trader&password=trader1234&form=" + Hidden(form->body, "form"), FormType);
        FUZZ_CHECK(login && login->status == 303, "the trader log-in failed");
        FTraderCookie = CookieOf(*login, "kalvo_trader");
        const auto list = FClient.Get("/web/admin/authorisations", {{"Cookie", FTraderCookie}});
        FUZZ_CHECK(list && list->status == 200, "the trader's list did not open");
        FTraderToken = Hidden(list->body, "token");
    }

    TInProcessServer FServer;
    httplib::Client FClient;
    std::string FQuery;
    std::string FSessionPairs;
    std::string FTraderCookie;
    std::string FTraderToken;
};

TLiveSession& Session() {
    static TLiveSession session;
    return session;
}

std::string_view CutLine(std::string_view& text) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

void CheckAnswer(const httplib::Result& result, bool script) {
    FUZZ_CHECK(result, "no answer: %s", httplib::to_string(result.error()).c_str());
    FUZZ_CHECK(result->status < 500, "HTTP %d:\n%s", result->status, result->body.c_str());
    if (!script || result->status != 200)
        return;
    const std::string status = ReplyValue(result->body, "STATUS");
    FUZZ_CHECK(!status.empty(), "a reply without STATUS:\n%s", result->body.c_str());
    FUZZ_CHECK(status != "103", "the session was lost:\n%s", result->body.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view rest = input;
    const std::string_view head = CutLine(rest);
    if (head == "zrtauth") {
        CheckAnswer(Session().Script("zrtauth", rest), true);
    } else if (head == "decide") {
        const std::string_view cookie = CutLine(rest);
        CheckAnswer(Session().Decide(cookie, rest), false);
    } else {
        CheckAnswer(Session().Script("place", head == "place" ? rest : input), true);
    }
    return 0;
}
