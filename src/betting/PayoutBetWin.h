#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TTerminalButton;

// Pays out a winning bet against its receipt number: the operator types or scans the number, asks the
// server for the win, sees the amount and pays. It stays open for the next receipt until cancelled.
class TF_PayoutBetWin : public QDialog {
    Q_OBJECT
public:
    // Display text telling the operator that the receipt's bet lost.
    static constexpr int LostBetText = 482;

    explicit TF_PayoutBetWin(QWidget* owner);
    ~TF_PayoutBetWin() override;

    void btnGetWinClick();
    void btnOkClick();
    void btnCancelClick();

    // The touch buttons covering the design buttons while the dialog shows.
    TTerminalButton* GetWinButton() const { return FGetWinButton; }
    TTerminalButton* PayoutButton() const { return FPayoutButton; }
    TTerminalButton* CancelButton() const { return FCancelButton; }

    QString PayBetId;

    QLabel* labReceiptNo = nullptr;
    QLineEdit* edReceiptNo = nullptr;
    QLabel* labAmount = nullptr;
    QLineEdit* edAmount = nullptr;
    QPushButton* btnGetWin = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormShow();
    void CoverButtons();
    void FreeButtons();
    void ReceiptChanged();
    void GetWin(const QString& receiptNo);
    void ReadWin(const QString& receiptNo);
    // The display text that tells the operator why GETWIN refused the receipt.
    static int RefusalText(const QString& errCode);
    void PayWin();
    void SetPayoutEnabled(bool enabled);

    TTerminalButton* FGetWinButton = nullptr;
    TTerminalButton* FPayoutButton = nullptr;
    TTerminalButton* FCancelButton = nullptr;
};
