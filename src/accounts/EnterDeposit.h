#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBaseStringList;
class TTerminalButton;

// Cash paid into a client account, named by a mobile number or an account identifier. The dialog stays
// open for the next deposit until closed.
class TF_EnterDeposit : public QDialog {
    Q_OBJECT
public:
    // Display texts of the confirmation a booked deposit leaves in the form.
    static constexpr int DepositDoneText = 480;
    static constexpr int NewBalanceText = 481;

    explicit TF_EnterDeposit(QWidget* owner = nullptr);
    ~TF_EnterDeposit() override;

    void btnOkClick();
    void btnNewACClick();
    void btnCloseClick();

    TTerminalButton* OkButton() const { return FOkButton; }
    TTerminalButton* CloseButton() const { return FCloseButton; }
    // The RND of the deposit waiting for a reply; 0 when none is.
    quint32 PendingRnd() const { return FPendingRnd; }

    int ReceiptNo = 0;
    QString TransDateTimeText;

    QGroupBox* GBClientAcc = nullptr;
    QLabel* labHepText = nullptr;
    QCheckBox* cbEuOnly = nullptr;
    QComboBox* cbIntTelCodes = nullptr;
    QLabel* labCountryCode = nullptr;
    QLineEdit* edIntTelCode = nullptr;
    QLineEdit* edMobNum = nullptr;
    QLabel* labMobNum = nullptr;
    QLineEdit* edCustID = nullptr;
    QLabel* labCustID = nullptr;
    QLineEdit* edAmount = nullptr;
    QLabel* labAmount = nullptr;
    QLineEdit* edEmail = nullptr;
    QLabel* labEmail = nullptr;
    // What the last deposit booked: its amount and the account's new balance.
    QLabel* labDepositDone = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnNewAC = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void FormShow();
    bool LoadCountryList();
    void CountryChosen();
    void EditChanged(QLineEdit* edit);
    QStringList DepositLines() const;
    void SendDeposit();
    void DepositAccepted();
    void PrintReceipt();
    QString DoneText(const TBaseStringList& reply) const;

    TTerminalButton* FOkButton = nullptr;
    TTerminalButton* FCloseButton = nullptr;
    bool FShown = false;
    // A deposit whose reply was lost or refused may have been credited or may yet be: while the operator
    // sends the same deposit again it keeps its RND, so the server can take it for the repeat it is.
    QString FPendingLines;
    quint32 FPendingRnd = 0;
};
