/*
 * Declares the account report dialog. Two date pickers bound the range, and pairs of labels hold a
 * count and an amount for each row of figures. Three push buttons each get a touch button,
 * reachable through an accessor. Printout gives the figures as a TReportPrintout, the structure
 * the receipt code lays out either as a sheet or as a till roll.
 */
#pragma once

#include <QDateTime>
#include <QDialog>

#include "net/BaseStringList.h"

class QDateTimeEdit;
class QLabel;
class QPushButton;
class TTerminalButton;
struct TReportPrintout;

// The shop's account figures over a range of days, fetched as often as the operator asks and printed
// on the receipt printer.
class TF_GetACReport : public QDialog {
    Q_OBJECT
public:
    explicit TF_GetACReport(QWidget* owner = nullptr);
    ~TF_GetACReport() override;

    // The click handlers are public, so the touch buttons' callbacks and any other caller can run
    // them directly.
    void btnOkClick();
    void btnPrintClick();
    void btnCloseClick();

    // Each accessor returns null until its touch button has been assigned, since the fields start
    // as nullptr.
    TTerminalButton* OkButton() const { return FOkButton; }
    TTerminalButton* PrintButton() const { return FPrintButton; }
    TTerminalButton* CloseButton() const { return FCloseButton; }

    // The range the pickers hold: From at the start of its day, To at the end of its.
    QDateTime FromDateTime() const;
    QDateTime ToDateTime() const;

    // Every control pointer starts null, so no caller may use one before the controls have been
    // built.
    QLabel* labFromDate = nullptr;
    QLabel* labToDate = nullptr;
    QDateTimeEdit* FromDate = nullptr;
    QDateTimeEdit* ToDate = nullptr;
    QLabel* labCountHdr = nullptr;
    QLabel* labAmountHdr = nullptr;
    QLabel* labBets = nullptr;
    QLabel* labBetCount = nullptr;
    QLabel* labBetAmount = nullptr;
    QLabel* labTax = nullptr;
    QLabel* labTaxAmount = nullptr;
    QLabel* labCancel = nullptr;
    QLabel* labCancelCount = nullptr;
    QLabel* labCancelAmount = nullptr;
    QLabel* labWins = nullptr;
    QLabel* labWinCount = nullptr;
    QLabel* labWinAmount = nullptr;
    QLabel* labDep = nullptr;
    QLabel* labDepCount = nullptr;
    QLabel* labDepAmount = nullptr;
    QLabel* labPay = nullptr;
    QLabel* labPayCount = nullptr;
    QLabel* labPayAmount = nullptr;
    QLabel* labTotal = nullptr;
    QLabel* labTotCount = nullptr;
    QLabel* labTotAmount = nullptr;
    QLabel* labBalance = nullptr;
    QLabel* labBalanceAmount = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    // The show handler pairs with the FShown flag declared below, which starts false.
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void FormShow();
    void FromDateChanged();
    void ToDateChanged();
    void ShowFigures();
    void ClearFigures();
    void ShowRefusal();
    // Returns the report by value, without changing the dialog.
    TReportPrintout Printout() const;

    // Holds a server reply as a string list, kept as a member of the dialog.
    TBaseStringList FReply;
    TTerminalButton* FOkButton = nullptr;
    TTerminalButton* FPrintButton = nullptr;
    TTerminalButton* FCloseButton = nullptr;
    bool FShown = false;
};
