#pragma once

#include <QDialog>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TRegistryPrinterCfg;
class TTerminalButton;

// After a placed bet: a printed receipt, or the receipt by SMS to the customer's mobile, which the
// server sends. The dialog itself prints nothing; ChooseReceipt tells the placing whether to print.
class TF_SelectReceiptType : public QDialog {
    Q_OBJECT
public:
    static constexpr int ItemPrint = 0;
    static constexpr int ItemSms = 1;

    TF_SelectReceiptType(const QString& betIdText, QWidget* owner = nullptr);
    ~TF_SelectReceiptType() override;

    // Shows the choice modally for the bet; true when the caller should print its receipt. Only an
    // SMS the server took stands in for the paper: closed any other way, the receipt is printed.
    static bool ChooseReceipt(const QString& betIdText, QWidget* owner);

    QString BetIdText;
    // The country code field followed by the number, as sent.
    QString MobileText;
    QString SmsMessage;
    bool PrinterTypeSelected = false;

    QGroupBox* rgSelectType = nullptr;
    QRadioButton* rbPrint = nullptr;
    QRadioButton* rbSms = nullptr;
    QWidget* panMobNumber = nullptr;
    QCheckBox* cbEuOnly = nullptr;
    QComboBox* cbIntTelCodes = nullptr;
    QLabel* labCountryCode = nullptr;
    QLineEdit* edIntTelCode = nullptr;
    QLabel* labMobNum = nullptr;
    QLineEdit* edMobNum = nullptr;
    QPushButton* btnOkDesign = nullptr;

    TTerminalButton* OkButton() const { return btnOk; }
    int SelectedItem() const;
    void SelectItem(int item);
    bool SmsSent() const { return FSmsSent; }

    void btnOkClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void SetCaptions();
    void SetMode(int item);
    void LoadCountryList();
    void CountryChosen();
    void MobileChanged();
    bool SendSms();

    TTerminalButton* btnOk = nullptr;
    QButtonGroup* FItems = nullptr;
    std::unique_ptr<TRegistryPrinterCfg> FPrinterCfg;
    bool FShown = false;
    bool FSmsSent = false;
};
