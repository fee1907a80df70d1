#pragma once

#include <QDialog>

class QPushButton;
class TTerminalButton;
class TWebView;

// The terminal's ledger, a page of the server's web site shown in the embedded browser.
class TF_Ledger : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ledger(QWidget* owner = nullptr);

    // The terminal id in decimal; the main window sets it before showing the dialog.
    QString TerminalIdText = QStringLiteral("0");

    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    TWebView* WebBrow = nullptr;
    TTerminalButton* MainMenuButton = nullptr;
    TTerminalButton* CloseButton = nullptr;

    // The server hands the ledger's address, signed for the session, as this text parameter.
    static constexpr int AddressParam = 40;

    // Display text 325 (the ledger page) with the terminal id as its query.
    QString LedgerAddress() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The page loads once per opening; the window shown again after minimising keeps where the operator
    // was.
    bool FLoaded = false;
};
