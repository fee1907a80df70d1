/*
 * Sets up and tears down the program's process-wide objects for tests. SetUp builds a fake server,
 * a temp program folder aimed at it, temp settings and a dialog recorder, then installs the
 * globals and a connection on top; TearDown releases them in reverse.
 */
#include "GlobalsFixture.h"

#include "net/AgentBaseData.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Globals.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"

void InstallTerminalGlobals() {
    // The URL list is loaded first because its application name keys the settings store and texts
    // installed after it.
    auto urls = std::make_unique<TUrlList>();
    urls->Load();
    SetApplicationName(urls->ApplicationName());
    InstallUrlList(std::move(urls));
    InstallTermSettings(std::make_unique<TRegistryTermApp>(ApplicationName()));
    InstallTexts(std::make_unique<TAppTextStrings>(ApplicationName()));
}

void ReleaseTerminalGlobals() {
    ReleaseGlobals();
    Session() = TAgentBaseData();
}

void TGlobalsFixture::SetUp() {
    // The server comes first because the program folder is built from its BaseUrl.
    Server = std::make_unique<TFakeServer>();
    Home = std::make_unique<TTestHome>(Server->BaseUrl());
    Settings = std::make_unique<TTempSettings>();
    Recorder = std::make_unique<TDialogRecorder>();
    InstallTerminalGlobals();
    auto connection = std::make_unique<THttpBaseConnection>();
    connection->SetOptions({QString(), 5, 5});
    InstallConnection(std::move(connection));
    Session() = TAgentBaseData();
}

void TGlobalsFixture::TearDown() {
    // Globals are released while the server and folders still exist, then the helpers go in
    // reverse order of creation.
    ReleaseTerminalGlobals();
    Recorder.reset();
    Settings.reset();
    Home.reset();
    Server.reset();
}

void TGlobalsFixture::StoreTexts(const std::map<int, QString>& texts) {
    for (const auto& [n, text] : texts)
        Texts().StoreText(TAppTextStrings::ItemName(n), text);
}

void TGlobalsFixture::StoreNumberedTexts(std::initializer_list<int> numbers) {
    for (const int n : numbers)
        Texts().StoreText(TAppTextStrings::ItemName(n), QStringLiteral("T%1").arg(n));
}

QString TGlobalsFixture::Url(const char* key) const {
    return UrlList().URL(QString::fromLatin1(key));
}

void TGlobalsFixture::FakeLogon(int terminalId, int loginId, int sessionId) {
    Session().TerminalID = terminalId;
    Session().LoginID = loginId;
    Session().SessionID = sessionId;
}
