/*
 * Drives the TF_ApplicationSettings dialog and checks what reaches TRegistryPrinterCfg and
 * TermSettings on OK and on Cancel. The printer is chosen in a modal TF_PrinterSetup and the sheet
 * logo in a QFileDialog; Recorder->OnModal registers a handler that gets the modal dialog when it
 * opens, so each helper registers its handler before clicking the button that opens it. Cfg reads
 * the same application's printer settings the dialog writes to.
 */
#include "settings/ApplicationSettings.h"
#include "GlobalsFixture.h"
#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "platform/ProgramFolder.h"
#include "settings/PrinterSetup.h"
#include "settings/RegistryPrinterCfg.h"
#include "settings/RegistryTermApp.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

class ApplicationSettingsTest : public TGlobalsFixture {
protected:
    void SetUp() override {
        // The base SetUp runs first so the text store exists before texts 299 and 304 are stored.
        TGlobalsFixture::SetUp();
        StoreTexts({{299, "No printer"}, {304, "Choose a printer first"}});
        Cfg = std::make_unique<TRegistryPrinterCfg>(ApplicationName());
    }
    void TearDown() override {
        // Cfg is dropped before the base TearDown.
        Cfg.reset();
        TGlobalsFixture::TearDown();
    }
    // The operator picks the PDF printer, the last of the platform's list.
    void ChoosePdfPrinter(TF_ApplicationSettings& dialog) {
        Recorder->OnModal("TF_PrinterSetup", [](QDialog& shown) {
            auto& setup = static_cast<TF_PrinterSetup&>(shown);
            setup.lbPrinters->setCurrentRow(setup.lbPrinters->count() - 1);
            setup.btnOk->click();
            return setup.result();
        });
        dialog.btnSetSlipPrinter->click();
    }
    // The operator picks a logo file in the open dialog.
    void PickLogo(TF_ApplicationSettings& dialog, const QString& file) {
        // Creates an empty file, since the open dialog accepts only a name that exists.
        QFile(file).open(QIODevice::WriteOnly);
        Recorder->OnModal("QFileDialog", [file](QDialog& shown) {
            auto& open = static_cast<QFileDialog&>(shown);
            EXPECT_EQ(open.windowTitle(), "Select Logo Graphics File");
            // Typed into the name field, as an operator may; Open checks that the file exists.
            open.findChild<QLineEdit*>("fileNameEdit")->setText(file);
            shown.accept();
            return open.result();
        });
        dialog.btnSheetLogoFile->click();
    }

    std::unique_ptr<TRegistryPrinterCfg> Cfg;
};

TEST_F(ApplicationSettingsTest, FirstOpeningStoresTheDefaultLogoAndRefusesOkWithoutAPrinter) {
    TF_ApplicationSettings dialog;
    dialog.show();
    // With no printer stored, the label shows text 299.
    EXPECT_EQ(dialog.labPrnName->text(), "No printer");
    EXPECT_TRUE(dialog.rbTillRoll->isChecked());
    EXPECT_TRUE(dialog.rbOdds[0]->isChecked());
    // The first opening writes the default logo in the program folder to the settings but leaves
    // the logo box unchecked.
    const QString logo = ProgramFolder() + "Logo01.jpg";
    EXPECT_EQ(dialog.labSheetPrnLogoFile->text(), logo);
    EXPECT_EQ(Cfg->SheetLogoFileName(), logo);
    EXPECT_FALSE(dialog.cbEnDisSheetPrnLogo->isChecked());

    // OK without a chosen printer shows text 304 and leaves the dialog open with result 0.
    dialog.btnOk->click();
    EXPECT_EQ(Recorder->Messages(), QStringList({"Choose a printer first"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    ChoosePdfPrinter(dialog);
    dialog.rbSheet->click();
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Cfg->ReceiptPrinterName(), Printers::PdfPrinterName());
    EXPECT_TRUE(Cfg->PrnTypeSelected());
    EXPECT_FALSE(Cfg->IsTillRollPrinter());

    // A second opening shows the stored printer and sheet kind, with the logo box now checked.
    TF_ApplicationSettings again;
    again.show();
    EXPECT_EQ(again.labPrnName->text(), Printers::PdfPrinterName());
    EXPECT_TRUE(again.rbSheet->isChecked());
    EXPECT_TRUE(again.cbEnDisSheetPrnLogo->isChecked());
}

TEST_F(ApplicationSettingsTest, CancelKeepsOddsIndexAndPrinterKindButNotTheNameOrType) {
    Cfg->SetReceiptPrinterName("Old printer");
    Cfg->SetPrnTypeSelected(true);
    Cfg->SetIsTillRollPrinter(true);
    // Odds type 2 shows as rbOdds[1]; button index i stands for type i + 1, so clicking rbOdds[2]
    // writes 3 at once.
    TermSettings().SetOddsType(2);
    TF_ApplicationSettings dialog;
    dialog.show();
    EXPECT_TRUE(dialog.rbOdds[1]->isChecked());
    dialog.rbOdds[2]->click();
    EXPECT_EQ(TermSettings().OddsType(), 3) << "stored at once";
    ChoosePdfPrinter(dialog);
    EXPECT_EQ(dialog.labPrnName->text(), Printers::PdfPrinterName());
    dialog.rbSheet->click();
    dialog.btnCancel->click();

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(TermSettings().OddsType(), 3);
    // Cancel keeps the printer index and the selected flag but puts back the old name and the
    // till-roll kind.
    EXPECT_EQ(Cfg->ReceiptPrinterIndex(), Printers::Names().size() - 1);
    EXPECT_TRUE(Cfg->PrnTypeSelected());
    EXPECT_EQ(Cfg->ReceiptPrinterName(), "Old printer");
    EXPECT_TRUE(Cfg->IsTillRollPrinter());
}

TEST_F(ApplicationSettingsTest, CancelRestoresTheLogoFromBeforeTheDialog) {
    QTemporaryDir dir;
    Cfg->SetSheetLogoFileName(dir.filePath("shop.jpg"));
    TF_ApplicationSettings dialog;
    dialog.show();
    EXPECT_TRUE(dialog.cbEnDisSheetPrnLogo->isChecked());
    // Unchecking the box writes the flag at once; picking a file sets the name and turns the flag
    // back on.
    dialog.cbEnDisSheetPrnLogo->click();
    EXPECT_FALSE(Cfg->SheetLogoSelected());

    PickLogo(dialog, dir.filePath("first.jpg"));
    EXPECT_EQ(Cfg->SheetLogoFileName(), dir.filePath("first.jpg"));
    EXPECT_EQ(dialog.labSheetPrnLogoFile->text(), dir.filePath("first.jpg"));
    EXPECT_TRUE(Cfg->SheetLogoSelected());
    PickLogo(dialog, dir.filePath("second.bmp"));
    EXPECT_EQ(Cfg->SheetLogoFileName(), dir.filePath("second.bmp"));

    // Cancel puts back the logo name stored before the dialog opened, after two picks.
    dialog.btnCancel->click();
    EXPECT_EQ(Cfg->SheetLogoFileName(), dir.filePath("shop.jpg"));
}
