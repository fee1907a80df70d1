#pragma once

#include "fixturelist/FixturePrnList.h"

#include <QDialog>
#include <memory>
#include <vector>

class QAbstractButton;
class QPushButton;
class TTerminalButton;
class QScrollArea;
class QTableWidget;

// The print preview of a fixture list. Lives beside the selection dialog (not modal), collects the
// blocks added to it and prints them; printing, or closing, ends the list.
class TF_PrintFixtures : public QDialog {
    Q_OBJECT
public:
    explicit TF_PrintFixtures(QWidget* owner);
    ~TF_PrintFixtures() override;

    // Rows 1 to the last of the grid go into the list; then the preview is drawn again.
    void AddOddsBlock(const QString& title, const QTableWidget& grid);
    void AddTwoUpBlock(const QString& title, const QTableWidget& grid);
    void AddPriceBlock(const QString& title, const QTableWidget& grid, int offerKind);
    void Clear();
    void PrintList();

    TFixturePrnList* List() const { return FList.get(); }
    // The preview as it is drawn now; null when nothing is listed.
    QImage PreviewImage() const;
    // The terminal button covering one of the four buttons once the form was shown; null before.
    TTerminalButton* Cover(const QAbstractButton* source) const;

    QScrollArea* sbFixList = nullptr;
    QWidget* imgPreview = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnAbort = nullptr;
    QPushButton* btnAddFixtures = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void EnsureList();
    void Preview();
    void RemovePreview();
    void CoverButtons();
    void SetAbortEnabled(bool enabled);

    std::unique_ptr<TFixturePrnList> FList;
    std::vector<TTerminalButton*> FCovers;
};
