#pragma once

#include <QString>
#include <memory>

class TUrlList;
class THttpBaseConnection;
class TRegistryTermApp;
class TAppTextStrings;
class TF_ProgressMonitor;

// The process-wide objects, declared here so that every folder can reach them while their
// definitions stay with the main window in app/. The main window creates them at start-up and destroys them
// on close; tests install their own through the same functions. Reaching one that is not installed is a
// programming error and aborts with a clear message rather than crashing later.
TUrlList& UrlList();
THttpBaseConnection& Connection();
const QString& ApplicationName();
// The terminal's settings and downloaded parameters: TermSettings().IsFeatureSet(3), .MinStake() ...
TRegistryTermApp& TermSettings();
// Display texts by number: Texts().Text(384).
TAppTextStrings& Texts();
// The loading window, created by the program entry and hidden until a long load shows it.
TF_ProgressMonitor& ProgressMonitor();

bool HasUrlList();
bool HasConnection();
bool HasTermSettings();
bool HasTexts();
bool HasProgressMonitor();

void InstallUrlList(std::unique_ptr<TUrlList> list);
void InstallConnection(std::unique_ptr<THttpBaseConnection> connection);
void SetApplicationName(const QString& name);
void InstallTermSettings(std::unique_ptr<TRegistryTermApp> settings);
void InstallTexts(std::unique_ptr<TAppTextStrings> texts);
void InstallProgressMonitor(std::unique_ptr<TF_ProgressMonitor> monitor);

// Destroys the objects in the order the main window's close needs: the connection, the display texts,
// the settings store, then the URL list; the loading window, which outlives the main window's work,
// goes last.
void ReleaseGlobals();
