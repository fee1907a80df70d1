#include "coupon/FixtureSelectionHeader.h"

#include "coupon/FixtureRowView.h"

TFixtureSelectionHeader::TFixtureSelectionHeader(QWidget* parent)
    : TBaseFixtureSelectionHeader(parent, {{" Code", false},
                                           {"Xtra", false},
                                           {" Fixture/Offer type", false},
                                           {" Home", false},
                                           {" Draw", false},
                                           {" Away", false},
                                           {"M", true},
                                           {"CSHF", true},
                                           {"Kickoff", true}}) {}

void TFixtureSelectionHeader::LayoutColumns(int width, int rowHeight) {
    const TRowColumns c = TRowColumns::Coupon(width, rowHeight);
    PlaceLabels({c.Code, c.Extra, c.Name, c.Home, c.Draw, c.Away, c.MinAcc, c.Cs.united(c.Hf), c.Kickoff},
                rowHeight);
}
