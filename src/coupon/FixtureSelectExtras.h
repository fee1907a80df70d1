#pragma once

#include "coupon/EventDataListClass.h"
#include "coupon/OutcomeClickGuard.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class TBaseFixtureEventList;
class TBetSlip400;

// The further offers of one fixture (double chance, over/under, ...). One outcome of one offer may be
// picked; it goes straight into the coupon's slip, and Cancel takes it out again.
class TF_FixtureSelectExtras : public QDialog {
    Q_OBJECT
public:
    TF_FixtureSelectExtras(QWidget* owner, int fixtureId, TBetSlip400& slip);
    ~TF_FixtureSelectExtras() override;

    QLabel* panTopHdr = nullptr;
    QWidget* panScrollPanel = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btnOK = nullptr;

    bool HasSelection = false;
    int SelectedEventId = 0;
    int OddsNotation = 1;
    int FixtureId = 0;
    TEventDataListClass Events;
    QPointer<TBaseFixtureEventList> List;
    TBetSlip400& Slip;
    TOutcomeClickGuard Guard;

    void FormShow();
    void BoxMouseDown(int row, int outcomeTag);
    void BoxMouseUp(int row, int outcomeTag);
    void BoxClick(int row, int outcomeTag);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadReply();
    void ShowOffers();
    void Lock(int eventId, int outcomeTag);
    void Unlock();
    void RefreshRows();

    bool FShown = false;
};
