/*
 * Builds the operator settings dialog over one TRegistryPrinterCfg and TermSettings. The
 * constructor lays out the printer row, printer kind, logo row and odds kind, and wires their
 * clicks. The first show fills them from the stored values and clears FPreviousLogo. The
 * printer-setup and logo-file clicks write to the printer settings as soon as a choice is
 * accepted; the logo click also keeps in FPreviousLogo the file from before the first pick, which
 * reject puts back. btnOkClick checks FPrinterChosen before it stores the name and kind.
 */
#include "settings/ApplicationSettings.h"

#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "platform/ProgramFolder.h"
#include "settings/AppTextStrings.h"
#include "settings/PrinterSetup.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Looks up a numbered display text in the installed text store.
QString T(int n) {
    return Texts().Text(n);
}

// Creates a widget owned by the parent, so it is deleted with the dialog, and sets its object
// name.
template <class W> W* Make(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Puts a radio button into the group box's layout and into the button group under id. The group
// box must already have a layout, because layout() is used without a check.
QRadioButton* AddItem(QGroupBox* group, QButtonGroup* items, int id, const char* name) {
    auto* item = Make<QRadioButton>(group, name);
    items->addButton(item, id);
    group->layout()->addWidget(item);
    return item;
}

} // namespace

// The printer settings object lives as long as the dialog, because FormShow and the clicks all use
// it.
TF_ApplicationSettings::TF_ApplicationSettings(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_ApplicationSettings"));
    // A title bar without the system buttons, so the dialog is left through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    FPrinterCfg = std::make_unique<TRegistryPrinterCfg>(ApplicationName());
    auto* column = new QVBoxLayout(this);

    labMsgText = Make<QLabel>(this, "labMsgText");
    labMsgText->setWordWrap(true);
    btnSetSlipPrinter = Make<QPushButton>(this, "btnSetSlipPrinter");
    btnSetSlipPrinter->setProperty("Tag", 1);
    btnSetSlipPrinter->setDefault(true);
    labSelPrnPrompt = Make<QLabel>(this, "labSelPrnPrompt");
    labPrnName = Make<QLabel>(this, "labPrnName");
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(btnSetSlipPrinter);
    printerRow->addWidget(labSelPrnPrompt);
    printerRow->addWidget(labPrnName, 1);

    rgPrinterType = Make<QGroupBox>(this, "rgPrinterType");
    new QHBoxLayout(rgPrinterType);
    FPrinterTypes = new QButtonGroup(this);
    rbTillRoll = AddItem(rgPrinterType, FPrinterTypes, 0, "rbTillRoll");
    rbSheet = AddItem(rgPrinterType, FPrinterTypes, 1, "rbSheet");

    cbEnDisSheetPrnLogo = Make<QCheckBox>(this, "cbEnDisSheetPrnLogo");
    cbEnDisSheetPrnLogo->setProperty("Tag", 1);
    // Unlike the other captions, this one is set only here and not in SetTexts.
    cbEnDisSheetPrnLogo->setText(T(362));
    labSelLogo = Make<QLabel>(this, "labSelLogo");
    labSheetPrnLogoFile = Make<QLabel>(this, "labSheetPrnLogoFile");
    labSheetPrnLogoFile->setWordWrap(true);
    // Without autoFillBackground a label does not paint its Window colour, so it would not show
    // white.
    labSheetPrnLogoFile->setAutoFillBackground(true);
    QPalette white = labSheetPrnLogoFile->palette();
    white.setColor(QPalette::Window, Qt::white);
    labSheetPrnLogoFile->setPalette(white);
    btnSheetLogoFile = Make<QPushButton>(this, "btnSheetLogoFile");
    btnSheetLogoFile->setProperty("Tag", 1);
    // The file name fills the room between its label and the button, 4 pixels from each.
    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(4);
    logoRow->addWidget(labSelLogo);
    logoRow->addWidget(labSheetPrnLogoFile, 1);
    logoRow->addWidget(btnSheetLogoFile);

    rgOddsType = Make<QGroupBox>(this, "rgOddsType");
    new QHBoxLayout(rgOddsType);
    FOddsTypes = new QButtonGroup(this);
    // Ids 0 to 2 are one less than the stored odds type, which starts at 1. FormShow subtracts 1
    // and the click adds 1, so a stored 2 checks rbOdds[1].
    for (int i = 0; i < 3; ++i)
        rbOdds[static_cast<size_t>(i)] = AddItem(rgOddsType, FOddsTypes, i,
                                                 i == 0   ? "rbOddsDecimal"
                                                 : i == 1 ? "rbOddsUk"
                                                          : "rbOddsUs");

    btnOk = Make<QPushButton>(this, "btnOk");
    btnCancel = Make<QPushButton>(this, "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnOk, btnCancel}) {
        b->setMinimumSize(130, 40);
        buttons->addWidget(b);
    }
    for (QPushButton* b : {btnSetSlipPrinter, btnSheetLogoFile})
        b->setMinimumHeight(40);

    column->addWidget(labMsgText);
    column->addLayout(printerRow);
    column->addWidget(rgPrinterType);
    column->addWidget(cbEnDisSheetPrnLogo);
    column->addLayout(logoRow);
    column->addWidget(rgOddsType);
    column->addLayout(buttons);

    connect(btnSetSlipPrinter, &QPushButton::clicked, this, [this] { btnSetSlipPrinterClick(); });
    connect(btnSheetLogoFile, &QPushButton::clicked, this, [this] { btnSheetLogoFileClick(); });
    connect(cbEnDisSheetPrnLogo, &QCheckBox::clicked, this,
            [this](bool checked) { FPrinterCfg->SetSheetLogoSelected(checked); });
    // Written as soon as it is clicked; Cancel does not undo it.
    connect(FOddsTypes, &QButtonGroup::idClicked, this, [](int id) { TermSettings().SetOddsType(id + 1); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TF_ApplicationSettings::reject);
}

TF_ApplicationSettings::~TF_ApplicationSettings() = default;

int TF_ApplicationSettings::PrinterTypeItem() const {
    return FPrinterTypes->checkedId();
}

int TF_ApplicationSettings::OddsTypeItem() const {
    return FOddsTypes->checkedId();
}

// FormShow runs only on the first show.
void TF_ApplicationSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TF_ApplicationSettings::SetTexts() {
    setWindowTitle(T(349));
    labMsgText->setText(T(296));
    btnSetSlipPrinter->setText(T(297));
    labSelPrnPrompt->setText(T(298));
    rgPrinterType->setTitle(T(300));
    rbTillRoll->setText(T(301));
    rbSheet->setText(T(302));
    labSelLogo->setText(T(362) + QStringLiteral(":"));
    btnSheetLogoFile->setText(T(361));
    rgOddsType->setTitle(T(348));
    rbOdds[0]->setText(T(350));
    rbOdds[1]->setText(T(351));
    rbOdds[2]->setText(T(363));
    btnOk->setText(T(73));
    btnCancel->setText(T(3));
}

void TF_ApplicationSettings::FormShow() {
    FPreviousLogo.clear();
    SetTexts();
    // A stored odds type outside 1 to 3 has no button, and all three are left unchecked.
    const int odds = TermSettings().OddsType() - 1;
    if (QAbstractButton* item = FOddsTypes->button(odds))
        item->setChecked(true);

    const QString printer = FPrinterCfg->ReceiptPrinterName();
    // With no stored printer name, FPrinterChosen stays false and text 299 is shown in place of
    // the name. OK then refuses until a printer is picked.
    FPrinterChosen = !printer.isEmpty();
    labPrnName->setText(FPrinterChosen ? printer : T(299));
    // Sheet is checked only when a printer type was selected and it is not till roll. In every
    // other case, including no selection, till roll is checked.
    const bool sheet = FPrinterCfg->PrnTypeSelected() && !FPrinterCfg->IsTillRollPrinter();
    (sheet ? rbSheet : rbTillRoll)->setChecked(true);

    QString logo = FPrinterCfg->SheetLogoFileName();
    // A stored logo ticks the box. With none, the program folder's Logo01.jpg is written as the
    // logo at once and the box keeps its default state. Cancel leaves this write in place because
    // FPreviousLogo is still empty.
    if (!logo.isEmpty()) {
        cbEnDisSheetPrnLogo->setChecked(true);
    } else {
        logo = ProgramFolder() + QStringLiteral("Logo01.jpg");
        FPrinterCfg->SetSheetLogoFileName(logo);
    }
    labSheetPrnLogoFile->setText(logo);
}

// Opens the printer list at the stored index; a cancel or no selection changes nothing. A pick
// writes the index and sets the type as selected at once, and the label's name is what OK later
// stores.
void TF_ApplicationSettings::btnSetSlipPrinterClick() {
    TF_PrinterSetup setup(FPrinterCfg->ReceiptPrinterIndex(), this);
    if (Dialogs::RunModal(setup) != QDialog::Accepted || setup.SelectedIndex() < 0)
        return;
    const int index = setup.SelectedIndex();
    FPrinterChosen = true;
    FPrinterCfg->SetPrnTypeSelected(true);
    FPrinterCfg->SetReceiptPrinterIndex(index);
    labPrnName->setText(Printers::Names().value(index));
}

// Only an existing file can be picked, and Qt's own dialog is used instead of the platform's.
void TF_ApplicationSettings::btnSheetLogoFileClick() {
    QFileDialog open(this, QString::fromLatin1(LogoDialogTitle), QString(), QString::fromLatin1(LogoFilter));
    open.setObjectName(QStringLiteral("OpenDlg"));
    open.setFileMode(QFileDialog::ExistingFile);
    open.setOption(QFileDialog::ReadOnly);
    open.setOption(QFileDialog::DontUseNativeDialog);
    if (Dialogs::RunModal(open) != QDialog::Accepted || open.selectedFiles().isEmpty())
        return;
    // The logo is stored as an absolute path.
    const QString picked = QFileInfo(open.selectedFiles().constFirst()).absoluteFilePath();
    // Cancel goes back to the logo from before this dialog, however many were tried in it.
    if (FPreviousLogo.isEmpty())
        FPreviousLogo = FPrinterCfg->SheetLogoFileName();
    FPrinterCfg->SetSheetLogoFileName(picked);
    labSheetPrnLogoFile->setText(picked);
}

// Without a chosen printer, OK shows text 304 and the dialog stays open. The stored name is the
// label's text, and id 0 of the printer-kind group means till roll.
void TF_ApplicationSettings::btnOkClick() {
    if (!FPrinterChosen) {
        Dialogs::ShowMessage(T(304));
        return;
    }
    FPrinterCfg->SetReceiptPrinterName(labPrnName->text());
    FPrinterCfg->SetPrnTypeSelected(true);
    FPrinterCfg->SetIsTillRollPrinter(PrinterTypeItem() == 0);
    accept();
}

// Puts back the logo from before the first pick in this dialog, then closes as QDialog does.
void TF_ApplicationSettings::reject() {
    if (!FPreviousLogo.isEmpty())
        FPrinterCfg->SetSheetLogoFileName(FPreviousLogo);
    QDialog::reject();
}
