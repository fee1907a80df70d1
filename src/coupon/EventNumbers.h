#pragma once

#include "coupon/EventNumberRecord.h"
#include "coupon/OfferCodeTypesContainer.h"
#include "net/DFValueClass.h"
#include "slip/BetSlip400.h"
#include "slip/OddsValueClass.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TBetEventByCode400;
class TTerminalButton;

// Fast keyboard entry of a coupon: the operator types a four-digit match number from a printed list,
// perhaps the letters of an offer, and the result digit, or loads a whole coupon by its pre-bet code.
// Every step leaves the focus where the next key belongs, so a coupon is entered without the mouse.
class TF_EventNumbers : public QDialog {
    Q_OBJECT
public:
    static constexpr int MatchDigits = 4;
    static constexpr int Lines = TBetSlip400::MaxSelections;
    static constexpr int Columns = 9;
    static constexpr int ResultColumn = 8;

    explicit TF_EventNumbers(QWidget* owner = nullptr);
    ~TF_EventNumbers() override;

    QLineEdit* edIdx = nullptr;
    QLineEdit* edAlhpaCode = nullptr;
    QPushButton* btnGetEvNumber = nullptr;
    QLabel* labHome = nullptr;
    QLabel* labDraw = nullptr;
    QLabel* labAway = nullptr;
    QLineEdit* edRes = nullptr;
    QLabel* labPreBetCode = nullptr;
    QLineEdit* edPreBetCode = nullptr;
    QPushButton* btnPreBetCode = nullptr;
    QLabel* labStake = nullptr;
    QLineEdit* edStake = nullptr;
    QPushButton* btnEnterBet = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* labOddsWin = nullptr;
    QPushButton* btnDeleteEv = nullptr;
    QPushButton* btnClearSlip = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* labPromptSelectCount = nullptr;
    QTableWidget* sgEvents = nullptr;
    TTerminalButton* GetEventButton = nullptr;
    TTerminalButton* EnterBetButton = nullptr;
    TTerminalButton* LoadBetButton = nullptr;
    TTerminalButton* DeleteButton = nullptr;
    TTerminalButton* ClearButton = nullptr;
    TTerminalButton* CloseButton = nullptr;

    // The actions behind the buttons, for the keys and the tests alike.
    bool LoadMatch();
    void LoadPrebet();
    void RemoveSelection();
    void ClearSelections();
    void PlaceBet();
    void SelectLine(int line);
    // Grid line n (from 1), column c.
    QString Cell(int line, int column) const;

    int MatchNumber = 0;
    QString BetTypeCode;
    TEventNumberRecord Event;
    int OutcomeCode = 4;
    TOddsValueClass TotalOdds{1};
    TDFValueClass Stake{0.0, 3, 2};
    TDFValueClass StakeFactor{1.0, 3, 2};
    bool HasSelections = false;
    bool ResultPending = false;
    bool ResultEntered = false;
    bool DeleteRunning = false;
    bool OwnSlip = true;
    TOfferCodeTypesContainer OfferCodes;
    int LongestCode = 0;
    TBetEventByCode400* Current = nullptr;
    std::unique_ptr<TBetSlip400> Slip;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void CoverButtons();
    void FormShow();
    void ResetEntry();
    void ButtonStates();
    void UpdateTotals();
    // Every line of the grid has its outcome: a match just loaded waits for its result key.
    bool EveryLineHasAnOutcome() const;
    void SetYellow(QLineEdit* field, bool yellow);
    bool AlphaKey(QKeyEvent* key);
    bool ResultKey(const QString& key);
    bool StakeKey(QKeyEvent* key);
    void AlphaCodeChanged(const QString& text);
    void ApplyChoice(const TEventNumberRecord::TChoice& choice);
    void WriteLine(int line, const TBetEventByCode400& selection, const TEventNumberRecord& record);
    void WriteResultCell(int line);
    int LineOf(const TBetEventByCode400* selection) const;
    TBetEventByCode400* AddSelection(const TEventNumberRecord& record, const QString& title,
                                     const QString& subTitle, const QString& eventCode);
    void FocusMatchNumber();

    bool FShown = false;
    // What each selection's lookup answered, by match number: a result key typed after a click on
    // an earlier line must take that line's outcomes, not those of the match loaded last.
    QHash<int, TEventNumberRecord> FRecords;
};
