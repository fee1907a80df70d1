#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TRegistryPrinterCfg;

// The operator's settings: the receipt printer and its kind, the logo of sheet printouts and the odds
// notation. Most choices are written the moment they are made; the printer's name and kind only
// with OK. Cancel undoes nothing but a logo picked here, which is how the counter has always worked.
class TF_ApplicationSettings : public QDialog {
    Q_OBJECT
public:
    explicit TF_ApplicationSettings(QWidget* owner = nullptr);
    ~TF_ApplicationSettings() override;

    QLabel* labMsgText = nullptr;
    QPushButton* btnSetSlipPrinter = nullptr;
    QLabel* labSelPrnPrompt = nullptr;
    QLabel* labPrnName = nullptr;
    QGroupBox* rgPrinterType = nullptr;
    QRadioButton* rbTillRoll = nullptr;
    QRadioButton* rbSheet = nullptr;
    QCheckBox* cbEnDisSheetPrnLogo = nullptr;
    QLabel* labSelLogo = nullptr;
    QLabel* labSheetPrnLogoFile = nullptr;
    QPushButton* btnSheetLogoFile = nullptr;
    QGroupBox* rgOddsType = nullptr;
    std::array<QRadioButton*, 3> rbOdds{};
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    static constexpr const char* LogoDialogTitle = "Select Logo Graphics File";
    static constexpr const char* LogoFilter = "All (*.jpg *.bmp);;Jpg Image(*.jpg);;Bitmaps (*.bmp)";

    bool PrinterChosen() const { return FPrinterChosen; }
    int PrinterTypeItem() const;
    int OddsTypeItem() const;

    void btnSetSlipPrinterClick();
    void btnSheetLogoFileClick();
    void btnOkClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SetTexts();

    std::unique_ptr<TRegistryPrinterCfg> FPrinterCfg;
    QButtonGroup* FPrinterTypes = nullptr;
    QButtonGroup* FOddsTypes = nullptr;
    bool FPrinterChosen = false;
    QString FPreviousLogo;
    bool FShown = false;
};
