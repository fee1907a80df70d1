#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTerminalButton;

// The operator logon. One logon request per press of Login; a good reply fills the session record.
// When the server accepts the user but not the session (the user is logged on elsewhere) the
// operator may force the logon after a confirmation. Returns Accepted once logged on. The password
// lives only in its edit and is never stored, logged or kept after the dialog closes.
class TF_LogonHttps : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* OutdatedText =
        "You are using an outdated version of the Terminal software, please download new version.";

    TF_LogonHttps(QWidget* owner, const QString& versionText);
    ~TF_LogonHttps() override;

    QLabel* labInfotext = nullptr;
    QLabel* labName = nullptr;
    QLineEdit* edUserName = nullptr;
    QLabel* labPassw = nullptr;
    QLineEdit* edPassw = nullptr;
    QCheckBox* cbShowLastLogin = nullptr;
    QPushButton* btnLogon = nullptr;
    QPushButton* btnExit = nullptr;
    QLabel* labLoginWelcome = nullptr;

    // The terminal buttons over btnLogon and btnExit while the dialog shows.
    TTerminalButton* LogonButton() const { return FLogon; }
    TTerminalButton* ExitButton() const { return FExit; }

    void btnLogonClick();
    void btnExitClick();
    bool LoggedOn() const { return FLoggedOn; }
    int AttemptStatus() const { return FAttemptStatus; }

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool Attempt();
    bool AttemptUnguarded();
    void UpdateLogonEnabled();
    void DestroyButtons();

    QString FVersionText;
    bool FShown = false;
    bool FLoggedOn = false;
    int FAttemptStatus = -1;
    QString FMessage;
    TTerminalButton* FLogon = nullptr;
    TTerminalButton* FExit = nullptr;
};
