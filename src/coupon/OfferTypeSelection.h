#pragma once

#include "coupon/CBOfferTypesContainer.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QWidget;

// Chooses the offer types a printed fixture list shows. The choice is kept in the settings between
// openings and runs of the program.
class TF_OfferTypeSelection : public QDialog {
    Q_OBJECT
public:
    static constexpr int TagSelectAll = 1;
    static constexpr int TagRemoveAll = 2;

    explicit TF_OfferTypeSelection(QWidget* owner = nullptr);

    // Lists the offer types of the fixture set (0: of every set) and returns the modal result.
    int Open(int category);
    // The checked codes, comma-separated, without the match offer.
    QString CurrentSelection();

    QString CurrentCodes;
    int Category = 0;
    QStringList SavedCodes;
    TCBOfferTypesContainer Boxes;
    bool BulkChange = false;

    QWidget* panRight = nullptr;
    QWidget* panClient = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnRemoveAll = nullptr;
    QPushButton* btnRevert = nullptr;
    QCheckBox* cbMatches = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ReadSavedCodes();
    void BuildBoxes();
    void BulkClick(int tag);
    void BitBtn1Click();
};
