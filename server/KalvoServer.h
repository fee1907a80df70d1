#pragma once

#include "storage/DatabasePool.h"
#include "base/ServerConfig.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace kalvo_server {

class TActivityWriter;
class TLoginTriage;
class TPasswordChecks;
class TRequestGate;
class TTextTable;
struct TServerContext;

// The betting server: opens and migrates the database, binds, registers every route module and
// answers on threads of its own until stopped.
class TKalvoServer {
public:
    explicit TKalvoServer(TServerConfig config);
    ~TKalvoServer();
    TKalvoServer(const TKalvoServer&) = delete;
    TKalvoServer& operator=(const TKalvoServer&) = delete;

    // Binds (port 0 picks a free one), then serves in the background. Throws when binding fails.
    void Start();
    // Takes no new connection, closes the waiting ones, answers the requests already read and returns.
    void Stop();

    int Port() const { return FPort; }
    // "http://127.0.0.1:PORT", or the configured base address.
    const std::string& BaseUrl() const { return FBaseUrl; }
    const TServerConfig& Config() const { return FConfig; }
    TDatabasePool& Pool() { return FPool; }
    const TTextTable& Texts() const { return *FTexts; }
    // Once started.
    TPasswordChecks& Passwords() { return *FPasswords; }

private:
    TServerConfig FConfig;
    TDatabasePool FPool;
    std::unique_ptr<httplib::Server> FHttp;
    std::unique_ptr<TTextTable> FTexts;
    std::unique_ptr<TPasswordChecks> FPasswords;
    std::unique_ptr<TServerContext> FContext;
    std::unique_ptr<TLoginTriage> FTriage;
    std::unique_ptr<TRequestGate> FGate;
    std::unique_ptr<TActivityWriter> FActivityWriter;
    int FPort = 0;
    std::string FBaseUrl;
};

} // namespace kalvo_server
