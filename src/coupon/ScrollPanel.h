#pragma once

#include "coupon/BasePanel.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <vector>

class QLabel;
class TScrollGrid;

// A selection list: a header of column captions over a scrolling grid of rows, filling its parent.
// Used for fixture sets, winner events, competitors and price lines.
class TScrollPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* AllocationError = "ERROR: When allocating Item in ScrollGrid!";

    // alignment: 0 left, 1 right, 2 centred, as the cells are aligned.
    TScrollPanel(QObject* owner, int alignment, int scrollBarSize, int rowHeight, const QStringList& headers,
                 const std::vector<int>& columnWidths, QWidget* parent);
    TScrollPanel(QObject* owner, int alignment, int scrollBarSize, int rowHeight, const QString& header,
                 int columnWidth, QWidget* parent);
    ~TScrollPanel() override;

    // A row that cannot be made is reported to the operator and leaves the list as it was (nullptr).
    TBasePanel* AddRow(const QStringList& cells, int id, int kind, const TOdds& price,
                       TBasePanel::TRowClick onClick);
    int RowCount() const;
    TBasePanel* Row(int index) const;
    void Highlight(TBasePanel& row);
    void UnHighlight(TBasePanel& row);
    void ClearHighlights();
    int SelectedIndex() const;

    int ColumnCount = 0;
    std::vector<int> ColumnWidths;
    std::vector<QLabel*> HeaderLabels;
    TScrollGrid* Grid;
    QFrame* HeaderPanel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FParent;
};
