#pragma once

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port of the test's own on which nothing listens: bound, so no other process can take it
// while the test runs, but never listening, so every connection to it is refused at once.
class TClosedPort {
public:
    TClosedPort() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (FSocket >= 0 && ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            FPort = ntohs(address.sin_port);
    }
    ~TClosedPort() {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TClosedPort(const TClosedPort&) = delete;
    TClosedPort& operator=(const TClosedPort&) = delete;

    int Port() const { return FPort; }
    // "http://127.0.0.1:PORT".
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }

private:
    int FSocket = -1;
    int FPort = 0;
};
