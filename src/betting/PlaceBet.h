#pragma once

#include "net/BaseStringList.h"
#include "slip/UBBet.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class TBetSlip400;

// One placing of a slip: the minimum stake check, the PLACE request, the reading of its reply and,
// when the server wants the stake authorised, the authorisation dialog. The window itself is never
// shown; the class carries the placing's state for the dialogs it opens.
class TF_PlaceBet : public QDialog {
    Q_OBJECT
public:
    // Results of Place besides a server code or an authorisation outcome.
    static constexpr int ResultPlaced = 1;
    static constexpr int ResultNoReply = 1108;
    // Authorisation outcomes.
    static constexpr int OutcomeRetryWithAllowedStake = -1;
    static constexpr int OutcomeNotAuthorised = 99;
    static constexpr int CodeLimitNeedsAuthorisation = -3800;
    static constexpr int FeatureNoAuthorisation = 12;

    TF_PlaceBet(QWidget* owner, TBetSlip400& slip, const QString& stakeText);
    ~TF_PlaceBet() override;

    // 1 placed (the caller clears its slip), 1108 no usable reply, else the server's code or the
    // authorisation outcome; the slip is left as it was unless the bet was placed.
    int Place();

    // Runs after a placed bet while BetData still holds the receipt figures. Left empty, the bet
    // receipt prints on the receipt printer of the settings.
    std::function<void(TF_PlaceBet&)> ReceiptStep;

    QString StakeText;
    double Stake = 0.0;
    int ReceiptNumber = 0;
    int BetId = 0;
    std::unique_ptr<TUBBet> BetData;
    TBetSlip400* Slip = nullptr;
    int AuthTransNum = 0;
    // The lines of the last PLACE reply.
    TBaseStringList ReplyList;

protected:
    // Opens the authorisation dialog; returns its outcome (0 placed, -1 retry with the allowed stake,
    // 99 refused or cancelled).
    virtual int Authorise();

private:
    int SendRequest(double minStake);
    int HandleLimitCode(int code);
    void RunReceiptStep();

    QLabel* panPlacing = nullptr;
};
