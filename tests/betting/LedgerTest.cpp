/*
 * Tests the ledger window, a web view whose start address comes from text 325 or from a terminal
 * parameter, with the terminal id appended as a query. The fixture supplies stored texts and
 * terminal settings. Each case builds the window, shows it so the start page loads, and then reads
 * the web view's address.
 */
#include "betting/Ledger.h"
#include "GlobalsFixture.h"
#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"
#include "settings/RegistryTermApp.h"

#include <QPushButton>
#include <gtest/gtest.h>

class LedgerTest : public TGlobalsFixture {};

TEST_F(LedgerTest, AddressIsText325WithTheTerminalId) {
    const struct {
        const char* page;
        const char* id;
        const char* address;
    } cases[] = {{"http://srv/web/ledger", nullptr, "http://srv/web/ledger?terminalid=0"},
                 {"http://srv/web/ledger", "42", "http://srv/web/ledger?terminalid=42"},
                 {"http://srv/l?shop=1", "42", "http://srv/l?shop=1?terminalid=42"}};
    for (const auto& c : cases) {
        // Text 325 is stored before the window is built; the page loads on show.
        StoreTexts({{325, c.page}});
        TF_Ledger ledger;
        // Without a terminal id text, the address ends in terminalid=0.
        if (c.id)
            ledger.TerminalIdText = c.id;
        ledger.show();
        EXPECT_EQ(ledger.WebBrow->Url(), c.address);
    }
}

// The server hands a signed address with the terminal's parameters; text 325 stays the fallback.
TEST_F(LedgerTest, AddressHandedWithTheParametersWinsOverText325) {
    StoreTexts({{325, "http://srv/web/ledger"}});
    // The parameter is stored under the name TRegistryTermApp gives AddressParam; the terminal id
    // is still appended to it.
    TermSettings().WriteParamText(TRegistryTermApp::ParamName(TF_Ledger::AddressParam),
                                  "http://srv/web/ledger/1.8.99.abc");
    TF_Ledger ledger;
    ledger.TerminalIdText = "8";
    ledger.show();
    EXPECT_EQ(ledger.WebBrow->Url(), "http://srv/web/ledger/1.8.99.abc?terminalid=8");
}

TEST_F(LedgerTest, MainMenuReturnsToTheLedgerStart) {
    StoreTexts({{325, "http://srv/web/ledger"}});
    TF_Ledger ledger;
    ledger.TerminalIdText = "8";
    ledger.show();
    ledger.WebBrow->Navigate("http://srv/web/ledger/bet/1");
    // The touch buttons the operator presses, like those of every other task.
    ASSERT_NE(ledger.MainMenuButton, nullptr);
    // Main menu returns to the start page and hides Button1; Close then accepts the dialog.
    ledger.MainMenuButton->Click();
    EXPECT_EQ(ledger.WebBrow->Url(), "http://srv/web/ledger?terminalid=8");
    EXPECT_FALSE(ledger.Button1->isVisible());
    ledger.CloseButton->Click();
    EXPECT_EQ(ledger.result(), QDialog::Accepted);
}

TEST_F(LedgerTest, ShownAgainAfterMinimisingKeepsThePageLoadsAgainWhenReopened) {
    StoreTexts({{325, "http://srv/web/ledger"}});
    TF_Ledger ledger;
    ledger.show();
    ledger.WebBrow->Navigate("http://srv/web/ledger/bet/1");
    ledger.hide(); // what minimising does to the window
    // Showing again after a hide keeps the page the operator had reached.
    ledger.show();
    EXPECT_EQ(ledger.WebBrow->Url(), "http://srv/web/ledger/bet/1");
    // After BitBtn1 the next show loads the start page again, with terminalid=0 as no id was set.
    ledger.BitBtn1->click();
    ledger.show();
    EXPECT_EQ(ledger.WebBrow->Url(), "http://srv/web/ledger?terminalid=0");
}
