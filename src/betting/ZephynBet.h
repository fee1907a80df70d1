#pragma once

#include "betting/ZephynCoupon.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TBaseStringList;
class TMatchDisplay;
class TTerminalButton;
class TUBBetData;

// Computer generated bets: the customer names a stake and a wanted win, the server picks the
// matches, the operator enters the bet and the receipt is printed or sent by SMS.
class TF_ZephynBet : public QDialog {
    Q_OBJECT
public:
    static constexpr int TagStakes = 1;
    static constexpr int TagPayouts = 2;

    explicit TF_ZephynBet(QWidget* owner = nullptr);
    ~TF_ZephynBet() override;

    void LoadParameters();
    void ChooseAmount(int tag);
    void Generate();
    // 0 or more when placed, -1 when the request failed, else the server's refusal code.
    int PlaceGenerated();

    bool StakeChosen = false;
    bool PayoutChosen = false;
    double Stake = 0.0;
    double Payout = 0.0;
    TZephynCoupon Coupon;
    QString ReceiptText;
    int BetId = 0;

    QComboBox* cbStakes = nullptr;
    QComboBox* cbPayouts = nullptr;
    QLabel* labStake = nullptr;
    QLabel* labWin = nullptr;
    QScrollArea* sbMatches = nullptr;
    TMatchDisplay* MatchDisplay = nullptr;
    TTerminalButton* btnGenBet = nullptr;
    TTerminalButton* btnAccept = nullptr;
    TTerminalButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void WrapButtons();
    void FillAmounts(QComboBox* list, const TBaseStringList& reply, const QString& countKey,
                     const QString& amountKey);
    void ShowCoupon(const TBaseStringList& reply);
    void ShowFigures(const TUBBetData& figures);
    void GenerateFailed(const QString& message);

    QPushButton* FGenBetDesign = nullptr;
    QPushButton* FAcceptDesign = nullptr;
    QPushButton* FCancelDesign = nullptr;
    QTimer FCloseTimer;
    bool FShown = false;
};
