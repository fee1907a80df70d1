/*
 * Builds a kalvo server on the test database in a temp folder, seeds it and starts it, and writes
 * terminal parameter lines that point at it.
 */
#include "InProcessServer.h"

#include "storage/DatabasePool.h"
#include "seed/Seeder.h"

using namespace kalvo_server;

TInProcessServer::TInProcessServer(const std::function<void(TServerConfig&)>& configure) {
    TServerConfig config;
    config.DatabasePath = FDb.Target();
    config.Threads = 2;
    config.AccountHashIterations = 1000;
    config.ReceiptCodeIterations = 1000;
    // Test defaults go in first, so configure can override any of them.
    if (configure)
        configure(config);
    FServer = std::make_unique<TKalvoServer>(config);
    {
        TDatabasePool::TLease db = FServer->Pool().Acquire();
        TSeedOptions seed;
        seed.PasswordIterations = 1000;
        seed.SettledBets = false;
        TSeeder::Seed(*db, seed);
    }
    FServer->Start();
}

TInProcessServer::~TInProcessServer() = default;

QStringList TInProcessServer::ParameterLines(const std::string& through) const {
    const QString host =
        QString::fromStdString(through.empty() ? BaseUrl() : through).mid(QStringLiteral("http://").size());
    return {"; Kalvo terminal parameters",
            ";",
            "SERVSELECTION=1",
            "USE_SSL=0",
            "SCRIPT_HOST_NAME=" + host,
            "ASPPATH=/scripts/",
            "WEB_ROOT_BASE=" + host,
            "WEB_ROOT_PATH=/web",
            "MAINPAGEURL=/main",
            "TIMEOUT=10"};
}
