#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class QDialog;
class QPushButton;
class QTimer;
class TTerminalButton;
class TWebView;

// The terminal's one window: the server's main page beside a column of task buttons. It owns the
// start-up (process-wide objects, update check, display texts), the operator logon loop and the close.
class TF_Kalvo400Main : public QMainWindow {
    Q_OBJECT
public:
    // Task buttons, in the order of the column; Login, Settings and Close follow.
    enum TButtonIndex {
        EnterBet,
        Zephyn,
        Deposit,
        WinPayout,
        ACPayout,
        OpenNewAC,
        Report,
        Liability,
        ViewFixtures,
        Login,
        Settings,
        Close,
        ButtonCount
    };
    static constexpr int TaskCount = 9;

    // The counter's shift and receipt tasks, below the column's tasks; each has a feature switch of its
    // own that a server without these tasks never sends, so they stay hidden there.
    enum TShiftTaskIndex { ShiftTask, BetCheckTask, ShiftTaskCount };
    static constexpr std::array<int, ShiftTaskCount> ShiftTaskTags = {13, 14};

    struct TButtonSpec {
        const char* Name;
        int Tag;
        int TextNo;
        int Feature; // 0: never switched off
        bool DesignEnabled;
    };
    static const std::array<TButtonSpec, ButtonCount>& Buttons();

    // Opens one task's dialog, owned by the main window, and returns once it has closed.
    using TTaskRunner = std::function<void(QWidget* owner)>;
    // A tag without a runner has no dialog yet: its button stays hidden. Tests add their own.
    static void SetTask(int tag, TTaskRunner runner);
    static bool HasTask(int tag);
    static void RestoreDefaultTasks();

    // Tops of the nine task buttons for their visibility, as the column packs them.
    static std::array<int, TaskCount> ButtonTops(const std::array<bool, TaskCount>& visible);

    explicit TF_Kalvo400Main(QWidget* parent = nullptr);
    ~TF_Kalvo400Main() override;

    QWidget* panMain = nullptr;
    QWidget* panRight = nullptr;
    TWebView* WebBrowserMain = nullptr;
    QTimer* Timer1 = nullptr;
    std::array<QPushButton*, ButtonCount> DesignButtons{};

    TTerminalButton* Button(TButtonIndex index) const { return FButtons[index]; }
    TTerminalButton* ButtonByTag(int tag) const;
    TTerminalButton* ShiftButton(TShiftTaskIndex index) const { return FShiftButtons[index]; }
    // A receipt scanned while no dialog is open: bet check on that receipt.
    void ReceiptScanned(const QString& receipt);

    void FormShow();
    void Timer1Timer();
    void ButtonClick(int tag);
    void btnLoginClick();
    void btnCloseClick();
    bool LogonStep();
    void LogoutStep();
    void LayoutButtons(bool enabled);

    bool LoggedIn() const { return FLoggedIn; }
    bool LogonPending() const { return FLogonPending; }
    bool CloseRequested() const { return FCloseRequested; }
    const QString& Title() const { return FTitle; }
    const QString& VersionText() const { return FVersionText; }
    QString MainPageAddress() const;
    // Tests move the last update check into the past.
    void SetLastUpdateCheck(const QDateTime& when) { FLastUpdateCheck = when; }

    // How the logon dialog is answered when nobody is at the counter (the demo's smoke run): a user
    // name and password given from outside fill the dialog and press Login once.
    static void SetAutoLogon(const QString& user, const QString& password);
    // Called each time the logon dialog has been shown (start-up timing).
    static void SetLogonShownHook(std::function<void()> hook);

signals:
    // The window has closed and released everything; the program can end.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateGlobals();
    bool BuildButtons();
    void CaptionButtons();
    void CaptionTitle();
    bool RunUpdateChecks(bool setVersion);
    void ShowMainPage();
    void RequestClose();
    void FormClose();

    bool FShown = false;
    bool FClosed = false;
    bool FLogonPending = true;
    bool FCloseRequested = false;
    int FCloseDelay = 0;
    bool FLoggedIn = false;
    int FLoginId = 0;
    QDateTime FLastUpdateCheck;
    QString FTitle;
    QString FLoggedInSuffix;
    QString FVersionText;
    std::array<TTerminalButton*, ButtonCount> FButtons{};
    std::array<QPushButton*, ShiftTaskCount> FShiftDesignButtons{};
    std::array<TTerminalButton*, ShiftTaskCount> FShiftButtons{};
    void LayoutShiftButtons(bool enabled, int firstTop);
    std::array<int, 3> FBottomDistance{};
};
