#pragma once

#include "net/BaseStringList.h"
#include "net/DFValueClass.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TBetSlip400;
class TTerminalButton;
class TUBBet;

// Asks the server to authorise a stake above the terminal's limit and polls every five seconds until
// the stake is authorised and placed, the operator settles for the allowed stake, or it is refused.
// Accepted with TransNum != 0: the server placed the bet and BetData holds its receipt figures.
// Accepted with TransNum == 0: the operator takes the allowed stake. Rejected: refused or cancelled.
class TF_Authorise : public QDialog {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 5000;
    // AUSTATUS values.
    static constexpr int StatusWaiting = 2;
    static constexpr int StatusWithTrader = 3;
    static constexpr int StatusRefused = 9;
    static constexpr int StatusAuthorisedAmount = 11;
    static constexpr int StatusAuthorised = 12;
    // data4 commands.
    static constexpr int CommandWithdraw = 14;
    static constexpr int CommandPlaceAuthorised = 15;
    // Display text naming the stake the trader allowed.
    static constexpr int AuthorisedStakeText = 440;

    TF_Authorise(QWidget* owner, TUBBet& betData, const QString& allowedStakeText, TBetSlip400& slip,
                 int betId);

    // The handlers, public so the placing's tests can drive the state machine step by step.
    void btnReqAuthClick();
    void btnAcceptBetClick();
    void btnCancelClick();
    void Timer1Timer();

    int BetId;
    QString AllowedStakeText;
    int AuthStatus = 1;
    int ShownStatus = 0;
    int TransNum = 0;
    int RespStatus = 0;
    TDFValueClass AuthAmount{0.0, 3, 2};
    TDFValueClass NetStake{0.0, 3, 2};
    TDFValueClass GrossStake{0.0, 3, 2};
    TDFValueClass Tax{0.0, 3, 2};
    QString TransDateTimeText;
    bool Offered = false;
    bool FullyAuthorised = false;
    TBaseStringList PlacedReply;
    QString LastReplyText;

    QPushButton* btnReqAuth = nullptr;
    QPushButton* btnAcceptBet = nullptr;
    QPushButton* btnCancel = nullptr;
    // The touch buttons covering the three above once the dialog shows.
    TTerminalButton* ReqAuthButton = nullptr;
    TTerminalButton* AcceptBetButton = nullptr;
    TTerminalButton* CancelButton = nullptr;
    QLabel* labAllowedStake = nullptr;
    QLabel* labStakePrompt = nullptr;
    QLabel* labBetDescription = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* labShowStatus = nullptr;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void FormShow();
    int AuthRequest(int command);
    void Poll(int command);
    bool HasAllowedStake() const;
    void WithdrawPendingRequest();
    void OnWaiting(int status, int textNumber);
    void OnRefused();
    void OnAuthorisedAmount();
    void OnAuthorised();
    void Offer(int textNumber, const QPoint& infoAt);
    void Placed();
    void ShowStatus(int textNumber);
    void GetAttention();
    void CoverButtons();
    static void SetButtonEnabled(TTerminalButton* cover, bool enabled);

    TUBBet& FBetData;
    TBetSlip400& FSlip;
    bool FShownOnce = false;
};
