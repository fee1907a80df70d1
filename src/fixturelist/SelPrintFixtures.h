#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class TBasePanel;
class TF_PrintFixtures;
class TScrollPanel;

// Where the operator chooses what goes on a printed fixture list: the fixture sets on the left, the
// chosen set's odds list or two-up list on the right, correct-score and half-full prices from a
// fixture's popup menu, and the print preview beside it.
class TF_SelPrintFixtures : public QDialog {
    Q_OBJECT
public:
    enum TView {
        Nothing = 0,
        OddsList = 1,
        TwoUpList = 2,
        CorrectScore = 3,
        OddsListOfKind4 = 4,
        HalfFull = 5
    };

    explicit TF_SelPrintFixtures(QWidget* owner);
    ~TF_SelPrintFixtures() override;

    void ChooseSet(TBasePanel& row);
    void ShowPrices(int tag);
    void ShowOddsList();
    void AddToPrint();
    void ShowPrintPreview();
    void SelectOfferTypes();

    TScrollPanel* SetList() const;
    TF_PrintFixtures* PrintForm() const;
    int View() const { return FView; }
    const QString& OfferCodes() const { return FOfferCodes; }
    int CorrectScoreEventId(int row) const;
    int HalfFullEventId(int row) const;

    QWidget* panFixtureSets = nullptr;
    QLabel* labFixSetHdr = nullptr;
    QLabel* labFixHdr = nullptr;
    QWidget* panMatchFixtures = nullptr;
    QTableWidget* sgFixtures = nullptr;
    QTableWidget* sgCSHF = nullptr;
    QPushButton* btnAddToPrint = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnShowMatches = nullptr;
    QMenu* pupCSHFMenu = nullptr;
    QAction* CorrectScore1 = nullptr;
    QAction* HalfTimeFullTime1 = nullptr;
    QAction* SelectOfferTypes1 = nullptr;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void LoadFixtureSets();
    void LoadOddsList();
    void LoadTwoUpList();
    void FillOddsRow(int row, int n);
    void SetCell(QTableWidget* grid, int row, int column, const QString& text);
    void PrepareGrid(int columns, const std::vector<double>& shares, int margin);

    bool FShown = false;
    TView FView = Nothing;
    int FSetNumber = 0;
    QString FSetName;
    QString FOfferCodes = QStringLiteral("0");
    int FOddsType = 1;
    // Indexed by the odds list's record number; they grow with the list.
    std::vector<int> FCsEventIds;
    std::vector<int> FHfEventIds;
    QString FPriceTitle;
    QDate FLastDate;
    QPointer<TScrollPanel> FSetList;
    QPointer<TF_PrintFixtures> FPrintForm;
};
