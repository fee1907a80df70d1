#pragma once

#include "KalvoServer.h"
#include "TestDatabase.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

// kalvo-server running in this process on a free loopback port, on a freshly seeded database in a
// temporary folder (or on PostgreSQL, see TTestDatabase), for the terminal's end-to-end tests. Passwords are
// hashed with few rounds so logons stay quick; the demo logons are the seed's.
class TInProcessServer {
public:
    explicit TInProcessServer(const std::function<void(kalvo_server::TServerConfig&)>& configure = {});
    ~TInProcessServer();

    const std::string& BaseUrl() const { return FServer->BaseUrl(); }
    kalvo_server::TDatabasePool& Pool() { return FServer->Pool(); }
    int Port() const { return FServer->Port(); }
    // The parameters file of a terminal that talks to this server, or to it through another address.
    QStringList ParameterLines(const std::string& through = {}) const;

private:
    QTemporaryDir FFolder;
    TTestDatabase FDb{FFolder.path().toStdString()};
    std::unique_ptr<kalvo_server::TKalvoServer> FServer;
};
