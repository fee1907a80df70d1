#include "http/RequestGate.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace kalvo_server {

using TClock = std::chrono::steady_clock;

struct TRequestGate::TConnection {
    int Fd = -1;
    std::string In;
    TClock::time_point Deadline;
    // Some bytes of a request have come: the request time runs instead of the keep-alive time.
    bool Reading = false;
    bool SentContinue = false;
    // The client has finished sending: its last request is answered, then the connection ends.
    bool PeerClosed = false;
    // Refused: what still comes is read and dropped until the client has sent everything and can
    // read the refusal (closing at once would reset the connection and lose it).
    bool Draining = false;
    // An answer of the gate's own that waits for HeldUntil; nothing more is read until it has gone.
    std::string Held;
    TClock::time_point HeldUntil;
    std::string RemoteIp;
    int RemotePort = 0;
    std::string LocalIp;
    int LocalPort = 0;
};

struct TRequestGate::TJob {
    std::unique_ptr<TConnection> Connection;
    std::string Request;
    // The sender: the connection's peer, or the client a trusted balancer names.
    std::string ClientIp;
};

namespace {

constexpr int LoopTickMs = 100;
constexpr auto DrainTime = std::chrono::seconds(2);

void Address(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

// A whole request, read already, as the HTTP library's stream; answers go straight to the socket.
class TBufferedStream : public httplib::Stream {
public:
    TBufferedStream(const TRequestGate::TConnection& c, const std::string& request,
                    const std::string& clientIp, std::chrono::milliseconds writeTime)
        : FConnection(c), FRequest(request), FClientIp(clientIp), FWriteTime(writeTime) {}

    bool is_readable() const override { return FRead < FRequest.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, FRequest.size() - FRead);
        std::memcpy(ptr, FRequest.data() + FRead, n);
        FRead += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (FStatusLine.size() < StatusLineBytes)
            FStatusLine.append(ptr, std::min(size, StatusLineBytes - FStatusLine.size()));
        const auto deadline = TClock::now() + FWriteTime;
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(FConnection.Fd, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return -1;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
            pollfd p{FConnection.Fd, POLLOUT, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return -1;
        }
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = FClientIp;
        port = FConnection.RemotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = FConnection.LocalIp;
        port = FConnection.LocalPort;
    }
    socket_t socket() const override { return FConnection.Fd; }

    // The HTTP library answers a request it could not read with 400 and would keep the connection:
    // whatever follows on it is as unreliable as what came before, so the connection ends.
    bool AnsweredBadRequest() const {
        return FStatusLine.compare(0, 13, "HTTP/1.1 400 ") == 0 ||
               FStatusLine.compare(0, 13, "HTTP/1.0 400 ") == 0;
    }

private:
    static constexpr size_t StatusLineBytes = 13;
    std::string FStatusLine;
    const TRequestGate::TConnection& FConnection;
    const std::string& FRequest;
    const std::string& FClientIp;
    std::chrono::milliseconds FWriteTime;
    size_t FRead = 0;
};

int Listen(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0)
        throw std::runtime_error("cannot resolve " + host);
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // A burst of terminals connecting at once must not wait for a SYN to be sent again.
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1024) == 0)
            return fd;
        ::close(fd);
    }
    throw std::runtime_error("cannot listen on " + host + ":" + service);
}

int BoundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    std::string ip;
    int port = 0;
    Address(address, ip, port);
    return port;
}

// What the open-file limit leaves for connections, with room for the database and the rest.
std::size_t ConnectionCap() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 4096;
    const rlim_t usable = limit.rlim_cur > 128 ? limit.rlim_cur - 64 : limit.rlim_cur / 2;
    return static_cast<std::size_t>(std::clamp<rlim_t>(usable, 16, 16384));
}

