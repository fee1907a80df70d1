/*
 * Checks that dialogs take their own captions from the stored numbered display texts rather than
 * from fixed words. Each case builds one dialog through its factory, collects every word it shows
 * with Words, and looks for the expected entries. The bet slip and the bet are shared by the
 * dialogs that need them, so they are captured by reference and outlive each window.
 */
#include "GlobalsFixture.h"
#include "betting/Authorise.h"
#include "betting/Ledger.h"
#include "betting/PlaceBet.h"
#include "coupon/FixtureSelectExtras.h"
#include "coupon/OfferTypeSelection.h"
#include "fixturelist/SelPrintFixtures.h"
#include "logon/LogonHttps.h"
#include "settings/ApplicationSettings.h"
#include "settings/PrinterSetup.h"
#include "slip/BetSlip400.h"
#include "slip/UBBet.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The words a window shows: its title and the text of its labels, buttons and menu entries.
QStringList Words(const QWidget& window) {
    // The title comes first, and findChildren searches recursively by default, so labels, buttons
    // and actions nested in inner widgets count too.
    QStringList words{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>())
        words << label->text();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        words << button->text();
    for (const QAction* action : window.findChildren<QAction*>())
        words << action->text();
    return words;
}

} // namespace

// A counter shows one language, so even the captions a dialog fixes for itself are display texts.
class CounterLanguage : public TGlobalsFixture {};

TEST_F(CounterLanguage, DialogsWordTheirOwnCaptionsFromTheTexts) {
    // Every expected word below is "T" followed by one of these numbers, so a case passes only if
    // the dialog shows one of these stored texts.
    StoreNumberedTexts({1, 3, 73, 96, 97, 321, 362, 383, 456, 457, 458, 462, 463, 464, 465, 466, 467});
    TBetSlip400 slip;
    TUBBet bet;
    const struct {
        const char* dialog;
        std::function<std::unique_ptr<QWidget>()> open;
        QStringList words;
    } cases[] = {
        {"placing", [&] { return std::make_unique<TF_PlaceBet>(nullptr, slip, "5"); }, {"T383"}},
        {"authorisation",
         [&] { return std::make_unique<TF_Authorise>(nullptr, bet, QString(), slip, 1); },
         {"T458"}},
        {"ledger", [] { return std::make_unique<TF_Ledger>(); }, {"T321", "T456", "T1"}},
        {"printer setup", [] { return std::make_unique<TF_PrinterSetup>(0); }, {"T457", "T73", "T3"}},
        {"extras",
         [&] { return std::make_unique<TF_FixtureSelectExtras>(nullptr, 7, slip); },
         {"T462", "T3", "T73"}},
        {"offer types",
         [] { return std::make_unique<TF_OfferTypeSelection>(); },
         {"T463", "T73", "T3", "T464", "T465", "T466"}},
        {"logon", [] { return std::make_unique<TF_LogonHttps>(nullptr, "1.0"); }, {"T467"}},
        {"settings", [] { return std::make_unique<TF_ApplicationSettings>(); }, {"T362"}},
        {"fixture printing", [] { return std::make_unique<TF_SelPrintFixtures>(nullptr); }, {"T96", "T97"}},
    };
    for (const auto& c : cases) {
        // Each window is destroyed at the end of its iteration, before the next case builds
        // another.
        const std::unique_ptr<QWidget> window = c.open();
        const QStringList shown = Words(*window);
        for (const QString& word : c.words)
            EXPECT_TRUE(shown.contains(word))
                << c.dialog << ": " << word.toStdString() << " not among " << shown.join(" | ").toStdString();
    }
}
