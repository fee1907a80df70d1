#pragma once

#include "coupon/EventDataListClass.h"
#include "coupon/OutcomeClickGuard.h"
#include "slip/BetSlip400.h"
#include "slip/Odds.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TBasePanel;
class TFixtureEvent;
class TFixtureEventList;
class TScrollPanel;
class TTerminalButton;
class TWebView;

// What the totals line under the coupon says and whether the bet may be entered.
struct TCouponTotals {
    QString Line;
    bool EnterBetEnabled = false;

    // required: the largest minimum accumulator of the selections; stakeFactor: what is left of a
    // stake after the stake tax.
    static TCouponTotals Compute(int count, int required, const TOdds& totalOdds, double stake,
                                 double stakeFactor);
    // The stake tax is stored as a per-cent rate ("5.00"); an unreadable or empty value means none.
    static double StakeFactorFromTax(const QString& storedTax);
    // The line as the narrow coupon column shows it: it may wrap between its parts, never inside one,
    // so a figure always stays beside its caption.
    QString ShownLine() const;
};

// The coupon: the operator picks outcomes from the server's fixture sets into the bet slip and enters
// the bet. Sets of matches show fixture rows, sets of winner events a list of events and then their
// competitors. Left alone for a while the form goes back to the server's page and clears the coupon.
class TF_SelectFixtures : public QDialog {
    Q_OBJECT
public:
    static constexpr int TagEnterBet = 4;
    static constexpr int TagClear = 3;
    static constexpr int TagClose = 8;
    static constexpr int WinnerSetKind = 2;
    static constexpr int MatchSetKind = 1;
    static constexpr int SpecialsSet = 999999;
    // "An event of the same group is already on the coupon".
    static constexpr int MatchOnCouponText = 120;

    explicit TF_SelectFixtures(QWidget* owner = nullptr);
    ~TF_SelectFixtures() override;

    // Controls, named as the tests and the layout know them.
    QWidget* panFixtureSets = nullptr;
    QLabel* labFixSetHdr = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* panCoupon = nullptr;
    QLabel* labCpnHdr = nullptr;
    QLabel* panTotalSelection = nullptr;
    QPlainTextEdit* memCoupon = nullptr;
    QWidget* panBottom = nullptr;
    QLabel* labTotalStake = nullptr;
    QLineEdit* edTotalStake = nullptr;
    QSplitter* Splitter2 = nullptr;
    QWidget* panMainFixtures = nullptr;
    QLabel* labFixHdr = nullptr;
    QWidget* panBottomRight = nullptr;
    TWebView* CppWebBrowser1 = nullptr;
    QWidget* panMatchFixtures = nullptr;
    QWidget* panVinnerFixtures = nullptr;
    QWidget* panVinnerComps = nullptr;
    QPushButton* btnEnterBet = nullptr;
    QPushButton* btnCpnCancel = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnNumberSel = nullptr;
    TTerminalButton* EnterBetButton = nullptr;
    TTerminalButton* ClearButton = nullptr;
    TTerminalButton* CloseButton = nullptr;
    TTerminalButton* NumberSelButton = nullptr;
    QTimer Timer1;

    int OddsNotation = OddsNotation::Decimal;
    int RowHeight = 0;
    int ScrollBarWidth = 0;
    double StakeFactor = 1.0;
    TOdds TotalOdds;
    int SetNumber = 0;
    QString SetName;
    int WinnerEventId = 0;
    QString WinnerEventName;
    int IdleTicks = 0;
    int IdleTicksStart = 0;
    bool CloseOnTick = false;
    TOutcomeClickGuard Guard;
    int SplitLeft = 0;
    std::unique_ptr<TEventDataListClass> Events;
    TFixtureEventList* FixtureList = nullptr;
    TBetSlip400 Slip;
    QPointer<TScrollPanel> SetList;
    QPointer<TScrollPanel> WinnerEventList;
    QPointer<TScrollPanel> CompetitorList;

    void FormShow();
    // One tick of the idle timer; the timer calls it every 500 ms and tests call it directly.
    void Timer1Timer();
    void ButtonClick(int tag);
    void ChooseFixtureSet(TBasePanel& row);
    void UpdateTotals();
    void ClearCoupon();
    void PlaceBet();
    void OpenEventNumbers();
    void RestartIdle();
    // The box of a match row, by row index and outcome code: press, click, release.
    void BoxMouseDown(int row, int outcomeTag);
    void BoxMouseUp(int row, int outcomeTag);
    void BoxClick(int row, int outcomeTag);
    void CsHfClick(int row, int buttonTag);
    void ExtraClick(int row, int fixtureId);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void CoverButtons();
    bool LoadFixtureSets();
    void LoadMatchFixtures();
    void LoadWinnerEvents();
    void ChooseWinnerEvent(TBasePanel& row);
    void LoadCompetitors();
    void PickCompetitor(TBasePanel& row);
    void PickOutcome(TFixtureEvent& row, int outcomeTag);
    void RemoveOutcome(TFixtureEvent& row);
    // The slip already holds a selection of the row's match, in any market.
    bool MatchOnSlip(const TFixtureEvent& row) const;
    void RenderSlip();
    void HideFixturePanels();
    void FreeWinnerLists();
    void SetLoadingButtons(bool enabled);
    void StakeChanged();
    void SplitterMoved(int pos);
    void FormClose();

    bool FShown = false;
    bool FClosed = false;
};
