#pragma once

#include "coupon/BaseFixtureSelectionHeader.h"

// The coupon list's header: adds the extra offers, correct-score/half-full and kick-off columns.
class TFixtureSelectionHeader : public TBaseFixtureSelectionHeader {
    Q_OBJECT
public:
    explicit TFixtureSelectionHeader(QWidget* parent);
    void LayoutColumns(int width, int rowHeight) override;
};
