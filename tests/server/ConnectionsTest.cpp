#include "ServerFixture.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// A raw connection to the server, closed when it goes.
class TRawConnection {
public:
    explicit TRawConnection(int port) : FSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        FConnected = ::connect(FSocket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        // A server that stays silent must not hang the test.
        timeval wait{10, 0};
        setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~TRawConnection() { ::close(FSocket); }
    TRawConnection(const TRawConnection&) = delete;
    TRawConnection& operator=(const TRawConnection&) = delete;

    bool Connected() const { return FConnected; }
    bool Send(const std::string& text) {
        return ::send(FSocket, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // Everything up to the end of one reply of a known body length, or what came before the server
    // closed; empty when nothing came.
    std::string ReadReply() {
        std::string text;
        char buffer[4096];
        while (!Complete(text)) {
            const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }
    // True once the server has closed its side (nothing more will come).
    bool ClosedByServer() {
        char c;
        return ::recv(FSocket, &c, 1, 0) == 0;
    }

private:
    static bool Complete(const std::string& text) {
        const size_t end = text.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        const size_t length = text.find("Content-Length: ");
        if (length == std::string::npos || length > end)
            return true;
        return text.size() >= end + 4 + std::stoul(text.substr(length + 16));
    }

    int FSocket;
    bool FConnected = false;
};

const std::string VersionRequest = "GET /web/version.txt HTTP/1.1\r\nHost: kalvo\r\n\r\n";

} // namespace

// How the server treats the connections themselves.
class ServerConnections : public TServerFixture {};

// Connections that never finish a request cost a worker each when workers read requests; hundreds
// of them must not keep a terminal's request from its answer.
TEST_F(ServerConnections, IdleAndHalfSentConnectionsDoNotHoldUpARequest) {
    std::vector<std::unique_ptr<TRawConnection>> loiterers;
    for (int i = 0; i < 200; ++i) {
        loiterers.push_back(std::make_unique<TRawConnection>(Server->Port()));
        ASSERT_TRUE(loiterers.back()->Connected());
        if (i % 2 == 0)
            loiterers.back()->Send(
                "POST /scripts/login HTTP/1.1\r\nHost: kalvo\r\nContent-Length: 200\r\n\r\nuser");
    }
    httplib::Client client("127.0.0.1", Server->Port());
    // Generous against the one second the answer may take, far below the minutes it took.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    const auto r = client.Get("/web/version.txt");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
}

// Stopping must not wait for a terminal's kept-alive connection to go idle long enough, nor serve
// it meanwhile.
TEST_F(ServerConnections, StopClosesKeptAliveConnectionsAndTakesNoNewOnes) {
    TRawConnection terminal(Server->Port());
    ASSERT_TRUE(terminal.Send(VersionRequest));
    ASSERT_NE(terminal.ReadReply().find("200 OK"), std::string::npos);

    const int port = Server->Port();
    auto stopped = std::async(std::launch::async, [this] { Server->Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    EXPECT_TRUE(terminal.ClosedByServer());
    EXPECT_FALSE(TRawConnection(port).Connected());
}

// The HTTP library ends header lines at a bare LF too; a request the gate and the library would read
// differently is refused before either acts on it, and the connection ends.
TEST_F(ServerConnections, BareLineFeedsInTheHeadAreRefusedAndEndTheConnection) {
    const struct {
        const char* Name;
        const char* Request;
    } cases[] = {
        {"every line", "GET /web/version.txt HTTP/1.1\nHost: kalvo\n\n"},
        {"length hidden in a header line",
         "GET /web/version.txt HTTP/1.1\r\nHost: kalvo\nContent-Length: 4\r\n\r\nGET "},
        {"last line", "GET /web/version.txt HTTP/1.1\r\nHost: kalvo\r\n\n"},
    };
    for (const auto& c : cases) {
        TRawConnection connection(Server->Port());
        ASSERT_TRUE(connection.Send(c.Request)) << c.Name;
        EXPECT_EQ(connection.ReadReply().rfind("HTTP/1.1 400 ", 0), 0u) << c.Name;
        EXPECT_TRUE(connection.ClosedByServer()) << c.Name;
    }
}

// Whatever follows a request that could not be read is not worth reading either.
TEST_F(ServerConnections, AnyBadRequestEndsTheConnection) {
    for (const char* request : {"NONSENSE\r\nHost: kalvo\r\n\r\n", "GET\r\nConnection: close\r\n\r\n",
                                "GET /web/version.txt HTTP/1.1\r\nContent-Length: x\r\n\r\n"}) {
        TRawConnection connection(Server->Port());
        ASSERT_TRUE(connection.Send(request));
        const std::string reply = connection.ReadReply();
        EXPECT_EQ(reply.rfind("HTTP/1.1 400 ", 0), 0u) << request;
        EXPECT_NE(reply.find("Connection: close"), std::string::npos) << request;
        EXPECT_TRUE(connection.ClosedByServer()) << request;
    }
}

namespace {

class ServerLog : public TServerFixture {
protected:
    void Configure(kalvo_server::TServerConfig& config) override { config.LogRequests = true; }
};

} // namespace

TEST_F(ServerLog, RequestPathsCannotForgeLogLines) {
    std::ostringstream log;
    std::streambuf* const original = std::cerr.rdbuf(log.rdbuf());
    {
        TRawConnection connection(Server->Port());
        EXPECT_TRUE(connection.Send("GET /web/x%0d%0aGET%20/web/admin%20200%00%1b[2J\\ HTTP/1.1\r\n"
                                    "Host: kalvo\r\n\r\n"));
        EXPECT_NE(connection.ReadReply().find(" 404 "), std::string::npos);
    }
    Server->Stop(); // the workers have written their log lines once it returns
    std::cerr.rdbuf(original);
    EXPECT_EQ(log.str(), "GET /web/x\\x0d\\x0aGET /web/admin 200\\x00\\x1b[2J\\x5c 404\n");
}
