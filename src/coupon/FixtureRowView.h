#pragma once

#include "coupon/FixPanel.h"

#include <QRect>
#include <functional>

class QLabel;
class QPushButton;
class TFixSelectBox;
class TBaseFixtureEvent;

// Where the controls of a row sit, as shares of the row's width truncated to whole pixels.
struct TRowColumns {
    QRect Code, Extra, Name, HomeOdds, Home, DrawOdds, Draw, AwayOdds, Away, MinAcc, Cs, Hf, Kickoff;

    static TRowColumns Coupon(int width, int rowHeight);
    static TRowColumns Extras(int width, int rowHeight);
};

// What a row's controls report, by row index and outcome code (or button tag).
struct TRowViewHandlers {
    std::function<void(int row, int outcomeTag)> BoxDown;
    std::function<void(int row, int outcomeTag)> BoxUp;
    std::function<void(int row, int outcomeTag, bool checked)> BoxClicked;
    std::function<void(int row, int buttonTag)> CsHfClicked;
    std::function<void(int row, int buttonTag)> ExtraClicked;
};

// The widgets of one shown row. A list keeps only as many as fit its view and binds each to whichever
// row it shows; everything a row shows comes from the row's state, so a view can be re-bound freely.
class TFixtureRowView : public TFixPanel {
    Q_OBJECT
public:
    // coupon: the match row with "+", CS, HF and kick-off; otherwise the row of several offers.
    TFixtureRowView(QWidget* parent, bool coupon, const TRowViewHandlers& handlers);

    void Bind(const TBaseFixtureEvent& row);
    int RowIndex() const { return Tag(); }
    TFixSelectBox* Box(int outcomeTag) const;
    QLabel* OddsLabel(int outcomeTag) const;

    QLabel* CodeLabel;
    QLabel* NameLabel;
    QLabel* MinAccLabel;
    TFixSelectBox* HomeBox;
    TFixSelectBox* DrawBox;
    TFixSelectBox* AwayBox;
    QLabel* HomeOddsLabel;
    QLabel* DrawOddsLabel;
    QLabel* AwayOddsLabel;
    // Coupon rows only; nullptr otherwise.
    QPushButton* CsButton = nullptr;
    QPushButton* HfButton = nullptr;
    QPushButton* ExtraButton = nullptr;
    QLabel* KickoffLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TFixSelectBox* MakeBox(int tag, const char* name);
    QPushButton* MakeButton(const QString& caption, const char* name);
    void LayoutControls();

    bool FCoupon;
    int FMinAccPointSize = 9;
    const TRowViewHandlers& FHandlers;
};
