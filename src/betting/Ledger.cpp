/*
 * Shows the terminal's ledger page in a web view inside a dialog. The page loads the first time
 * the dialog shows, and again whenever Button1 is pressed. BitBtn1 accepts the dialog. Closing
 * through done clears the loaded flag, so each later showing loads the page afresh.
 */
#include "betting/Ledger.h"

#include "platform/Globals.h"
#include "platform/TerminalButton.h"
#include "platform/WebView.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

TF_Ledger::TF_Ledger(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_Ledger"));
    setWindowTitle(Texts().Text(321));
    resize(900, 640);
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(Texts().Text(456), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    BitBtn1 = new QPushButton(Texts().Text(1), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    for (QPushButton* b : {Button1, BitBtn1})
        b->setMinimumSize(150, 48);
    row->addWidget(Button1);
    row->addStretch();
    row->addWidget(BitBtn1);
    WebBrow = new TWebView(this);
    WebBrow->setObjectName(QStringLiteral("WebBrow"));
    column->addLayout(row);
    column->addWidget(WebBrow, 1);
    // Reads the address again on each press, so a changed server parameter takes effect without
    // reopening the dialog.
    connect(Button1, &QPushButton::clicked, this, [this] { WebBrow->Navigate(LedgerAddress()); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // The same touch buttons as every other task, clicking through to the buttons they cover.
    const QColor colour = TAppTextStrings::ColourFromRef(Texts().ButtonTextColour());
    MainMenuButton = new TTerminalButton(this, Button1, colour, 0, false, true);
    CloseButton = new TTerminalButton(this, BitBtn1, colour, 0, false, true);
}

QString TF_Ledger::LedgerAddress() const {
    // The server's signed address when it handed one; display text 325 from a server that does not.
    const QString handed = TermSettings().ParamText(AddressParam);
    // The terminal id is appended as it stands, with no encoding, after whichever base address was
    // chosen.
    return (handed.isEmpty() ? Texts().Text(325) : handed) + QStringLiteral("?terminalid=") + TerminalIdText;
}

void TF_Ledger::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // std::exchange sets the flag and returns its old value, so only the first show after
    // construction or after done navigates.
    if (std::exchange(FLoaded, true))
        return;
    WebBrow->Navigate(LedgerAddress());
}

void TF_Ledger::done(int result) {
    FLoaded = false;
    QDialog::done(result);
}
