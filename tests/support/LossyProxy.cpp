/*
 * Relays TCP connections from its own loopback port to a server port, with one thread per
 * connection, and can drop a reply from the server. Accept starts Carry for each client. Both
 * ends' sockets are listed in FSockets under FLock, so the destructor can shut them and wake their
 * threads.
 */
#include "LossyProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool SendAll(int socket, const char* data, ssize_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE; partial
        // sends continue from where they stopped.
        const ssize_t sent = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

TLossyProxy::TLossyProxy(int serverPort) : FServerPort(serverPort) {
    FListener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose; getsockname reads the chosen port back.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListener, 16) != 0 ||
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the proxy cannot listen on loopback");
    FPort = ntohs(address.sin_port);
    FAcceptor = std::thread([this] { Accept(); });
}

TLossyProxy::~TLossyProxy() {
    // Shutting the listener wakes the blocked accept, so the acceptor returns and is joined before
    // FConnections is walked.
    FStopping = true;
    ::shutdown(FListener, SHUT_RDWR);
    ::close(FListener);
    FAcceptor.join();
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Each shut socket becomes readable, so its Carry loop ends and the joins below return.
        for (int socket : FSockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    for (std::thread& connection : FConnections)
        connection.join();
}

void TLossyProxy::Accept() {
    while (!FStopping) {
        const int client = ::accept(FListener, nullptr, nullptr);
        // accept fails once the listener is shut, which ends this thread.
        if (client < 0)
            return;
        std::lock_guard<std::mutex> guard(FLock);
        FSockets.push_back(client);
        FConnections.emplace_back([this, client] { Carry(client); });
    }
}

// Copies bytes both ways until either side closes; a reply due to be lost closes both instead.
void TLossyProxy::Carry(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(FServerPort);
    // When the server cannot be reached, the client is closed at once and sees the connection
    // drop.
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(FLock);
        FSockets.push_back(server);
    }
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[16384];
    bool open = true;
    // The 200 ms poll timeout lets the loop notice FStopping even when neither side sends.
    while (open && !FStopping && ::poll(ends, 2, 200) >= 0) {
        for (int i = 0; i < 2 && open; ++i) {
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                open = false;
            else if (i == 1 && FLoseNext.exchange(false)) {
                ++FLost;
                open = false;
            } else
                open = SendAll(ends[1 - i].fd, buffer, got);
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    // Sockets leave FSockets before they are closed, so the destructor never shuts a number that
    // was already closed and reused.
    std::lock_guard<std::mutex> guard(FLock);
    std::erase(FSockets, client);
    std::erase(FSockets, server);
    ::close(client);
    ::close(server);
}
