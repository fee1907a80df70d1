#include "app/Globals.h"

#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"

#include <QtGlobal>

namespace {

std::unique_ptr<TUrlList> GUrlList;
std::unique_ptr<THttpBaseConnection> GConnection;
QString GAppName;

template <typename T> T& Require(const std::unique_ptr<T>& object, const char* name)
{
    if (!object)
        qFatal("%s is used before it was created", name);
    return *object;
}

} // namespace

TUrlList& UrlList() { return Require(GUrlList, "The URL list"); }
THttpBaseConnection& Connection() { return Require(GConnection, "The connection"); }
const QString& ApplicationName() { return GAppName; }

bool HasUrlList() { return GUrlList != nullptr; }
bool HasConnection() { return GConnection != nullptr; }

void InstallUrlList(std::unique_ptr<TUrlList> list) { GUrlList = std::move(list); }
void InstallConnection(std::unique_ptr<THttpBaseConnection> connection) { GConnection = std::move(connection); }
void SetApplicationName(const QString& name) { GAppName = name; }

void ReleaseGlobals()
{
    GConnection.reset();
    GUrlList.reset();
    GAppName.clear();
}
