#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// The printer set-up step of the settings: one printer from the platform's printer list, by index,
// as the settings store keeps it.
class TF_PrinterSetup : public QDialog {
    Q_OBJECT
public:
    // The list is Printers::Names(); selected starts highlighted when it is in range.
    explicit TF_PrinterSetup(int selected, QWidget* owner = nullptr);

    QListWidget* lbPrinters = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // The highlighted printer's index, -1 when none.
    int SelectedIndex() const;
};
