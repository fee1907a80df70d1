#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TTerminalButton;

// Opens client accounts at the counter, by mobile number, user name or e-mail address, and prints the
// confirmation for the client. It stays open for the next account until closed.
class TF_OpenClientAC : public QDialog {
    Q_OBJECT
public:
    explicit TF_OpenClientAC(QWidget* owner = nullptr);
    ~TF_OpenClientAC() override;

    void btnOkClick();
    void btnCloseClick();

    TTerminalButton* OkButton() const { return FOkButton; }
    TTerminalButton* CloseButton() const { return FCloseButton; }

    bool PhoneEntered = false;
    // The phone as sent and printed: the code and the number, without blanks.
    QString PhoneText;

    QPlainTextEdit* memHelp = nullptr;
    QCheckBox* cbEuOnly = nullptr;
    QComboBox* cbTeleCodes = nullptr;
    QLabel* labIntPhoneCode = nullptr;
    QLabel* labNumber = nullptr;
    QLineEdit* edIntTelCode = nullptr;
    QLineEdit* edMobNum = nullptr;
    QLabel* labMobNum = nullptr;
    QLineEdit* edEmail = nullptr;
    QLabel* labEmail = nullptr;
    QLineEdit* edUserName = nullptr;
    QLabel* labUserName = nullptr;
    QLineEdit* edAmount = nullptr;
    QLabel* labAmount = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void FormShow();
    bool LoadCountryList();
    void CountryChosen();
    void MobileChanged();
    void UserNameChanged();
    void EmailChanged();
    void OpenAccount();
    void AccountOpened();

    TTerminalButton* FOkButton = nullptr;
    TTerminalButton* FCloseButton = nullptr;
    bool FShown = false;
};

// The message for the ERRCODE of an OPENAC reply; errMsg is the reply's own text.
QString OpenAccountMessage(int errCode, const QString& errMsg);
