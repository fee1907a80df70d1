#pragma once

#include "coupon/BaseFixtureEvent.h"
#include "coupon/FixtureRowView.h"

#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <vector>

class TBaseFixtureSelectionHeader;
class TBetSlip400;
class TEventDataClass;
class TVisibleRowPool;

// A scrolling list of fixture rows under a header, built inside a host panel. Every row keeps its state
// for as long as the list holds it; widgets exist only for the rows in view (see TVisibleRowPool), so a
// set of thousands of fixtures opens as fast as a set of ten.
//
// The outcome boxes report to the owner by row index and outcome code: a press, then the click (after
// the box changed; the row's state already holds the new check), then the release. After the click and
// the release the row's widgets show the row's state again, so an owner undoes a change by setting the
// state back.
class TBaseFixtureEventList : public QObject {
    Q_OBJECT
public:
    using TOutcomeHandler = std::function<void(int row, int outcomeTag)>;

    TBaseFixtureEventList(QObject* owner, QWidget* host, int rowHeight, int scrollBarWidth,
                          TOutcomeHandler mouseDown, TOutcomeHandler mouseUp, TOutcomeHandler click);
    ~TBaseFixtureEventList() override;

    // Adds a row at the next index, filled from the event and restored from the slip.
    TBaseFixtureEvent& AddEvent(const TEventDataClass& event, const TBetSlip400& slip);
    int RowCount() const { return static_cast<int>(FRows.size()); }
    TBaseFixtureEvent& Row(int index) const { return *FRows.at(static_cast<size_t>(index)); }
    void ClearRows();
    void ResetSelections();
    void ResetRow(int index);
    void LockRow(int index);
    void RestoreRow(int index, const TBetSlip400& slip);
    // Shows a row's state again after the owner changed it directly.
    void RefreshRow(int index);

    void EnsureRowVisible(int index);
    // The widgets of a row in view, or nullptr.
    TFixtureRowView* ShownRow(int index) const;
    int ShownRowWidgets() const;
    QScrollArea* ScrollBox() const { return FScrollBox; }
    TBaseFixtureSelectionHeader* Header() const { return FHeader; }
    int RowHeight() const { return FRowHeight; }
    int ScrollBarWidth() const { return FScrollBarWidth; }
    int RowWidth() const;
    int RowTop(int index) const { return (index + 1) * FRowHeight + 2; }

    QString FixtureSetName;
    // Rows with a pick, as the owner counts them.
    int SelectionCount = 0;

protected:
    TBaseFixtureEventList(bool coupon, QObject* owner, QWidget* host, int rowHeight, int scrollBarWidth,
                          TOutcomeHandler mouseDown, TOutcomeHandler mouseUp, TOutcomeHandler click);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TRowViewHandlers FHandlers;

private:
    bool ValidRow(int index) const { return index >= 0 && index < RowCount(); }
    void Relayout();
    void UpdateContent();
    bool InView(int index) const;

    bool FCoupon;
    QPointer<QWidget> FHost;
    int FRowHeight;
    int FScrollBarWidth;
    QPointer<QScrollArea> FScrollBox;
    QWidget* FContent = nullptr;
    TBaseFixtureSelectionHeader* FHeader = nullptr;
    std::unique_ptr<TVisibleRowPool> FPool;
    std::vector<std::unique_ptr<TBaseFixtureEvent>> FRows;
};