void SendBestEffort(int fd, const char* text) {
    (void)::send(fd, text, std::strlen(text), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void Refuse(int fd, const char* status) {
    const std::string reply =
        std::string("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    SendBestEffort(fd, reply.c_str());
}

struct THead {
    std::size_t Length = 0; // of the request line and headers, blank line included
    std::size_t BodyLength = 0;
    bool ExpectsContinue = false;
    const char* Refusal = nullptr; // the status to answer instead
};

bool SameName(std::string_view line, std::string_view name) {
    return line.size() > name.size() && line[name.size()] == ':' &&
           strncasecmp(line.data(), name.data(), name.size()) == 0;
}

std::string_view ValueOf(std::string_view line, std::size_t nameLength) {
    std::string_view value = line.substr(nameLength + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

// The HTTP library also ends a line at a bare LF, where we look for CR LF only; a request the two
// would read differently (a body read as a second request) is refused before the library sees it.
bool HasBareLineFeed(std::string_view head) {
    for (std::size_t at = head.find('\n'); at != std::string_view::npos; at = head.find('\n', at + 1))
        if (at == 0 || head[at - 1] != '\r')
            return true;
    return false;
}

std::optional<THead> ReadHead(const std::string& in, const TRequestGate::TLimits& limits) {
    const std::size_t end = in.find("\r\n\r\n");
    if (HasBareLineFeed(end == std::string::npos ? std::string_view(in)
                                                 : std::string_view(in).substr(0, end)))
        return THead{0, 0, false, "400 Bad Request"};
    if (end == std::string::npos) {
        if (in.size() > limits.MaxHeaderBytes)
            return THead{0, 0, false, "431 Request Header Fields Too Large"};
        return std::nullopt;
    }
    THead head;
    head.Length = end + 4;
    if (head.Length > limits.MaxHeaderBytes)
        return THead{0, 0, false, "431 Request Header Fields Too Large"};
    bool seenLength = false;
    // The header lines, after the request line.
    const std::size_t firstEnd = in.find("\r\n");
    std::string_view rest =
        firstEnd < end ? std::string_view(in).substr(firstEnd + 2, end - firstEnd - 2) : std::string_view();
    while (!rest.empty()) {
        const std::size_t eol = rest.find("\r\n");
        const std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 2);
        if (SameName(line, "Content-Length")) {
            const std::string_view value = ValueOf(line, 14);
            std::size_t length = 0;
            if (seenLength || value.empty() || value.size() > 12 ||
                value.find_first_not_of("0123456789") != std::string_view::npos)
                return THead{0, 0, false, "400 Bad Request"};
            for (const char c : value)
                length = length * 10 + static_cast<std::size_t>(c - '0');
            seenLength = true;
            head.BodyLength = length;
        } else if (SameName(line, "Transfer-Encoding")) {
            // Terminals send a length; a chunked body is refused rather than read without one.
            return THead{0, 0, false, "411 Length Required"};
        } else if (SameName(line, "Expect")) {
            const std::string_view value = ValueOf(line, 6);
            head.ExpectsContinue = value.size() == 12 && strncasecmp(value.data(), "100-continue", 12) == 0;
        }
    }
    if (head.BodyLength > limits.MaxBodyBytes)
        return THead{0, 0, false, "413 Payload Too Large"};
    return head;
}

// The method and the path (without its query) of the request line.
std::pair<std::string_view, std::string_view> MethodAndPath(std::string_view request) {
    const std::string_view line = request.substr(0, request.find("\r\n"));
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return {};
    const std::string_view target = line.substr(space + 1);
    return {line.substr(0, space), target.substr(0, target.find_first_of(" ?"))};
}

std::string AnswerText(const TRequestGate::TQuickAnswer& answer) {
    std::string text = "HTTP/1.1 " + answer.Status + "\r\n";
    for (const auto& [name, value] : answer.Headers)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(answer.Body.size()) + "\r\n\r\n";
    return text + answer.Body;
}

// The continue has been sent by us already (or is not needed, the body being here); the HTTP
// library must not send a second one.
std::string WithoutExpect(std::string request, std::size_t headLength) {
    std::size_t at = request.find("\r\n");
    while (at != std::string::npos && at + 2 < headLength) {
        const std::size_t next = request.find("\r\n", at + 2);
        if (SameName(std::string_view(request).substr(at + 2, next - at - 2), "Expect"))
            return request.erase(at, next - at);
        at = next;
    }
    return request;
}

} // namespace

TRequestGate::TRequestGate(const std::string& host, int port, TLimits limits, TProcess process,
                           TTriage triage, TForwardedFor forwarded)
    : FLimits(limits), FProcess(std::move(process)), FTriage(std::move(triage)),
      FForwarded(std::move(forwarded)), FListen(Listen(host, port)), FPort(BoundPort(FListen)),
      FMaxConnections(ConnectionCap()) {
    FEpoll = epoll_create1(EPOLL_CLOEXEC);
    FWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (FEpoll < 0 || FWake < 0)
        throw std::runtime_error("cannot set up the connection loop");
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = FListen;
    epoll_ctl(FEpoll, EPOLL_CTL_ADD, FListen, &e);
    e.data.fd = FWake;
    epoll_ctl(FEpoll, EPOLL_CTL_ADD, FWake, &e);
}

TRequestGate::~TRequestGate() {
    Stop();
    for (const int fd : {FListen, FEpoll, FWake})
        if (fd >= 0)
            ::close(fd);
}

void TRequestGate::Start() {
    for (int i = 0; i < std::max(1, FLimits.Workers); ++i)
        FWorkers.emplace_back([this] { Work(false); });
    for (int i = 0; i < FLimits.SlowWorkers; ++i)
        FWorkers.emplace_back([this] { Work(true); });
    FLoop = std::thread([this] { Loop(); });
}

void TRequestGate::Stop() {
    if (FStopping.exchange(true))
        return;
    Wake();
    if (FLoop.joinable())
        FLoop.join();
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FWorkersEnd = true;
    }
    FJobReady.notify_all();
    FSlowJobReady.notify_all();
    for (std::thread& t : FWorkers)
        t.join();
    FWorkers.clear();
    for (const auto& c : FReturned)
        ::close(c->Fd);
    FReturned.clear();
}

void TRequestGate::Wake() {
    const std::uint64_t one = 1;
    (void)::write(FWake, &one, sizeof one);
}

void TRequestGate::Loop() {
    epoll_event events[64];
    while (!FStopping) {
        const int n = epoll_wait(FEpoll, events, 64, LoopTickMs);
        for (int i = 0; i < n && !FStopping; ++i) {
            const int fd = events[i].data.fd;
            if (fd == FListen)
                Accept();
            else if (fd == FWake)
                TakeBack();
            else if (const auto it = FWaiting.find(fd); it != FWaiting.end())
                Read(*it->second);
        }
        SweepDeadlines();
    }
    // No new connection from now on; a connection waiting between or inside requests has nothing
    // running and is closed.
    epoll_ctl(FEpoll, EPOLL_CTL_DEL, FListen, nullptr);
    ::close(FListen);
    FListen = -1;
    while (!FWaiting.empty())
        Drop(FWaiting.begin()->first);
}

void TRequestGate::Accept() {
    for (;;) {
        sockaddr_storage remote{};
        socklen_t length = sizeof remote;
        const int fd =
            accept4(FListen, reinterpret_cast<sockaddr*>(&remote), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (FOpen >= FMaxConnections)
            Evict();
        if (FOpen >= FMaxConnections) {
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<TConnection>();
        c->Fd = fd;
        c->Deadline = TClock::now() + FLimits.KeepAlive;
        Address(remote, c->RemoteIp, c->RemotePort);
        sockaddr_storage local{};
        length = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        Address(local, c->LocalIp, c->LocalPort);
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.fd = fd;
        epoll_ctl(FEpoll, EPOLL_CTL_ADD, fd, &e);
        FWaiting.emplace(fd, std::move(c));
        ++FOpen;
    }
}

// At the limit of open connections the one that has waited longest makes room: a terminal that
// connects now is served before a connection that has sent nothing useful for a while.
void TRequestGate::Evict() {
    auto oldest = FWaiting.end();
    for (auto it = FWaiting.begin(); it != FWaiting.end(); ++it)
        if (oldest == FWaiting.end() || it->second->Deadline < oldest->second->Deadline)
            oldest = it;
    if (oldest != FWaiting.end())
        Drop(oldest->first);
}

void TRequestGate::Read(TConnection& c) {
    const int fd = c.Fd;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0 && c.Draining)
            continue;
        if (n > 0) {
            c.In.append(buffer, static_cast<std::size_t>(n));
            if (c.In.size() > FLimits.MaxHeaderBytes + FLimits.MaxBodyBytes)
                break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0 && errno == EINTR)
            continue;
        // Closed by the other side, or broken: a request it sent in full is still answered, one it
        // had not finished is of no use.
        c.PeerClosed = true;
        Examine(fd);
        if (FWaiting.count(fd))
            Drop(fd);
        return;
    }
    Examine(fd);
}

void TRequestGate::Examine(int fd) {
    for (;;) {
        TConnection& c = *FWaiting.at(fd);
        if (c.In.empty() || c.Draining || !c.Held.empty())
            return;
        if (!c.Reading) {
            c.Reading = true;
            c.Deadline = TClock::now() + FLimits.RequestTime;
        }
        const std::optional<THead> head = ReadHead(c.In, FLimits);
        if (!head)
            return;
        if (head->Refusal) {
            RefuseAndDrain(c, head->Refusal);
            return;
        }
        const std::size_t total = head->Length + head->BodyLength;
        if (c.In.size() < total) {
            if (head->ExpectsContinue && !c.SentContinue) {
                SendBestEffort(fd, "HTTP/1.1 100 Continue\r\n\r\n");
                c.SentContinue = true;
            }
            return;
        }
        std::string request = c.In.substr(0, total);
        c.In.erase(0, total);
        std::string client = FForwarded.Client(c.RemoteIp, std::string_view(request).substr(0, head->Length));
        TVerdict verdict;
        if (FTriage) {
            const auto [method, path] = MethodAndPath(request);
            verdict = FTriage(method, path, client);
        }
        if (verdict.Answer) {
            // Answered here, the connection waits for its next request like any other.
            c.Reading = false;
            c.SentContinue = false;
            if (verdict.Answer->Delay.count() > 0) {
                c.Held = AnswerText(*verdict.Answer);
                c.HeldUntil = TClock::now() + verdict.Answer->Delay;
                c.Deadline = c.HeldUntil + FLimits.KeepAlive;
                return;
            }
            if (!Send(c, AnswerText(*verdict.Answer)))
                return Drop(fd);
            c.Deadline = TClock::now() + FLimits.KeepAlive;
            continue;
        }
        if (head->ExpectsContinue)
            request = WithoutExpect(std::move(request), head->Length);
        epoll_ctl(FEpoll, EPOLL_CTL_DEL, fd, nullptr);
        std::unique_ptr<TConnection> owned = std::move(FWaiting.at(fd));
        FWaiting.erase(fd);
        Queue({std::move(owned), std::move(request), std::move(client)}, verdict.SlowLane);
        return;
    }
}

bool TRequestGate::Send(TConnection& c, const std::string& text) {
    return ::send(c.Fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           static_cast<ssize_t>(text.size());
}

void TRequestGate::Queue(TJob job, bool slow) {
    slow = slow && FLimits.SlowWorkers > 0;
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        (slow ? FSlowJobs : FJobs).push_back(std::move(job));
    }
    (slow ? FSlowJobReady : FJobReady).notify_one();
}

void TRequestGate::RefuseAndDrain(TConnection& c, const char* status) {
    Refuse(c.Fd, status);
    ::shutdown(c.Fd, SHUT_WR);
    c.Draining = true;
    c.In.clear();
    c.Deadline = TClock::now() + DrainTime;
}

void TRequestGate::Drop(int fd) {
    epoll_ctl(FEpoll, EPOLL_CTL_DEL, fd, nullptr);
    FWaiting.erase(fd);
    ::close(fd);
    --FOpen;
}

void TRequestGate::SendHeld() {
    const auto now = TClock::now();
    std::vector<int> due;
    for (const auto& [fd, c] : FWaiting)
        if (!c->Held.empty() && c->HeldUntil <= now)
            due.push_back(fd);
    for (const int fd : due) {
        TConnection& c = *FWaiting.at(fd);
        const std::string text = std::move(c.Held);
        c.Held.clear();
        if (!Send(c, text)) {
            Drop(fd);
            continue;
        }
        c.Deadline = now + FLimits.KeepAlive;
        // The client may have sent its next request meanwhile.
        Examine(fd);
    }
}

void TRequestGate::SweepDeadlines() {
    SendHeld();
    const auto now = TClock::now();
    std::vector<int> late;
    for (const auto& [fd, c] : FWaiting)
        if (c->Deadline <= now)
            late.push_back(fd);
    for (const int fd : late) {
        if (FWaiting.at(fd)->Reading && !FWaiting.at(fd)->Draining)
            Refuse(fd, "408 Request Timeout");
        Drop(fd);
    }
}

// Connections whose answer has been written wait here for their next request.
void TRequestGate::TakeBack() {
    std::uint64_t count = 0;
    (void)::read(FWake, &count, sizeof count);
    std::vector<std::unique_ptr<TConnection>> back;
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        back.swap(FReturned);
    }
    for (auto& c : back) {
        const int fd = c->Fd;
        c->Reading = false;
        c->SentContinue = false;
        c->Deadline = TClock::now() + FLimits.KeepAlive;
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.fd = fd;
        epoll_ctl(FEpoll, EPOLL_CTL_ADD, fd, &e);
        FWaiting.emplace(fd, std::move(c));
        // A client may have sent its next request along with the last one.
        Examine(fd);
    }
}

void TRequestGate::Work(bool slow) {
    std::deque<TJob>& jobs = slow ? FSlowJobs : FJobs;
    std::condition_variable& ready = slow ? FSlowJobReady : FJobReady;
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            ready.wait(lock, [&] { return !jobs.empty() || FWorkersEnd; });
            // Requests read in full before the stop are still answered.
            if (jobs.empty())
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        Answer(job);
    }
}

void TRequestGate::Answer(TJob& job) {
    TBufferedStream stream(*job.Connection, job.Request, job.ClientIp, FLimits.WriteTime);
    bool closed = false;
    bool kept = false;
    try {
        kept = FProcess(stream, FStopping || job.Connection->PeerClosed, closed) && !closed &&
               !stream.AnsweredBadRequest();
    } catch (const std::exception&) {
        kept = false;
    }
    if (!kept || FStopping || job.Connection->PeerClosed) {
        ::close(job.Connection->Fd);
        --FOpen;
        return;
    }
    Finish(std::move(job.Connection));
}

void TRequestGate::Finish(std::unique_ptr<TConnection> c) {
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FReturned.push_back(std::move(c));
    }
    Wake();
}

} // namespace kalvo_server
