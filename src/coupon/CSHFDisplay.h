/*
 * Declares the correct-score / half-time/full-time pick dialog. Its widgets, market data and pick
 * state are public members, and the coupon reads Pending after OK. The three price lists are
 * QPointers that stay null until LoadPrices builds them.
 */
#pragma once

#include "coupon/CSHFRecord.h"
#include "net/BaseStringList.h"
#include "slip/BetEvent400.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class TBasePanel;
class TScrollPanel;
class TTerminalButton;

// The prices of a match's correct score or half-time/full-time market in three columns (home, draw,
// away). The operator picks one line; the coupon reads it from Pending after OK.
class TF_CSHFDisplay : public QDialog {
    Q_OBJECT
public:
    // Id of the price line whose pending selection label is display text 81.
    static constexpr int OtherScoreLine = 999999;

    TF_CSHFDisplay(QWidget* owner, const QString& homeName, const QString& awayName, const QString& fixName,
                   int kind, int marketEventId, const QString& homeOdds, const QString& drawOdds,
                   const QString& awayOdds, int setNumber);
    ~TF_CSHFDisplay() override;

    // False until FormShow creates Picks, and whenever no pick is held.
    bool HasPick() const { return Picks && Picks->Count > 0; }
    // The price list of an outcome column: 4 home, 2 draw, 1 away.
    TScrollPanel* PriceList(int columnTag) const;

    QLabel* panTopHdr = nullptr;
    QWidget* panTopDisplay = nullptr;
    QWidget* panLeft = nullptr;
    QWidget* panMiddle = nullptr;
    QWidget* panRight = nullptr;
    QLabel* labHomeWinHdr = nullptr;
    QLabel* labDrawHdr = nullptr;
    QLabel* labAwayWinHdr = nullptr;
    QWidget* panSelection = nullptr;
    QLabel* labSelHdr = nullptr;
    QScrollArea* sbSelection = nullptr;
    QPlainTextEdit* memInstructions = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    TTerminalButton* OkButton = nullptr;
    TTerminalButton* CancelButton = nullptr;
    // Runs from construction at 50 ms intervals; a tick closes the dialog once CloseOnTick is set.
    QTimer Timer1;

    int SetNumber = 0;
    int MarketEventId = 0;
    int Kind = 0;
    QString FixName;
    QString HomeName;
    QString AwayName;
    QString HomeOdds;
    QString DrawOdds;
    QString AwayOdds;
    // The widths of the three price-list columns, set from panLeft's width in LoadPrices. The
    // third width is always 0.
    std::array<int, 3> ColumnWidths{};
    std::unique_ptr<TCS_HFRecordContainer> Picks;
    std::unique_ptr<TBetEvent400> Pending;
    // The last market reply; it persists after LoadPrices returns.
    TBaseStringList Reply;
    QPointer<TScrollPanel> HomeList;
    QPointer<TScrollPanel> DrawList;
    QPointer<TScrollPanel> AwayList;
    // Set by FormShow when no price lines load.
    bool CloseOnTick = false;

    void FormShow();
    void Timer1Timer();
    void PickLine(TBasePanel& row);
    void RemovePick(int slot);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    // How many lines were loaded.
    int LoadPrices();
    TScrollPanel* ColumnFor(int n, const QString& result) const;
    QString MarketLabel() const;
    // The message shown when the market has no lines, chosen by Kind.
    int MissingMarketText() const { return Kind == BetTypes::CorrectScore ? 82 : 102; }

    // Guards FormShow so it runs only on the first show.
    bool FShown = false;
};
