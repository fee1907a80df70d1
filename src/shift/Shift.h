#pragma once

#include "shift/SafeRequest.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TTerminalButton;

// The counter's shift: without an open shift the operator counts the float in and opens one; with
// one, cash goes in or out with a reason, and at the end the drawer is counted and the shift closed,
// which prints the shift report. Notes and coins may be counted by denomination into the amount.
class TF_Shift : public QDialog {
    Q_OBJECT
public:
    explicit TF_Shift(QWidget* owner);
    ~TF_Shift() override;

    void btnOpenShiftClick();
    void btnCashInClick();
    void btnCashOutClick();
    void btnCloseShiftClick();
    void btnCancelClick();

    bool ShiftOpen() const { return FShiftOpen; }
    TTerminalButton* OpenShiftButton() const { return FButtons[0]; }
    TTerminalButton* CashInButton() const { return FButtons[1]; }
    TTerminalButton* CashOutButton() const { return FButtons[2]; }
    TTerminalButton* CloseShiftButton() const { return FButtons[3]; }

    QLabel* labState = nullptr;
    QTableWidget* sgDenominations = nullptr;
    QLineEdit* edFloat = nullptr;
    QLineEdit* edAmount = nullptr;
    QLineEdit* edReason = nullptr;
    QLineEdit* edCounted = nullptr;
    QLineEdit* edComment = nullptr;
    QPushButton* btnOpenShift = nullptr;
    QPushButton* btnCashIn = nullptr;
    QPushButton* btnCashOut = nullptr;
    QPushButton* btnCloseShift = nullptr;
    QPushButton* btnCancel = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void FormShow();
    void CoverButtons();
    void FreeButtons();
    // Asks the server for the counter's shift; false when it could not be asked.
    bool LoadState();
    void ShowState();
    void DenominationsChanged();
    void MoveCash(const QString& type);
    // Shows why a request did not go through.
    void ShowFailure(const TSafeRequest& request, TSafeRequest::TResult result);

    bool FShiftOpen = false;
    QList<QWidget*> FOpenControls;
    QList<QWidget*> FShiftControls;
    TSafeRequest FOpenRequest{QStringLiteral("SHIFTOPEN")};
    TSafeRequest FMoveRequest{QStringLiteral("CASHMOVE")};
    TSafeRequest FCloseRequest{QStringLiteral("SHIFTCLOSE")};
    TTerminalButton* FButtons[5] = {};
};
