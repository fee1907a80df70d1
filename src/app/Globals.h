#pragma once

#include <QString>
#include <memory>

class TUrlList;
class THttpBaseConnection;

// The process-wide objects. The main window creates them at start-up and destroys them on close;
// tests install their own through the same functions. Reaching one that is not installed is a
// programming error and aborts with a clear message rather than crashing later.
TUrlList& UrlList();
THttpBaseConnection& Connection();
const QString& ApplicationName();

bool HasUrlList();
bool HasConnection();

void InstallUrlList(std::unique_ptr<TUrlList> list);
void InstallConnection(std::unique_ptr<THttpBaseConnection> connection);
void SetApplicationName(const QString& name);

// Destroys the objects in the order the main window's close needs: connection, then the URL list.
void ReleaseGlobals();
