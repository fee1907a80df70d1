#include "KalvoServer.h"

#include "http/ActivityWriter.h"
#include "http/Html.h"
#include "base/LogText.h"
#include "logon/LoginTriage.h"
#include "storage/Migrations.h"
#include "logon/PageTokens.h"
#include "logon/PasswordChecks.h"
#include "http/Reply.h"
#include "http/RequestContext.h"
#include "http/RequestGate.h"
#include "RouteModules.h"
#include "params/TextTable.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>

namespace kalvo_server {

namespace {

// The HTTP library parses, routes and writes answers; reading requests from the connections is
// ours (TRequestGate), which hands it each request whole.
class THttpServer : public httplib::Server {
public:
    bool Process(httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
        return process_request(stream, closeConnection, connectionClosed, nullptr);
    }
};

// Requests larger than this are refused by the HTTP layer before any handler sees them (form bodies
// have the HTTP library's own, smaller limit of 8 KiB).
constexpr size_t MaxRequestBytes = 1 << 20;

// How stale the counters' activity in the database may be: a chain's overview needs seconds, not
// a write per request.
constexpr auto ActivityWriteEvery = std::chrono::seconds(5);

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
    TRequestGate::TLimits limits;
    limits.MaxBodyBytes = MaxRequestBytes;
    limits.Workers = FConfig.Threads > 0 ? FConfig.Threads : 8;
    // Requests waiting for a password check hold their thread, so they may be half as many as the
    // workers at most. They wait in a lane of their own with two threads more than that, which are
    // free to refuse at once a log-in that finds every check taken.
    const int checkThreads = std::max(1, FConfig.PasswordThreads);
    const int checkCapacity =
        std::max(1, std::min(checkThreads + std::max(0, FConfig.PasswordQueue), limits.Workers / 2));
    limits.SlowWorkers = checkCapacity + 2;
    FHttp->set_payload_max_length(MaxRequestBytes);
    // Every answer, page or reply, is read as the type it says, names no page of ours to other sites
    // and loads nothing but what it brings itself.
    const TLoginTriage::THeaders everyAnswer = {{"X-Content-Type-Options", "nosniff"},
                                                 {"Referrer-Policy", "same-origin"},
                                                 {"Content-Security-Policy", THtml::ContentSecurityPolicy()}};
    FHttp->set_default_headers({everyAnswer.begin(), everyAnswer.end()});
    FHttp->set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.KeepAlive).count());
    // The gate ends idle connections by time, not by a count of requests.
    FHttp->set_keep_alive_max_count(1000);
    auto* http = static_cast<THttpServer*>(FHttp.get());
    // The triage is made once the routes are known; the gate binds first, as the base address needs the port.
    FGate = std::make_unique<TRequestGate>(
        FConfig.Host, FConfig.Port, limits,
        [http](httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
            return http->Process(stream, closeConnection, connectionClosed);
        },
        [this](std::string_view method, std::string_view path, const std::string& remote) {
            return FTriage ? FTriage->Sort(method, path, remote) : TRequestGate::TVerdict{};
        },
        TForwardedFor(FConfig.TrustedProxies));
    FPort = FGate->Port();
    FBaseUrl =
        FConfig.BaseUrl.empty() ? "http://" + FConfig.Host + ":" + std::to_string(FPort) : FConfig.BaseUrl;
    while (!FBaseUrl.empty() && FBaseUrl.back() == '/')
        FBaseUrl.pop_back();

    FTexts = std::make_unique<TTextTable>(TTextTable::FromResources(FBaseUrl));
    std::string pageKey;
    {
        TDatabasePool::TLease db = FPool.Acquire();
        pageKey = TPageTokens::Key(*db, FConfig.PageTokenKey);
    }
    FPasswords = std::make_unique<TPasswordChecks>(std::min(checkThreads, checkCapacity), checkCapacity);
    FContext = std::make_unique<TServerContext>(FPool, FConfig, *FTexts, FBaseUrl, pageKey, *FPasswords);
    FActivityWriter = std::make_unique<TActivityWriter>(FPool, FContext->Activity, ActivityWriteEvery);
    TRouter router(*FHttp, *FContext);
    for (const auto& module : CreateRouteModules())
        module->Register(router);
    FTriage = std::make_unique<TLoginTriage>(*FContext, router.PasswordPaths(), everyAnswer);

    FHttp->Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(std::string(TRouter::WebFolder) + "main");
    });
    FHttp->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // The connection ends after a 400 (the gate closes it); say so.
        if (res.status == 400)
            res.set_header("Connection", "close");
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
            std::cerr << TLogText::Escape(req.method) << ' ' << TLogText::Escape(req.path) << ' '
                      << res.status << '\n';
        });
    }
    FGate->Start();
}

void TKalvoServer::Stop() {
    if (FGate)
        FGate->Stop();
    FGate.reset();
    // The requests are answered: what they noted is written once more.
    FActivityWriter.reset();
    FTriage.reset();
    FHttp.reset();
    FPasswords.reset();
}

} // namespace kalvo_server
