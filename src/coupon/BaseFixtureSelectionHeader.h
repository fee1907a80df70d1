#pragma once

#include "coupon/FixPanel.h"

#include <QRect>
#include <QString>
#include <initializer_list>
#include <vector>

class QLabel;

// The silver header row of a fixture list, its captions placed over the row controls they name.
class TBaseFixtureSelectionHeader : public TFixPanel {
    Q_OBJECT
public:
    explicit TBaseFixtureSelectionHeader(QWidget* parent);

    virtual void LayoutColumns(int width, int rowHeight);
    QLabel* Label(int index) const { return FLabels.at(static_cast<size_t>(index)); }
    int LabelCount() const { return static_cast<int>(FLabels.size()); }

protected:
    struct TColumn {
        QString Caption;
        bool Centred;
    };
    // A caption worded by display text n, after the blank that keeps it off the column's edge.
    static QString Spaced(int n);
    static QString Worded(int n);
    TBaseFixtureSelectionHeader(QWidget* parent, std::initializer_list<TColumn> columns);
    // One rectangle per label, in order; each is made one row high from the top.
    void PlaceLabels(std::initializer_list<QRect> rects, int rowHeight);

private:
    std::vector<QLabel*> FLabels;
};
