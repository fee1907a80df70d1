#include "KalvoServer.h"

#include "Migrations.h"
#include "Reply.h"
#include "RequestContext.h"
#include "RouteModules.h"
#include "TextTable.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <iostream>
#include <stdexcept>

namespace kalvo_server {

namespace {

// The HTTP library listens with a backlog of 5; a burst of terminals connecting at once would then
// wait a second for the SYN to be sent again. Listening again on the same socket widens it.
class THttpServer : public httplib::Server {
public:
    void WidenBacklog(int backlog) {
        if (svr_sock_ != INVALID_SOCKET)
            ::listen(svr_sock_, backlog);
    }
};

// Requests larger than this are refused by the HTTP layer before any handler sees them (form bodies
// have the HTTP library's own, smaller limit of 8 KiB).
constexpr size_t MaxRequestBytes = 1 << 20;

} // namespace

TKalvoServer::TKalvoServer(TServerConfig config) : FConfig(std::move(config)), FPool(FConfig.DatabasePath) {
    TDatabasePool::TLease db = FPool.Acquire();
    TMigrations::Apply(*db);
}

TKalvoServer::~TKalvoServer() {
    Stop();
}

void TKalvoServer::Start() {
    FHttp = std::make_unique<THttpServer>();
    const int threads = FConfig.Threads > 0 ? FConfig.Threads : 8;
    FHttp->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    FHttp->set_payload_max_length(MaxRequestBytes);
    FHttp->set_read_timeout(30, 0);
    FHttp->set_keep_alive_timeout(30);
    FHttp->set_write_timeout(10, 0);

    FPort = FConfig.Port == 0 ? FHttp->bind_to_any_port(FConfig.Host) : FConfig.Port;
    if (FConfig.Port != 0 && !FHttp->bind_to_port(FConfig.Host, FConfig.Port))
        FPort = -1;
    if (FPort <= 0)
        throw std::runtime_error("cannot listen on " + FConfig.Host + ":" + std::to_string(FConfig.Port));
    FBaseUrl =
        FConfig.BaseUrl.empty() ? "http://" + FConfig.Host + ":" + std::to_string(FPort) : FConfig.BaseUrl;
    while (!FBaseUrl.empty() && FBaseUrl.back() == '/')
        FBaseUrl.pop_back();

    FTexts = std::make_unique<TTextTable>(TTextTable::FromResources(FBaseUrl));
    FContext = std::make_unique<TServerContext>(TServerContext{FPool, FConfig, *FTexts, FBaseUrl});
    TRouter router(*FHttp, *FContext);
    for (const auto& module : CreateRouteModules())
        module->Register(router);

    FHttp->Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(std::string(TRouter::WebFolder) + "main");
    });
    FHttp->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // Pages that refuse on purpose (the ledger) bring their own body.
        if (!res.body.empty())
            return;
        TReply reply;
        reply.SetStatus(res.status, res.status == 404 ? "NOT_FOUND" : "REFUSED",
                        res.status == 404 ? ErrCode::NotFound : ErrCode::BadRequest,
                        res.status == 404 ? "Unknown address." : "The request was refused.");
        res.set_content(reply.Text(), "text/plain; charset=utf-8");
    });
    if (FConfig.LogRequests) {
        FHttp->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            // Method and path only: bodies and queries may hold what an operator typed.
            std::cerr << req.method << ' ' << req.path << ' ' << res.status << '\n';
        });
    }
    FThread = std::thread([this] { FHttp->listen_after_bind(); });
    // A stop() that comes before the loop runs would be lost, and the loop would never end.
    for (int waited = 0; !FHttp->is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TKalvoServer::Stop() {
    if (!FHttp)
        return;
    FHttp->stop();
    if (FThread.joinable())
        FThread.join();
    FHttp.reset();
}

} // namespace kalvo_server
