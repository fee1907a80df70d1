/*
 * Column header of the coupon match list: nine captions, from fixed strings or numbered texts,
 * placed on the same Coupon column rectangles as the rows so they line up at any width.
 */
#include "coupon/FixtureSelectionHeader.h"

#include "coupon/FixtureRowView.h"

TFixtureSelectionHeader::TFixtureSelectionHeader(QWidget* parent)
    : TBaseFixtureSelectionHeader(parent, {{QStringLiteral(" Code"), false},
                                           {Worded(454), false},
                                           {Spaced(453), false},
                                           {Spaced(64), false},
                                           {Spaced(63), false},
                                           {Spaced(6), false},
                                           {QStringLiteral("M"), true},
                                           {QStringLiteral("CSHF"), true},
                                           {Worded(71), true}}) {}

void TFixtureSelectionHeader::LayoutColumns(int width, int rowHeight) {
    const TRowColumns c = TRowColumns::Coupon(width, rowHeight);
    // One caption spans both CS and HF: at width 1000 it runs from 766 to 846.
    PlaceLabels({c.Code, c.Extra, c.Name, c.Home, c.Draw, c.Away, c.MinAcc, c.Cs.united(c.Hf), c.Kickoff},
                rowHeight);
}
