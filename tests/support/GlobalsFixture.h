#pragma once

#include "DialogRecorder.h"
#include "FakeServer.h"
#include "TestHome.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>

// Installs the URL list read from the program folder, and the settings store and display texts of
// its application, as the terminal does before its first request.
void InstallTerminalGlobals();
// Undoes the installs and clears the session record, as the main window does when it closes.
void ReleaseTerminalGlobals();

// Installs the process-wide objects against a fresh fake server: a temp program folder whose INI
// files point at it, temp settings, the URL list, the settings store, the display texts, the
// connection, a cleared session record and the dialog recorder. Everything is torn down in the main
// window's close order.
class TGlobalsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Script address of a URL key, as the terminal would post to it.
    QString Url(const char* key) const;
    // Fakes a logged-on session so session requests carry the identity pair.
    static void FakeLogon(int terminalId, int loginId, int sessionId);
    // Puts display texts into the installed store, as a download would.
    static void StoreTexts(const std::map<int, QString>& texts);
    // Stores "T<n>" as text n for each number, so a test sees which text the terminal shows where.
    static void StoreNumberedTexts(std::initializer_list<int> numbers);

    std::unique_ptr<TFakeServer> Server;
    std::unique_ptr<TTestHome> Home;
    std::unique_ptr<TTempSettings> Settings;
    std::unique_ptr<TDialogRecorder> Recorder;
};
