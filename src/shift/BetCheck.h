#pragma once

#include "shift/SafeRequest.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TTerminalButton;

// Checks a receipt the customer brings: the bet as the server knows it, each selection with its result
// so far, stake, potential and settled win, paid or not, when and where it was placed. From there the
// operator pays it (the win payout dialog), cancels it or prints it again as a duplicate.
class TF_BetCheck : public QDialog {
    Q_OBJECT
public:
    explicit TF_BetCheck(QWidget* owner);
    ~TF_BetCheck() override;

    // Shows the dialog with this receipt checked at once (a scanned receipt).
    void StartWith(const QString& receipt) { FStartReceipt = receipt; }

    void btnCheckClick();
    void btnPayClick();
    void btnCancelBetClick();
    void btnReprintClick();
    void btnCloseClick();

    TTerminalButton* CheckButton() const { return FButtons[0]; }
    TTerminalButton* PayButton() const { return FButtons[1]; }
    TTerminalButton* CancelBetButton() const { return FButtons[2]; }
    TTerminalButton* ReprintButton() const { return FButtons[3]; }
    // The receipt of the last good check, as the server names it ("1.7").
    const QString& CheckedReceipt() const { return FChecked; }

    QLineEdit* edReceiptNo = nullptr;
    QPlainTextEdit* memBet = nullptr;
    QLabel* labReason = nullptr;
    QLineEdit* edReason = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnPay = nullptr;
    QPushButton* btnCancelBet = nullptr;
    QPushButton* btnReprint = nullptr;
    QPushButton* btnClose = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormShow();
    void CoverButtons();
    void FreeButtons();
    void Check(QString receipt);
    void ShowBet();
    void SetBetButtons(bool open, bool payable);

    QString FStartReceipt;
    QString FChecked;
    TSafeRequest FCancelRequest{QStringLiteral("BETCANCEL")};
    TSafeRequest FReprintRequest{QStringLiteral("REPRINT")};
    TTerminalButton* FButtons[5] = {};
};
