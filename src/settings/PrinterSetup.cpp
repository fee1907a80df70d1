/*
 * Builds the printer choice dialog: a list filled from Printers::Names() with OK and Cancel
 * beneath it. OK closes the dialog only when a row is highlighted, a double click accepts at once,
 * and the caller reads SelectedIndex() afterwards.
 */
#include "settings/PrinterSetup.h"

#include "platform/Globals.h"
#include "platform/PrintCanvas.h"
#include "settings/AppTextStrings.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TF_PrinterSetup::TF_PrinterSetup(int selected, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_PrinterSetup"));
    setWindowTitle(Texts().Text(457));
    auto* column = new QVBoxLayout(this);
    lbPrinters = new QListWidget(this);
    lbPrinters->setObjectName(QStringLiteral("lbPrinters"));
    lbPrinters->addItems(Printers::Names());
    // An index out of range, such as the -1 stored before any choice, leaves no row highlighted.
    if (selected >= 0 && selected < lbPrinters->count())
        lbPrinters->setCurrentRow(selected);
    column->addWidget(lbPrinters, 1);
    auto* row = new QHBoxLayout;
    btnOk = new QPushButton(Texts().Text(73), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(Texts().Text(3), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOk, btnCancel})
        b->setMinimumSize(120, 40);
    row->addStretch();
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    column->addLayout(row);
    // With no row highlighted SelectedIndex() is -1 and OK does nothing, so accepting through this
    // button always leaves a printer chosen.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (SelectedIndex() >= 0)
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbPrinters, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int TF_PrinterSetup::SelectedIndex() const {
    return lbPrinters->currentRow();
}
