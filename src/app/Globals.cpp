/*
 * Holds the process-wide objects in file-local slots. Each accessor aborts through Require while
 * its slot is empty, the Has functions let callers test first, each Install function replaces and
 * destroys any previous object, and ReleaseGlobals empties every slot. The application name is a
 * plain string that is never checked.
 */
#include "platform/Globals.h"

#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/ProgressMonitor.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"

#include <QtGlobal>

namespace {

std::unique_ptr<TUrlList> GUrlList;
std::unique_ptr<THttpBaseConnection> GConnection;
std::unique_ptr<TRegistryTermApp> GTermSettings;
std::unique_ptr<TAppTextStrings> GTexts;
std::unique_ptr<TF_ProgressMonitor> GProgressMonitor;
QString GAppName;

// qFatal ends the process, so no caller ever receives a reference to a missing object.
template <typename T> T& Require(const std::unique_ptr<T>& object, const char* name) {
    if (!object)
        qFatal("%s is used before it was created", name);
    return *object;
}

} // namespace

TUrlList& UrlList() {
    return Require(GUrlList, "The URL list");
}
THttpBaseConnection& Connection() {
    return Require(GConnection, "The connection");
}
const QString& ApplicationName() {
    return GAppName;
}
TRegistryTermApp& TermSettings() {
    return Require(GTermSettings, "The settings store");
}
TAppTextStrings& Texts() {
    return Require(GTexts, "The display texts");
}
TF_ProgressMonitor& ProgressMonitor() {
    return Require(GProgressMonitor, "The loading window");
}

bool HasUrlList() {
    return GUrlList != nullptr;
}
bool HasConnection() {
    return GConnection != nullptr;
}
bool HasTermSettings() {
    return GTermSettings != nullptr;
}
bool HasTexts() {
    return GTexts != nullptr;
}
bool HasProgressMonitor() {
    return GProgressMonitor != nullptr;
}

void InstallUrlList(std::unique_ptr<TUrlList> list) {
    GUrlList = std::move(list);
}
void InstallConnection(std::unique_ptr<THttpBaseConnection> connection) {
    GConnection = std::move(connection);
}
void SetApplicationName(const QString& name) {
    GAppName = name;
}
void InstallTermSettings(std::unique_ptr<TRegistryTermApp> settings) {
    GTermSettings = std::move(settings);
}
void InstallTexts(std::unique_ptr<TAppTextStrings> texts) {
    GTexts = std::move(texts);
}
void InstallProgressMonitor(std::unique_ptr<TF_ProgressMonitor> monitor) {
    GProgressMonitor = std::move(monitor);
}

// References taken from the accessors before this call dangle afterwards. Installing nullptr
// empties a single slot in the same way.
void ReleaseGlobals() {
    GConnection.reset();
    GTexts.reset();
    GTermSettings.reset();
    GUrlList.reset();
    GAppName.clear();
    GProgressMonitor.reset();
}
